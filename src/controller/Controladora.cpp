#include "controller/Controladora.h"

#include <algorithm>

#include "platform/Texto.h"
#include "platform/Threads.h"

namespace zunda::controller {
namespace {

// The type a learned control gets when none was asked for: notes are buttons;
// a controller change sitting one step off centre or off zero is a relative
// encoder's first tick; anything else an absolute control.
std::string inferirTipo(int status, int d2) {
    if (status == 0x90) return kBotao;
    if (d2 == 63 || d2 == 65) return kRel64;
    if (d2 == 1 || d2 == 127) return kRel2c;
    return kAbs7;
}

}  // namespace

Controladora::Controladora(Acoes acoes, std::vector<Mapa> mapasDeFabrica, platform::KeyValueStore& loja,
                           platform::CentralMidi& host)
    : acoes_(std::move(acoes)), fabrica_(std::move(mapasDeFabrica)), loja_(loja), host_(host) {
    platform::exigirThreadDaUi();
    try {
        if (const auto texto = loja_.get(kChaveMapaAprendido)) aprendido_ = std::make_unique<Mapa>(mapaDeTexto(*texto));
    } catch (const std::exception&) {
        aprendido_.reset();  // unreadable: as if nothing had been learned
    }
}

Controladora::~Controladora() {
    if (ouvindo_) host_.pararDeOuvir(*ouvindo_);
}

std::uint64_t Controladora::chave(int status, int dado) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(status)) << 32) | static_cast<std::uint32_t>(dado);
}

const std::vector<PortaMidi>& Controladora::conectar() {
    platform::exigirThreadDaUi();
    escutar();
    return aoLigar(host_.midi_ligar());
}

void Controladora::escutar() {
    platform::exigirThreadDaUi();
    if (ouvindo_) return;
    ouvindo_ = host_.ouvir(
        [this](const std::string& porta, const std::vector<std::uint8_t>& dados) { receber(porta, dados); });
}

const std::vector<PortaMidi>& Controladora::aoLigar(std::vector<std::string> nomes) {
    platform::exigirThreadDaUi();
    acesso_ = true;
    portas_.clear();
    for (const std::string& nome : nomes)
        portas_.push_back({nome, ""});
    // The host's outputs are reached by the inputs' names.
    saidas_ = std::move(nomes);
    reconhecerSeFaltar();
    emit("portas");
    return portas_;
}

void Controladora::reconhecerSeFaltar() {
    const PortaMidi* servida = nullptr;
    if (mapa_) {
        const auto it =
            std::find_if(portas_.begin(), portas_.end(), [&](const PortaMidi& p) { return casa(*mapa_, p.name); });
        if (it != portas_.end()) servida = &*it;
    }
    const auto presente = [&] {
        return porta_ &&
               std::any_of(portas_.begin(), portas_.end(), [&](const PortaMidi& p) { return p.name == *porta_; });
    };
    if (!servida) {
        // A controller unplugged while nothing else is recognised: its mapping
        // stays active, but the pill must not keep showing a port that is gone.
        if (!reconhecer() && porta_ && !presente()) porta_.reset();
        return;
    }
    // The active mapping already serves a plugged port and stays. Name that
    // port when none is named yet (start-up activates a mapping without one)
    // or the named one is gone, so the pill and the LEDs have a port.
    if (!presente()) porta_ = servida->name;
}

bool Controladora::casa(const Mapa& mapa, const std::string& nomePorta) {
    if (nomePorta.empty()) return false;
    const std::string nome = platform::maiusculas(nomePorta);
    return std::any_of(mapa.portas.begin(), mapa.portas.end(), [&](const std::string& fragmento) {
        return nome.find(platform::maiusculas(fragmento)) != std::string::npos;
    });
}

std::vector<const Mapa*> Controladora::todos() const {
    std::vector<const Mapa*> lista;
    lista.reserve(fabrica_.size() + importados_.size() + 1);
    for (const Mapa& m : fabrica_)
        lista.push_back(&m);
    for (const auto& m : importados_)
        lista.push_back(m.get());
    if (aprendido_) lista.push_back(aprendido_.get());
    return lista;
}

const Mapa* Controladora::reconhecer() {
    const auto mapas = todos();
    for (const PortaMidi& porta : portas_) {
        for (const Mapa* m : mapas) {
            if (casa(*m, porta.name)) {
                usar(m, porta.name);
                return m;
            }
        }
    }
    return nullptr;
}

void Controladora::usar(const Mapa* mapa, std::optional<std::string> porta) {
    platform::exigirThreadDaUi();
    mapa_ = mapa;
    porta_ = std::move(porta);
    indice_.clear();
    if (mapa_) {
        for (const Controle& c : mapa_->controles) {
            indice_[chave(c.st | c.ch, c.d1)] = Entrada{c, false};
            if (c.lsb) indice_[chave(c.st | c.ch, *c.lsb)] = Entrada{c, true};
        }
    }
    emit("mapa");
}

const Mapa* Controladora::adicionarImportado(Mapa mapa) {
    platform::exigirThreadDaUi();
    importados_.push_back(std::make_unique<Mapa>(std::move(mapa)));
    return importados_.back().get();
}

