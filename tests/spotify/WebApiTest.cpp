// The Web API reads against a test server on loopback: token renewal, the 429
// rule, paging through "next", error statuses and malformed answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "MesaDoSpotify.h"
#include "TempDir.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

namespace spotify = zunda::spotify;
namespace platform = zunda::platform;
namespace zt = zunda::testing;
using nlohmann::json;
using zt::MesaDoSpotify;
using zt::Pedido;
using zt::Resposta;

namespace {

const Resposta kVazia{200, R"({"items":[],"next":null})"};

std::string bearer(const Pedido& p) {
    auto it = p.cabecalhos.find("authorization");
    return it == p.cabecalhos.end() ? "" : it->second;
}

}  // namespace

TEST(WebApiDoSpotify, TokenIsRenewedAfter3540SecondsAndTheNewRefreshTokenIsKept) {
    MesaDoSpotify m([](const Pedido&) { return kVazia; });
    ASSERT_TRUE(m.entrar().ok());
    auto ler = [&] { return m.aguardar<json>([&](auto p) { m.sp.get("/me/playlists?limit=50", p); }); };

    m.clock.advance(3539 * 1000.0);
    ASSERT_TRUE(ler().ok());
    EXPECT_EQ(m.renovacoes, 0);
    EXPECT_EQ(bearer(m.pedidosA("/v1/").back()), "Bearer tokA1");

    m.clock.advance(1000);
    ASSERT_TRUE(ler().ok());
    EXPECT_EQ(m.renovacoes, 1);
    EXPECT_EQ(bearer(m.pedidosA("/v1/").back()), "Bearer tokA2");
    const auto renovacao = m.pedidosA("/api/token").back();
    EXPECT_EQ(zt::parametro("?" + renovacao.corpo, "grant_type"), "refresh_token");
    EXPECT_EQ(zt::parametro("?" + renovacao.corpo, "refresh_token"), "refR1");
    EXPECT_EQ(zt::parametro("?" + renovacao.corpo, "client_id"), "0123456789abcdef0123456789abcdef");
    const auto guardado = json::parse(m.cofre.valores[spotify::kChave]);
    EXPECT_EQ(guardado["token"], "tokA2");
    EXPECT_EQ(guardado["refresh"], "refR2");

    // The next renewal uses the refresh token the last one handed out.
    m.clock.advance(3540 * 1000.0);
    ASSERT_TRUE(ler().ok());
    EXPECT_EQ(zt::parametro("?" + m.pedidosA("/api/token").back().corpo, "refresh_token"), "refR2");
}

TEST(WebApiDoSpotify, CallersWaitingForOneRenewalShareIt) {
    MesaDoSpotify m([](const Pedido&) { return kVazia; });
    ASSERT_TRUE(m.entrar().ok());
    m.clock.advance(3600 * 1000.0);
    std::vector<std::string> tokens;
    for (int i = 0; i < 3; ++i)
        m.sp.token([&](spotify::Resultado<std::string> t) { tokens.push_back(t.ok() ? t.valor() : t.erro()); });
    zt::rodarAte(m.ui, [&] { return tokens.size() == 3; });
    EXPECT_EQ(tokens, (std::vector<std::string>{"tokA2", "tokA2", "tokA2"}));
    EXPECT_EQ(m.renovacoes, 1);
}

TEST(WebApiDoSpotify, ARefusedRenewalSignsOutButANetworkFailureKeepsTheTokens) {
    MesaDoSpotify m([](const Pedido&) { return kVazia; });
    ASSERT_TRUE(m.entrar().ok());
    m.clock.advance(3600 * 1000.0);
    m.recusarRenovacao = true;
    auto r = m.aguardar<json>([&](auto p) { m.sp.get("/me/playlists?limit=50", p); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), "O acesso ao Spotify venceu. Entre de novo.");
    EXPECT_FALSE(m.sp.conectado());
    EXPECT_TRUE(m.cofre.valores.empty());
    r = m.aguardar<json>([&](auto p) { m.sp.get("/me/playlists?limit=50", p); });
    EXPECT_EQ(r.erro(), "Spotify desconectado.");

    // Stored, expired tokens and an accounts service nobody answers at.
    MesaDoSpotify semRede;
    spotify::Configuracao c = MesaDoSpotify::configuracao(semRede.servidor.base());
    c.contas = "http://127.0.0.1:" + std::to_string(zt::portaLivre());
    semRede.cofre.valores[spotify::kChave] = R"({"token":"velho","refresh":"refVelho","expira":1})";
    spotify::Spotify sp(
        spotify::Spotify::Dependencias{semRede.http, semRede.cofre, semRede.kv, semRede.clock, semRede.cripto,
                                       semRede.escuta, nullptr, [&] { return MesaDoSpotify::kInicio; }},
        c);
    bool carregado = false;
    sp.carregar([&] { carregado = true; });
    ASSERT_TRUE(carregado);
    ASSERT_TRUE(sp.conectado());
    const auto t = semRede.aguardar<std::string>([&](auto p) { sp.token(p); });
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.erro().rfind("Sem conexão com o Spotify: ", 0), 0u) << t.erro();
    EXPECT_TRUE(sp.conectado());
    EXPECT_EQ(semRede.cofre.valores.count(spotify::kChave), 1u);
}

