// The native sign-in against a test accounts service on loopback: the browser
// is sent to the authorization page and comes back to the listener.
#include <gtest/gtest.h>

#include "MesaDoSpotify.h"
#include "spotify/Pkce.h"

namespace spotify = zunda::spotify;
namespace platform = zunda::platform;
namespace zt = zunda::testing;
using zt::MesaDoSpotify;
using zt::parametro;

TEST(EntradaNoSpotify, RoundTripStoresTheTokensInTheSecretStoreOnly) {
    MesaDoSpotify m;
    const auto r = m.entrar();
    ASSERT_TRUE(r.ok()) << r.erro();
    EXPECT_TRUE(m.sp.conectado());

    // The authorization address: the parameters in their order, S256, our loopback address.
    ASSERT_EQ(m.abertos.size(), 1u);
    const std::string& url = m.abertos[0];
    EXPECT_EQ(url.rfind(m.servidor.base() + "/authorize?client_id=0123456789abcdef0123456789abcdef&response_type=code&"
                                            "redirect_uri=http%3A%2F%2F127.0.0.1%3A",
                        0),
              0u)
        << url;
    for (const char* nome :
         {"client_id", "response_type", "redirect_uri", "code_challenge_method", "code_challenge", "scope", "state"})
        EXPECT_NE(url.find(std::string(nome) + "="), std::string::npos) << nome;
    EXPECT_LT(url.find("code_challenge_method="), url.find("code_challenge="));
    EXPECT_LT(url.find("scope="), url.find("state="));
    EXPECT_EQ(parametro(url, "code_challenge_method"), "S256");
    EXPECT_EQ(parametro(url, "scope"), "playlist-read-private playlist-read-collaborative user-library-read");
    EXPECT_EQ(parametro(url, "redirect_uri"), m.sp.enderecoDeVolta());
    EXPECT_EQ(parametro(url, "state").size(), 16u);

    // The browser got a short Portuguese page, and the listener is gone.
    EXPECT_EQ(m.paginaDeVolta.first, 200);
    EXPECT_NE(m.paginaDeVolta.second.find("Pode fechar esta aba"), std::string::npos);
    EXPECT_EQ(zt::navegar(m.sp.enderecoDeVolta() + "?code=outro&state=" + parametro(url, "state")).first, 0);

    // The exchange proves the verifier behind the challenge.
    const auto token = m.pedidosA("/api/token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].metodo, "POST");
    EXPECT_EQ(token[0].cabecalhos.at("content-type"), "application/x-www-form-urlencoded");
    const std::string corpo = "?" + token[0].corpo;
    EXPECT_EQ(parametro(corpo, "grant_type"), "authorization_code");
    EXPECT_EQ(parametro(corpo, "code"), "codigo-1");
    EXPECT_EQ(parametro(corpo, "redirect_uri"), m.sp.enderecoDeVolta());
    EXPECT_EQ(parametro(corpo, "client_id"), "0123456789abcdef0123456789abcdef");
    const std::string verificador = parametro(corpo, "code_verifier");
    EXPECT_EQ(verificador.size(), 64u);
    EXPECT_EQ(spotify::desafioDe(m.cripto, verificador), parametro(url, "code_challenge"));

    // Tokens in the secret store, expiring one minute early; the key-value record has none.
    ASSERT_EQ(m.cofre.valores.count(spotify::kChave), 1u);
    const auto guardado = nlohmann::json::parse(m.cofre.valores[spotify::kChave]);
    EXPECT_EQ(guardado["token"], "tokA1");
    EXPECT_EQ(guardado["refresh"], "refR1");
    EXPECT_DOUBLE_EQ(guardado["expira"].get<double>(), MesaDoSpotify::kInicio + 3540 * 1000.0);
    const std::string registro = m.kv.get(spotify::kChave).value_or("");
    EXPECT_EQ(registro.find("tokA1"), std::string::npos);
    EXPECT_EQ(registro.find("refR1"), std::string::npos);
}

TEST(EntradaNoSpotify, AForgedStateIsRefusedAndNothingIsExchanged) {
    MesaDoSpotify m;
    const auto r = m.entrar("", "forjado1234567890");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), spotify::textos::kStateNaoConfere);
    EXPECT_FALSE(m.sp.conectado());
    EXPECT_TRUE(m.pedidosA("/api/token").empty());
    EXPECT_TRUE(m.cofre.valores.empty());
    {
        // A refusal must carry the state too, or anyone could cut a sign-in short.
        MesaDoSpotify outra;
        const auto recusa = outra.entrar("&error=access_denied", "forjado1234567890");
        EXPECT_EQ(recusa.erro(), spotify::textos::kStateNaoConfere);
    }
    // One answer only: the real one arriving later finds nobody listening.
    EXPECT_EQ(zt::navegar(m.sp.enderecoDeVolta() + "?code=x&state=" + parametro(m.abertos[0], "state")).first, 0);
}

