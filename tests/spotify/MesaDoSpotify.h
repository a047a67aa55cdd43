#pragma once
// The Spotify client wired to real network code (libcurl, the loopback
// listener, OpenSSL) against a test server on 127.0.0.1 that plays both the
// accounts service and the Web API. Time moves by hand: the manual clock runs
// the timers and is the wall clock too.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServidorHttpDeTeste.h"
#include "platform/ClienteHttp.h"
#include "platform/CofreDeSegredos.h"
#include "platform/curl/ClienteHttpCurl.h"
#include "platform/openssl/CriptoOpenSsl.h"
#include "platform/sistema/EscutaDeVoltaPosix.h"
#include "spotify/Spotify.h"

namespace zunda::testing {

using Pedido = ServidorHttpDeTeste::Pedido;
using Resposta = ServidorHttpDeTeste::Resposta;

// Runs the UI thread's jobs until `pronto()` holds (ten seconds at most).
template <class F>
bool rodarAte(platform::ManualDispatcher& ui, F pronto) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pronto()) {
        ui.runPending();
        if (pronto()) break;
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string parametro(const std::string& url, const std::string& nome) {
    const auto q = url.find('?');
    for (const auto& [n, v] : platform::lerQuery(q == std::string::npos ? "" : url.substr(q + 1)))
        if (n == nome) return v;
    return {};
}

struct MesaDoSpotify {
    static constexpr double kInicio = 1.7e12;  // wall-clock ms at manual time 0

    // `api`: the Web API's answers (paths under /v1). The token endpoint is played here.
    explicit MesaDoSpotify(std::function<Resposta(const Pedido&)> api = nullptr,
                           platform::KeyValueStore* config = nullptr)
        : servidor([this, api](const Pedido& p) { return responder(p, api); }),
          kv(config ? *config : kvNaMemoria),
          sp(spotify::Spotify::Dependencias{http, cofre, kv, clock, cripto, escuta,
                                            [this](const std::string& url) {
                                                abertos.push_back(url);
                                                return true;
                                            },
                                            [this] { return kInicio + clock.now(); }},
             configuracao(servidor.base())) {
        sp.definirClientId("0123456789abcdef0123456789abcdef");
    }

    static spotify::Configuracao configuracao(const std::string& base) {
        spotify::Configuracao c;
        c.contas = base;
        c.api = base + "/v1";
        c.porta = portaLivre();
        return c;
    }

    Resposta responder(const Pedido& p, const std::function<Resposta(const Pedido&)>& api) {
        if (p.alvo == "/api/token") {
            const auto form = platform::lerQuery(p.corpo);
            std::string tipo;
            for (const auto& [n, v] : form)
                if (n == "grant_type") tipo = v;
            if (tipo == "refresh_token") {
                if (recusarRenovacao) return {400, R"({"error":"invalid_grant"})"};
                const int n = ++renovacoes;
                return {200, R"({"access_token":"tokA)" + std::to_string(n + 1) + R"(","refresh_token":"refR)" +
                                 std::to_string(n + 1) + R"(","expires_in":3600,"token_type":"Bearer"})"};
            }
            if (recusarCodigo) return {400, R"({"error":"invalid_grant"})"};
            return {200, R"({"access_token":"tokA1","refresh_token":"refR1","expires_in":3600,"token_type":"Bearer"})"};
        }
        if (api) return api(p);
        return {404, "{}"};
    }

    // Signs in as the browser would, sending back `estado` (the real state when empty).
    spotify::Resultado<bool> entrar(const std::string& extra = "", std::optional<std::string> estado = std::nullopt) {
        std::optional<spotify::Resultado<bool>> r;
        sp.entrar([&](spotify::Resultado<bool> x) { r.emplace(std::move(x)); });
        if (r) return *r;
        const std::string url = abertos.back();
        paginaDeVolta = navegar(parametro(url, "redirect_uri") + "?code=codigo-1&state=" +
                                platform::codificarParaUrl(estado.value_or(parametro(url, "state"))) + extra);
        rodarAte(ui, [&] { return r.has_value(); });
        return r.value_or(spotify::Resultado<bool>::falha("sem resposta"));
    }

    template <class T, class Chamar>
    spotify::Resultado<T> aguardar(Chamar chamar) {
        std::optional<spotify::Resultado<T>> r;
        chamar([&](spotify::Resultado<T> x) { r.emplace(std::move(x)); });
        rodarAte(ui, [&] { return r.has_value(); });
        return r.value_or(spotify::Resultado<T>::falha("sem resposta"));
    }

    std::vector<Pedido> pedidosA(const std::string& prefixo) const {
        std::vector<Pedido> r;
        for (const auto& p : servidor.pedidos())
            if (p.alvo.rfind(prefixo, 0) == 0) r.push_back(p);
        return r;
    }

    std::atomic<int> renovacoes{0};
    std::atomic<bool> recusarRenovacao{false};
    std::atomic<bool> recusarCodigo{false};
    std::vector<std::string> abertos;
    std::pair<int, std::string> paginaDeVolta;

    ServidorHttpDeTeste servidor;
    platform::ManualDispatcher ui;
    platform::ManualClock clock;
    platform::MemoryKeyValueStore kvNaMemoria;
    platform::KeyValueStore& kv;
    platform::CofreNaMemoria cofre;
    platform::CriptoOpenSsl cripto;
    platform::EscutaDeVoltaPosix escuta{ui};
    platform::ClienteHttpCurl http{ui};
    spotify::Spotify sp;
};

}  // namespace zunda::testing