void Controladora::receber(const std::optional<std::string>& porta, std::span<const std::uint8_t> dados) {
    platform::exigirThreadDaUi();
    // Short, data-only (running status) and system messages are not for us.
    if (dados.size() < 2 || dados[0] < 0x80 || (dados[0] & 0xF0) == 0xF0) return;

    Mensagem msg;
    msg.porta = porta.value_or("teste");
    msg.st = dados[0] & 0xF0;
    msg.ch = dados[0] & 0x0F;
    msg.d1 = dados[1];
    msg.d2 = dados.size() > 2 ? dados[2] : 0;
    msg.bytes.assign(dados.begin(), dados.end());

    log_.push_front(msg);
    if (log_.size() > kTamanhoDoLog) log_.pop_back();

    if (aprendendo_) {
        aprenderCom(msg);
        return;
    }

    // A note-off finds the control of its note-on.
    const int status = (msg.st == 0x80 ? 0x90 : msg.st) | msg.ch;
    std::optional<Entrada> entrada;
    if (const auto it = indice_.find(chave(status, msg.d1)); it != indice_.end()) {
        entrada = it->second;  // a copy: a listener of `midi` may switch mappings
        msg.acao = entrada->controle.acao;
        log_.front().acao = msg.acao;
    }
    emit("midi");
    if (!entrada) return;
    const Controle& c = entrada->controle;
    const auto acao = acoes_.find(c.acao);
    if (acao == acoes_.end() || !acao->second) return;

    double valor;
    if (c.tipo == kBotao) {
        valor = (msg.st == 0x90 && msg.d2 > 0) ? 1.0 : 0.0;
    } else if (c.tipo == kAbs14) {
        // Both halves of one control share the slot keyed by its high byte's number.
        const std::uint64_t slot = chave(c.st | c.ch, c.d1);
        if (!entrada->ehLsb) {
            msb_[slot] = msg.d2;
            valor = (msg.d2 * 128) / 16383.0;
        } else {
            const auto m = msb_.find(slot);
            const int alto = m == msb_.end() ? 0 : m->second;
            valor = (alto * 128 + msg.d2) / 16383.0;
        }
    } else if (c.tipo == kRel64) {
        valor = msg.d2 - 64;
    } else if (c.tipo == kRel2c) {
        valor = msg.d2 > 63 ? msg.d2 - 128 : msg.d2;
    } else {
        valor = msg.d2 / 127.0;
    }
    acao->second(valor, msg);
}

void Controladora::aprender(const std::string& acao, std::optional<std::string> tipo) {
    platform::exigirThreadDaUi();
    if (tipo && tipo->empty()) tipo.reset();
    aprendendo_ = Aprendendo{acao, std::move(tipo)};
    emit("aprendendo");
}

void Controladora::aprenderCom(const Mensagem& msg) {
    const Aprendendo pedido = *aprendendo_;
    aprendendo_.reset();
    if (!aprendido_) {
        // Name and port are fixed by the first learn.
        aprendido_ = std::make_unique<Mapa>();
        aprendido_->nome = "Aprendido (" + msg.porta + ")";
        aprendido_->portas = {msg.porta};
    }
    const int status = msg.st == 0x80 ? 0x90 : msg.st;
    auto& controles = aprendido_->controles;
    std::erase_if(controles, [&](const Controle& c) { return c.acao == pedido.acao; });
    controles.push_back(Controle{.st = status,
                                 .ch = msg.ch,
                                 .d1 = msg.d1,
                                 .lsb = std::nullopt,
                                 .acao = pedido.acao,
                                 .tipo = pedido.tipo ? *pedido.tipo : inferirTipo(status, msg.d2)});

    if (loja_.set(kChaveMapaAprendido,
                  mapaParaJson(*aprendido_).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))) {
        erroAoGuardar_.clear();
    } else {
        erroAoGuardar_ = loja_.lastError();
    }
    if (mapa_ == aprendido_.get() || mapa_ == nullptr) usar(aprendido_.get(), msg.porta);
    ultimoAprendido_ = Aprendizado{pedido.acao, msg};
    emit("aprendeu");
}

void Controladora::led(const std::string& acao, bool aceso) {
    platform::exigirThreadDaUi();
    if (!mapa_ || !porta_) return;
    const auto& cs = mapa_->controles;
    const auto c =
        std::find_if(cs.begin(), cs.end(), [&](const Controle& x) { return x.acao == acao && x.tipo == kBotao; });
    if (c == cs.end()) return;
    if (std::find(saidas_.begin(), saidas_.end(), *porta_) == saidas_.end()) return;
    // An imported mapping may hold numbers that are no MIDI bytes: nothing to light.
    if (c->ch < 0 || c->ch > 15 || c->d1 < 0 || c->d1 > 127) return;
    luzes_.enviar({*porta_,
                   {static_cast<std::uint8_t>(0x90 | c->ch), static_cast<std::uint8_t>(c->d1),
                    static_cast<std::uint8_t>(aceso ? 0x7F : 0)}});
}

}  // namespace zunda::controller