TEST(EntradaNoSpotify, RefusalsAndMissingPiecesGiveTheirMessages) {
    {
        MesaDoSpotify m;
        const auto r = m.entrar("&error=access_denied");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.erro(), "O Spotify recusou: access_denied");
    }
    {
        MesaDoSpotify m;
        m.sp.definirClientId("   ");
        const auto r = m.entrar();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.erro(), "Falta o Client ID do app do Spotify.");
        EXPECT_TRUE(m.abertos.empty());
    }
    {
        MesaDoSpotify m;
        m.recusarCodigo = true;
        const auto r = m.entrar();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.erro(), "Spotify não deu o acesso (400).");
        EXPECT_FALSE(m.sp.conectado());
    }
}

TEST(EntradaNoSpotify, OtherPathsDoNotCountAndAbandonedSignInClosesAfterFiveMinutes) {
    MesaDoSpotify m;
    std::optional<spotify::Resultado<bool>> r;
    m.sp.entrar([&](spotify::Resultado<bool> x) { r.emplace(std::move(x)); });
    ASSERT_TRUE(m.sp.entrando());
    const std::string volta = m.sp.enderecoDeVolta();
    const std::string raiz = volta.substr(0, volta.size() - std::string("/callback").size());
    EXPECT_EQ(zt::navegar(raiz + "/favicon.ico").first, 404);
    m.ui.runPending();
    EXPECT_FALSE(r.has_value());

    m.clock.advance(5 * 60 * 1000 - 1);
    m.ui.runPending();
    EXPECT_FALSE(r.has_value());
    m.clock.advance(1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->erro(), "O login do Spotify não terminou em 5 minutos. Tente de novo.");
    EXPECT_FALSE(m.sp.entrando());
    EXPECT_EQ(zt::navegar(volta + "?code=x&state=" + parametro(m.abertos[0], "state")).first, 0);
}

TEST(EntradaNoSpotify, SettingsMoveTheAddressesButNeverToPlainHttpElsewhere) {
    platform::MemoryKeyValueStore kv;
    const spotify::Configuracao padrao;
    struct Caso {
        const char* registro;
        std::string contas, api;
        int porta;
    };
    const Caso casos[] = {
        {R"({"contas":"https://contas.exemplo/","api":"http://127.0.0.1:9000/v1","porta":50123})",
         "https://contas.exemplo", "http://127.0.0.1:9000/v1", 50123},
        {R"({"contas":"http://contas.exemplo","api":"ftp://x","porta":80})", padrao.contas, padrao.api, padrao.porta},
        {R"({"contas":"http://localhost.exemplo","api":7,"porta":"50123"})", padrao.contas, padrao.api, padrao.porta},
        {"não é JSON", padrao.contas, padrao.api, padrao.porta},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(kv.set(spotify::kChave, c.registro));
        const auto r = spotify::lerConfiguracao(kv, padrao);
        EXPECT_EQ(r.contas, c.contas) << c.registro;
        EXPECT_EQ(r.api, c.api) << c.registro;
        EXPECT_EQ(r.porta, c.porta) << c.registro;
    }
}