TEST(WebApiDoSpotify, Status429WaitsRetryAfterOrTwoSecondsThenRetriesOnce) {
    struct Caso {
        std::string retryAfter;
        double esperaMs;
    };
    for (const Caso& caso : {Caso{"", 2000}, Caso{"0", 2000}, Caso{"abc", 2000}, Caso{"5", 5000}}) {
        std::atomic<int> chamadas{0};
        MesaDoSpotify m([&](const Pedido&) {
            if (chamadas++ > 0) return kVazia;
            Resposta r{429, "{}"};
            if (!caso.retryAfter.empty()) r.cabecalhos.push_back({"Retry-After", caso.retryAfter});
            return r;
        });
        ASSERT_TRUE(m.entrar().ok());
        std::optional<spotify::Resultado<json>> r;
        m.sp.get("/me/playlists?limit=50", [&](spotify::Resultado<json> x) { r.emplace(std::move(x)); });
        zt::rodarAte(m.ui, [&] { return m.clock.pendingTimers() == 1; });
        EXPECT_EQ(chamadas, 1) << caso.retryAfter;
        m.clock.advance(caso.esperaMs - 1);
        m.ui.runPending();
        EXPECT_EQ(chamadas, 1) << caso.retryAfter;
        m.clock.advance(1);
        zt::rodarAte(m.ui, [&] { return r.has_value(); });
        EXPECT_EQ(chamadas, 2) << caso.retryAfter;
        ASSERT_TRUE(r && r->ok()) << caso.retryAfter;
    }

    // A second 429 is a failure; a very long wait is reported, not sat through.
    MesaDoSpotify m([](const Pedido&) { return Resposta{429, "{}"}; });
    ASSERT_TRUE(m.entrar().ok());
    std::optional<spotify::Resultado<json>> r;
    m.sp.get("/me/playlists?limit=50", [&](spotify::Resultado<json> x) { r.emplace(std::move(x)); });
    zt::rodarAte(m.ui, [&] { return m.clock.pendingTimers() == 1; });
    m.clock.advance(2000);
    zt::rodarAte(m.ui, [&] { return r.has_value(); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->erro(), "Spotify 429 em /me/playlists?limit=50");

    MesaDoSpotify longa([](const Pedido&) { return Resposta{429, "{}", {{"Retry-After", "3600"}}}; });
    ASSERT_TRUE(longa.entrar().ok());
    const auto l = longa.aguardar<json>([&](auto p) { longa.sp.get("/me/playlists?limit=50", p); });
    EXPECT_EQ(l.erro(), "O Spotify pediu uma pausa de 3600 s. Tente de novo mais tarde.");
}

TEST(WebApiDoSpotify, PlaylistsFollowNextWithTheSavedTracksFirst) {
    std::string base;
    MesaDoSpotify m([&](const Pedido& p) {
        if (p.alvo == "/v1/me/playlists?limit=50")
            return Resposta{200,
                            R"({"items":[{"id":"p1","name":"Techno","items":{"total":12}},null,{"id":"","name":"x"},
                                    {"id":"p2","name":"Antiga","tracks":{"total":3}}],
                                    "next":")" +
                                base + R"(/v1/me/playlists?offset=2&limit=50"})"};
        if (p.alvo == "/v1/me/playlists?offset=2&limit=50")
            return Resposta{200,
                            R"({"items":[{"id":"p3","name":"Sem total","items":{"total":"muitos"}}],"next":null})"};
        return Resposta{404, "{}"};
    });
    base = m.servidor.base();
    ASSERT_TRUE(m.entrar().ok());
    const auto r = m.aguardar<std::vector<spotify::Playlist>>([&](auto p) { m.sp.playlists(p); });
    ASSERT_TRUE(r.ok()) << r.erro();
    ASSERT_EQ(r.valor().size(), 4u);
    EXPECT_EQ(r.valor()[0].id, "curtidas");
    EXPECT_EQ(r.valor()[0].name, "Músicas curtidas");
    EXPECT_FALSE(r.valor()[0].total);
    EXPECT_EQ(r.valor()[1].name, "Techno");
    EXPECT_EQ(r.valor()[1].total, 12);
    EXPECT_EQ(r.valor()[2].total, 3);
    EXPECT_EQ(r.valor()[3].id, "p3");
    EXPECT_FALSE(r.valor()[3].total);
    for (const auto& p : m.pedidosA("/v1/"))
        EXPECT_EQ(bearer(p), "Bearer tokA1");
}

TEST(WebApiDoSpotify, TheTokenIsNotCarriedToANextAddressOutsideTheWebApi) {
    zt::ServidorHttpDeTeste outro([](const Pedido&) { return kVazia; });
    MesaDoSpotify m([&](const Pedido&) {
        return Resposta{200, R"({"items":[],"next":")" + outro.base() + R"(/v1/me/playlists?offset=50"})"};
    });
    ASSERT_TRUE(m.entrar().ok());
    const auto r = m.aguardar<std::vector<json>>([&](auto p) { m.sp.todas("/me/playlists?limit=50", p); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), "Endereço fora da Web API do Spotify.");
    EXPECT_TRUE(outro.pedidos().empty());
}

