#include "platform/CentralMidi.h"

#include <algorithm>

namespace zunda::platform {

namespace {

// "o sistema MIDI não abriu", with the backend's cause when it knows one.
ErroMidi semSuporte(const SistemaMidi& backend) {
    const std::string causa = backend.causaDaFalha();
    return ErroMidi(causa.empty() ? std::string(kMidiSemSuporte) : std::string(kMidiSemSuporte) + ": " + causa);
}

}  // namespace

// Holds a Trava for one command; refuses to enter one that a failure poisoned.
class CentralMidi::Guarda {
public:
    explicit Guarda(Trava& trava) : trava_(trava), lock_(trava.mutex) {
        if (trava_.envenenada) throw ErroMidi(kMidiTravaEnvenenada);
    }
    // Runs `corpo` under the lock: the command's own failures (ErroMidi) pass
    // through, anything else poisons the lock on its way out.
    template <typename F>
    auto executar(F&& corpo) {
        try {
            return corpo();
        } catch (const ErroMidi&) {
            throw;
        } catch (...) {
            trava_.envenenada = true;
            throw;
        }
    }

private:
    Trava& trava_;
    std::lock_guard<std::mutex> lock_;
};

struct CentralMidi::Ouvintes {
    std::vector<std::pair<Token, Receptor>> lista;
    Token ultimo = 0;

    void entregar(const std::string& porta, const std::vector<std::uint8_t>& dados) {
        // A listener may come or go while being told.
        const auto copia = lista;
        for (const auto& [token, receptor] : copia)
            receptor(porta, dados);
    }
};

CentralMidi::CentralMidi(std::unique_ptr<SistemaMidi> backend, Dispatcher& ui)
    : backend_(std::move(backend)), ui_(ui), ouvintes_(std::make_shared<Ouvintes>()) {}

CentralMidi::~CentralMidi() {
    // Inputs first: once closed, no callback can post with this host's state.
    conexoesEntrada_.clear();
    conexoesSaida_.clear();
}

std::vector<std::string> CentralMidi::midi_ligar() {
    Guarda entradas(travaEntradas_);
    return entradas.executar([&] {
        conexoesEntrada_.clear();
        const auto fontes = backend_->listarFontes();
        if (!fontes) throw semSuporte(*backend_);

        std::vector<std::string> nomes;
        for (const PortaListada& fonte : *fontes) {
            std::string nome = fonte.nome.value_or(kMidiNomePadrao);
            std::weak_ptr<Ouvintes> ouvintes = ouvintes_;
            Dispatcher* ui = &ui_;
            // The callback owns its name and posts; it takes no lock.
            auto aoChegar = [nome, ouvintes, ui](std::span<const std::uint8_t> dados) {
                ui->post([nome, ouvintes, bytes = std::vector<std::uint8_t>(dados.begin(), dados.end())] {
                    if (auto vivos = ouvintes.lock()) vivos->entregar(nome, bytes);
                });
            };
            SistemaMidi::EntradaAberta aberta = backend_->abrirEntrada(fonte, std::move(aoChegar));
            // Inputs opened before this failure stay open, as the command says.
            if (aberta.resultado == SistemaMidi::Resultado::semCliente) throw semSuporte(*backend_);
            if (aberta.resultado != SistemaMidi::Resultado::aberta || !aberta.conexao) continue;
            conexoesEntrada_.push_back(std::move(aberta.conexao));
            nomes.push_back(std::move(nome));
        }

        Guarda saidas(travaSaidas_);
        saidas.executar([&] {
            conexoesSaida_.clear();
            const auto destinos = backend_->listarDestinos();
            if (!destinos) throw semSuporte(*backend_);
            for (const PortaListada& destino : *destinos) {
                auto conexao = backend_->abrirSaida(destino);
                if (!conexao) continue;
                conexoesSaida_.emplace_back(destino.nome.value_or(kMidiNomePadrao), std::move(conexao));
            }
        });
        return nomes;
    });
}

void CentralMidi::midi_enviar(const std::string& porta, std::span<const std::uint8_t> dados) {
    Guarda saidas(travaSaidas_);
    saidas.executar([&] {
        const auto it = std::find_if(conexoesSaida_.begin(), conexoesSaida_.end(),
                                     [&](const auto& par) { return par.first == porta; });
        if (it == conexoesSaida_.end()) return;
        if (!it->second->enviar(dados)) throw ErroMidi(kMidiErroAoEnviar);
    });
}

namespace {

std::vector<std::string> nomesDe(const std::optional<std::vector<PortaListada>>& portas, const SistemaMidi& b) {
    if (!portas) throw semSuporte(b);
    std::vector<std::string> nomes;
    nomes.reserve(portas->size());
    for (const PortaListada& p : *portas)
        nomes.push_back(p.nome.value_or(kMidiNomePadrao));
    return nomes;
}

}  // namespace

std::vector<std::string> CentralMidi::listarEntradas() {
    // The backend takes one caller at a time: listing waits behind a connect.
    Guarda entradas(travaEntradas_);
    return entradas.executar([&] { return nomesDe(backend_->listarFontes(), *backend_); });
}

std::vector<std::string> CentralMidi::listarSaidas() {
    Guarda entradas(travaEntradas_);
    return entradas.executar([&] {
        Guarda saidas(travaSaidas_);
        return saidas.executar([&] { return nomesDe(backend_->listarDestinos(), *backend_); });
    });
}

CentralMidi::Token CentralMidi::ouvir(Receptor receptor) {
    const Token token = ++ouvintes_->ultimo;
    ouvintes_->lista.emplace_back(token, std::move(receptor));
    return token;
}

void CentralMidi::pararDeOuvir(Token token) {
    std::erase_if(ouvintes_->lista, [token](const auto& par) { return par.first == token; });
}

}  // namespace zunda::platform
