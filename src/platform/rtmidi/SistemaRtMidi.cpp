#include "platform/rtmidi/SistemaRtMidi.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <string_view>

namespace zunda::platform {
namespace {

constexpr const char* kCliente = "Zunda DJ";
constexpr const char* kPorta = "zunda-dj";

// On the ALSA sequencer our own ports are listed too (an output port is a
// readable source there, an input port a writable destination); opening them
// would feed our LED messages back in as controller input.
// ALSA names a port "{client}:{port} {client id}:{port id}".
bool ehPortaNossa(std::string_view nome) {
    return nome.starts_with("Zunda DJ:zunda-dj");
}

// RtMidi reports failures, even a failed send, through this callback once it is
// installed (and prints nothing); before that, it throws.
struct Erros {
    std::atomic<bool> houve{false};
};

void anotarErro(RtMidiError::Type tipo, const std::string&, void* dados) {
    if (tipo == RtMidiError::DEBUG_WARNING) return;
    static_cast<Erros*>(dados)->houve = true;
}

// CoreMIDI or ALSA; never JACK, which would try to start a sound server.
RtMidi::Api api() {
    std::vector<RtMidi::Api> compiladas;
    RtMidi::getCompiledApi(compiladas);
    for (RtMidi::Api preferida : {RtMidi::MACOSX_CORE, RtMidi::LINUX_ALSA, RtMidi::WINDOWS_MM}) {
        for (RtMidi::Api a : compiladas) {
            if (a == preferida) return a;
        }
    }
    return RtMidi::UNSPECIFIED;
}

template <typename Cliente>
std::optional<std::vector<PortaListada>> listar() {
    Erros erros;  // outlives the client, whose destructor may still report
    try {
        Cliente cliente(api(), kCliente);
        cliente.setErrorCallback(&anotarErro, &erros);
        std::vector<PortaListada> portas;
        const unsigned n = cliente.getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            erros.houve = false;
            std::string nome = cliente.getPortName(i);
            PortaListada porta{.nome = std::nullopt, .id = i};
            if (!erros.houve && !nome.empty()) {
                if (ehPortaNossa(nome)) continue;
                porta.nome = std::move(nome);
            }
            portas.push_back(std::move(porta));
        }
        return portas;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

class EntradaRtMidi final : public ConexaoEntrada {
public:
    explicit EntradaRtMidi(SistemaMidi::Chegada aoChegar) : aoChegar_(std::move(aoChegar)) {}
    ~EntradaRtMidi() override {
        // Closing joins RtMidi's thread: no callback after this.
        if (in_) in_->closePort();
        in_.reset();
    }

    SistemaMidi::Resultado abrir(const PortaListada& porta) {
        try {
            in_ = std::make_unique<RtMidiIn>(api(), kCliente);
        } catch (const std::exception&) {
            return SistemaMidi::Resultado::semCliente;
        }
        try {
            in_->setErrorCallback(&anotarErro, &erros_);
            // The ports may have changed since they were listed.
            if (porta.nome && in_->getPortName(static_cast<unsigned>(porta.id)) != *porta.nome) {
                return SistemaMidi::Resultado::portaFalhou;
            }
            erros_.houve = false;
            in_->ignoreTypes(false, false, false);  // system exclusive, clock and sensing pass too
            in_->setCallback(&EntradaRtMidi::chegou, this);
            in_->openPort(static_cast<unsigned>(porta.id), kPorta);
        } catch (const RtMidiError&) {
            return SistemaMidi::Resultado::portaFalhou;
        }
        if (erros_.houve || !in_->isPortOpen()) return SistemaMidi::Resultado::portaFalhou;
        return SistemaMidi::Resultado::aberta;
    }

private:
    static void chegou(double, std::vector<unsigned char>* mensagem, void* dados) {
        if (!mensagem || mensagem->empty()) return;
        static_cast<EntradaRtMidi*>(dados)->aoChegar_(
            std::span<const std::uint8_t>(mensagem->data(), mensagem->size()));
    }

    Erros erros_;
    SistemaMidi::Chegada aoChegar_;
    std::unique_ptr<RtMidiIn> in_;
};

class SaidaRtMidi final : public ConexaoSaida {
public:
    bool abrir(const PortaListada& porta) {
        try {
            out_ = std::make_unique<RtMidiOut>(api(), kCliente);
            out_->setErrorCallback(&anotarErro, &erros_);
            if (porta.nome && out_->getPortName(static_cast<unsigned>(porta.id)) != *porta.nome) return false;
            erros_.houve = false;
            out_->openPort(static_cast<unsigned>(porta.id), kPorta);
        } catch (const std::exception&) {
            return false;
        }
        return !erros_.houve && out_->isPortOpen();
    }

    bool enviar(std::span<const std::uint8_t> dados) override {
        erros_.houve = false;
        try {
            out_->sendMessage(dados.data(), dados.size());
        } catch (const RtMidiError&) {
            return false;
        }
        return !erros_.houve;
    }

private:
    Erros erros_;
    std::unique_ptr<RtMidiOut> out_;
};

}  // namespace

std::optional<std::vector<PortaListada>> SistemaRtMidi::listarFontes() {
    return listar<RtMidiIn>();
}

std::optional<std::vector<PortaListada>> SistemaRtMidi::listarDestinos() {
    return listar<RtMidiOut>();
}

SistemaMidi::EntradaAberta SistemaRtMidi::abrirEntrada(const PortaListada& porta, Chegada aoChegar) {
    auto entrada = std::make_unique<EntradaRtMidi>(std::move(aoChegar));
    const Resultado resultado = entrada->abrir(porta);
    if (resultado != Resultado::aberta) return {.resultado = resultado, .conexao = nullptr};
    return {.resultado = resultado, .conexao = std::move(entrada)};
}

std::unique_ptr<ConexaoSaida> SistemaRtMidi::abrirSaida(const PortaListada& porta) {
    auto saida = std::make_unique<SaidaRtMidi>();
    if (!saida->abrir(porta)) return nullptr;
    return saida;
}

std::string SistemaRtMidi::causaDaFalha() const {
#if defined(__linux__)
    // ALSA's MIDI goes through its sequencer device.
    constexpr const char* kSequenciador = "/dev/snd/seq";
    std::error_code ec;
    if (!std::filesystem::exists(kSequenciador, ec))
        return std::string("o sequenciador MIDI do ALSA não existe (") + kSequenciador +
               "); carregue-o com \"sudo modprobe snd-seq\" ou, num contêiner, passe o dispositivo";
    if (::access(kSequenciador, R_OK | W_OK) != 0)
        return std::string("sem permissão para abrir ") + kSequenciador +
               "; entre no grupo audio (\"sudo adduser $USER audio\") e abra a sessão de novo";
    return std::string("o ALSA recusou o cliente MIDI em ") + kSequenciador;
#else
    return {};
#endif
}

}  // namespace zunda::platform