TEST(WebApiDoSpotify, PlaylistItemsReadTheCurrentFormAndErrorsSayWhere) {
    MesaDoSpotify m([](const Pedido& p) {
        if (p.alvo == "/v1/playlists/abc/items?limit=50")
            return Resposta{200, R"({"items":[
                {"item":{"type":"track","name":"Strobe","artists":[{"name":"deadmau5"},{"id":"x"},5],
                         "duration_ms":634000,"external_urls":{"spotify":"https://open.spotify.com/track/1"}}},
                {"item":{"type":"episode","name":"Um podcast"}},
                {"item":null},
                {"item":{"name":""}},
                {"item":{"name":7}},
                {"track":{"name":"Forma antiga","artists":"ninguém","duration_ms":"longa"}}],"next":null})"};
        if (p.alvo == "/v1/me/tracks?limit=50")
            return Resposta{200, R"({"items":[{"track":{"name":"Curtida","artists":[{"name":"A"}]}}]})"};
        if (p.alvo == "/v1/playlists/alheia/items?limit=50") return Resposta{403, R"({"error":{"status":403}})"};
        return Resposta{404, "{}"};
    });
    ASSERT_TRUE(m.entrar().ok());
    auto faixas = [&](const std::string& id) {
        return m.aguardar<std::vector<spotify::FaixaDoSpotify>>([&](auto p) { m.sp.faixas(id, p); });
    };
    const auto r = faixas("abc");
    ASSERT_TRUE(r.ok()) << r.erro();
    ASSERT_EQ(r.valor().size(), 2u);
    EXPECT_EQ(r.valor()[0].titulo, "Strobe");
    EXPECT_EQ(r.valor()[0].artistas, std::vector<std::string>{"deadmau5"});
    EXPECT_DOUBLE_EQ(r.valor()[0].duracao, 634);
    EXPECT_EQ(r.valor()[0].link, "https://open.spotify.com/track/1");
    EXPECT_EQ(r.valor()[1].titulo, "Forma antiga");
    EXPECT_TRUE(r.valor()[1].artistas.empty());
    EXPECT_EQ(r.valor()[1].duracao, 0);

    const auto curtidas = faixas("curtidas");
    ASSERT_TRUE(curtidas.ok());
    EXPECT_EQ(curtidas.valor().at(0).titulo, "Curtida");

    EXPECT_EQ(faixas("alheia").erro(), spotify::textos::kPlaylistDeOutraPessoa);
    EXPECT_EQ(faixas("sumiu").erro(), "Spotify 404 em /playlists/sumiu/items?limit=50");
    // An id from outside is a path segment, never more.
    EXPECT_EQ(faixas("../me").erro(), "Spotify 404 em /playlists/..%2Fme/items?limit=50");
}

TEST(WebApiDoSpotify, MalformedAnswersGiveAClearErrorNotACrash) {
    const std::pair<std::string, std::string> casos[] = {
        {"{", "a resposta não é JSON"},
        {"", "a resposta não é JSON"},
        {R"({"items":5})", "falta a lista \"items\""},
        {R"([1,2,3])", "falta a lista \"items\""},
        {R"({"items":[],"next":7})", "\"next\" não é um endereço"},
        {std::string(200, '[') + std::string(200, ']'), "resposta aninhada demais"},
    };
    for (const auto& [corpo, erro] : casos) {
        MesaDoSpotify m([&](const Pedido&) { return Resposta{200, corpo}; });
        ASSERT_TRUE(m.entrar().ok());
        const auto r = m.aguardar<std::vector<spotify::Playlist>>([&](auto p) { m.sp.playlists(p); });
        ASSERT_FALSE(r.ok()) << corpo;
        EXPECT_EQ(r.erro(), "Resposta estranha do Spotify em /me/playlists?limit=50: " + erro) << corpo;
    }
}

TEST(WebApiDoSpotify, NoTokenReachesTheDatabaseOrTheOutput) {
    zt::TempDir dir;
    const auto banco = dir.path() / "zunda.db";
    platform::SqliteKeyValueStore kv(banco);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        MesaDoSpotify m([](const Pedido&) { return kVazia; }, &kv);
        ASSERT_TRUE(m.entrar().ok());
        m.clock.advance(3600 * 1000.0);
        ASSERT_TRUE(m.aguardar<std::vector<spotify::Playlist>>([&](auto p) { m.sp.playlists(p); }).ok());
        EXPECT_EQ(m.renovacoes, 1);
        m.sp.definirClientId("outro-id");
    }
    const std::string saida = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    std::string bytes;
    for (const auto& arquivo : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream f(arquivo.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(bytes.find("outro-id"), std::string::npos);  // the database was written to
    for (const char* segredo : {"tokA1", "tokA2", "refR1", "refR2", "codigo-1"}) {
        EXPECT_EQ(bytes.find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(saida.find(segredo), std::string::npos) << segredo;
    }
}
