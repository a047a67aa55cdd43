// The URL helpers and the libcurl client against a server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServidorHttpDeTeste.h"
#include "platform/curl/ClienteHttpCurl.h"

namespace zp = zunda::platform;
namespace zt = zunda::testing;

TEST(TextoDeUrl, EncodingAndQueriesRoundTrip) {
    EXPECT_EQ(zp::codificarParaUrl("a b/ç~*"), "a%20b%2F%C3%A7~%2A");
    EXPECT_EQ(zp::codificarComponenteUri("Daft Punk (Live)!*'"), "Daft%20Punk%20(Live)!*'");
    EXPECT_EQ(zp::formulario({{"scope", "a b"}, {"x", "1&2=3"}}), "scope=a%20b&x=1%262%3D3");
    const auto q = zp::lerQuery("code=a%2Bb+c&state=&&vazio&bad=%zz%4");
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], (std::pair<std::string, std::string>{"code", "a+b c"}));
    EXPECT_EQ(q[1], (std::pair<std::string, std::string>{"state", ""}));
    EXPECT_EQ(q[2], (std::pair<std::string, std::string>{"vazio", ""}));
    EXPECT_EQ(q[3], (std::pair<std::string, std::string>{"bad", "%zz%4"}));
}

namespace {

template <class F>
bool rodarAte(zp::ManualDispatcher& ui, F pronto) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pronto() && std::chrono::steady_clock::now() < fim) {
        ui.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pronto();
}

zp::RespostaHttp enviar(zp::ClienteHttpCurl& c, zp::ManualDispatcher& ui, zp::PedidoHttp p) {
    std::optional<zp::RespostaHttp> r;
    c.enviar(std::move(p), [&](zp::RespostaHttp x) { r = std::move(x); });
    rodarAte(ui, [&] { return r.has_value(); });
    return r.value_or(zp::RespostaHttp{});
}

}  // namespace

TEST(ClienteHttpCurl, SendsOnAWorkerAndAnswersOnTheUiThread) {
    zt::ServidorHttpDeTeste servidor([](const zt::ServidorHttpDeTeste::Pedido& p) {
        if (p.alvo == "/desvio") return zt::ServidorHttpDeTeste::Resposta{302, "", {{"Location", "/outro"}}};
        if (p.alvo == "/grande") return zt::ServidorHttpDeTeste::Resposta{200, std::string(5000, 'x')};
        return zt::ServidorHttpDeTeste::Resposta{201, "eco:" + p.corpo, {{"Retry-After", "7"}}};
    });
    zp::ManualDispatcher ui;
    zp::ClienteHttpCurl::Opcoes o;
    o.maiorResposta = 4096;
    zp::ClienteHttpCurl c(ui, o);

    zp::PedidoHttp p{
        "POST", servidor.base() + "/api/token", {{"Content-Type", "application/x-www-form-urlencoded"}}, "a=1&b=2"};
    auto r = enviar(c, ui, p);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.corpo, "eco:a=1&b=2");
    EXPECT_EQ(r.cabecalho("retry-after"), "7");
    EXPECT_EQ(servidor.pedidos().back().metodo, "POST");
    EXPECT_EQ(servidor.pedidos().back().cabecalhos.at("content-type"), "application/x-www-form-urlencoded");

    // Redirects are not followed: a token must not travel on to another address.
    r = enviar(c, ui, {"GET", servidor.base() + "/desvio", {}, ""});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(servidor.pedidos().size(), 2u);

    r = enviar(c, ui, {"GET", servidor.base() + "/grande", {}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.erro, "resposta grande demais");

    r = enviar(c, ui, {"GET", "http://127.0.0.1:" + std::to_string(zt::portaLivre()) + "/", {}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.erro.empty());
    r = enviar(c, ui, {"GET", "file:///etc/passwd", {}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.corpo.empty());
}
