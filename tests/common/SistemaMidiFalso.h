#pragma once
// A MIDI port library for tests: ports, failures and arriving messages are
// whatever the test says; it records what was opened, closed and sent.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/SistemaMidi.h"

namespace zunda::testing {

class SistemaMidiFalso final : public platform::SistemaMidi {
public:
    struct Entrada {
        std::size_t id;
        Chegada aoChegar;
        bool aberta = true;
    };
    struct Saida {
        std::size_t id;
        std::vector<std::vector<std::uint8_t>> enviadas;
        bool falhaAoEnviar = false;
        bool aberta = true;
    };
    // What the test sets and reads; shared so the test keeps it after handing
    // the backend to the host.
    struct Estado {
        std::vector<platform::PortaListada> fontes, destinos;
        bool semClienteFontes = false, semClienteDestinos = false;
        std::map<std::size_t, Resultado> falhaNaEntrada;  // by port id
        std::set<std::size_t> falhaNaSaida;               // by port id
        bool lancarAoAbrirEntrada = false;                // an unexpected failure
        std::vector<std::shared_ptr<Entrada>> entradas;   // every input ever opened
        std::vector<std::shared_ptr<Saida>> saidas;       // every output ever opened
        std::mutex mutex;  // guards `aberta` and the port lists against the host's other threads

        // Plugs or unplugs: the lists the next listing sees (the host may be
        // listing on a worker meanwhile).
        void plugar(std::vector<platform::PortaListada> novasFontes,
                    std::vector<platform::PortaListada> novosDestinos) {
            std::lock_guard lock(mutex);
            fontes = std::move(novasFontes);
            destinos = std::move(novosDestinos);
        }

        // Delivers a message on the first open input of that port id, as the
        // library's thread would. False when no such input is open.
        bool chegar(std::size_t id, std::vector<std::uint8_t> bytes) {
            std::lock_guard lock(mutex);
            for (auto& e : entradas) {
                if (e->id == id && e->aberta) {
                    e->aoChegar(bytes);
                    return true;
                }
            }
            return false;
        }
        int abertas() const {
            return static_cast<int>(std::count_if(entradas.begin(), entradas.end(), [](auto& e) { return e->aberta; }));
        }
        int saidasAbertas() const {
            return static_cast<int>(std::count_if(saidas.begin(), saidas.end(), [](auto& s) { return s->aberta; }));
        }
    };

    explicit SistemaMidiFalso(std::shared_ptr<Estado> estado) : estado_(std::move(estado)) {}

    std::optional<std::vector<platform::PortaListada>> listarFontes() override {
        std::lock_guard lock(estado_->mutex);
        if (estado_->semClienteFontes) return std::nullopt;
        return estado_->fontes;
    }
    std::optional<std::vector<platform::PortaListada>> listarDestinos() override {
        std::lock_guard lock(estado_->mutex);
        if (estado_->semClienteDestinos) return std::nullopt;
        return estado_->destinos;
    }
    EntradaAberta abrirEntrada(const platform::PortaListada& porta, Chegada aoChegar) override {
        if (estado_->lancarAoAbrirEntrada) throw std::runtime_error("falha inesperada");
        const auto falha = estado_->falhaNaEntrada.find(porta.id);
        if (falha != estado_->falhaNaEntrada.end()) return {.resultado = falha->second, .conexao = nullptr};
        auto entrada = std::make_shared<Entrada>(Entrada{porta.id, std::move(aoChegar)});
        {
            std::lock_guard lock(estado_->mutex);
            estado_->entradas.push_back(entrada);
        }
        return {.resultado = Resultado::aberta, .conexao = std::make_unique<ConexaoEntradaFake>(estado_, entrada)};
    }
    std::unique_ptr<platform::ConexaoSaida> abrirSaida(const platform::PortaListada& porta) override {
        if (estado_->falhaNaSaida.count(porta.id)) return nullptr;
        auto saida = std::make_shared<Saida>(Saida{porta.id});
        estado_->saidas.push_back(saida);
        return std::make_unique<ConexaoSaidaFake>(saida);
    }

private:
    class ConexaoEntradaFake final : public platform::ConexaoEntrada {
    public:
        ConexaoEntradaFake(std::shared_ptr<Estado> estado, std::shared_ptr<Entrada> e)
            : estado_(std::move(estado)), e_(std::move(e)) {}
        ~ConexaoEntradaFake() override {
            std::lock_guard lock(estado_->mutex);
            e_->aberta = false;
        }

    private:
        std::shared_ptr<Estado> estado_;
        std::shared_ptr<Entrada> e_;
    };
    class ConexaoSaidaFake final : public platform::ConexaoSaida {
    public:
        explicit ConexaoSaidaFake(std::shared_ptr<Saida> s) : s_(std::move(s)) {}
        ~ConexaoSaidaFake() override { s_->aberta = false; }
        bool enviar(std::span<const std::uint8_t> dados) override {
            if (s_->falhaAoEnviar) return false;
            s_->enviadas.emplace_back(dados.begin(), dados.end());
            return true;
        }

    private:
        std::shared_ptr<Saida> s_;
    };

    std::shared_ptr<Estado> estado_;
};

inline platform::PortaListada porta(std::size_t id, std::optional<std::string> nome) {
    return platform::PortaListada{.nome = std::move(nome), .id = id};
}

}  // namespace zunda::testing
