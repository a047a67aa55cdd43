// The whole self-update against a server on loopback: libcurl, OpenSSL,
// libarchive and the real file system, with a key pair made in the test.
#include "atualizacao/Atualizador.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AtualizacaoDeTeste.h"
#include "ServidorHttpDeTeste.h"
#include "TempDir.h"
#include "atualizacao/Manifesto.h"
#include "platform/curl/ClienteHttpCurl.h"
#include "platform/libarchive/DesempacotadorLibarchive.h"
#include "platform/openssl/CriptoOpenSsl.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace za = zunda::atualizacao;
namespace zp = zunda::platform;
namespace zt = zunda::testing;
namespace fs = std::filesystem;
using Resposta = zt::ServidorHttpDeTeste::Resposta;

namespace {

const std::string kPlataforma = "linux-x86_64";

// Counts the answers that reached the UI thread, so a test knows the check has ended.
class HttpContado final : public zp::ClienteHttp {
public:
    explicit HttpContado(zp::ClienteHttp& real) : real_(real) {}
    void enviar(zp::PedidoHttp p, AoResponder a) override {
        ++enviados;
        real_.enviar(std::move(p), [this, a = std::move(a)](zp::RespostaHttp r) {
            ++respondidos;
            a(std::move(r));
        });
    }
    int enviados = 0, respondidos = 0;

private:
    zp::ClienteHttp& real_;
};

std::string manifesto(const std::string& versao, const std::string& url, const std::string& assinatura,
                      const std::string& plataforma = kPlataforma) {
    return R"({"version": ")" + versao + R"(", "notes": "Novidades.", "pub_date": "2025-06-01T12:00:00Z",
               "platforms": {")" +
           plataforma + R"(": {"url": ")" + url + R"(", "signature": ")" + assinatura + R"("}}})";
}

struct Banca {
    Banca() { zt::instalarLayout(raiz, "0.1.1"); }

    // A manifest announcing `versao` with `pacote` and its signature.
    void publicar(const std::string& versao, const std::string& pacote, const std::string& assinatura,
                  Resposta doPacote = {}) {
        doPacote.corpo = pacote;
        servidor.servir("/pacotes/novo.tar.gz", doPacote);
        servidor.servir(za::kCaminhoDoManifesto,
                        {200, manifesto(versao, servidor.base() + "/pacotes/novo.tar.gz", assinatura)});
    }

    za::Atualizador& criar(std::optional<za::Instalacao> instalacao, za::Configuracao c) {
        atualizador.reset();
        atualizador = std::make_unique<za::Atualizador>(
            za::Atualizador::Dependencias{http, cripto, desempacotador, arquivos, ui, std::move(instalacao),
                                          [this](const fs::path& p) { relancados.push_back(p); }},
            std::move(c));
        return *atualizador;
    }
    za::Atualizador& criar() { return criar(za::Instalacao(raiz), configuracao()); }
    za::Configuracao configuracao() const { return {servidor.base() + "/", chaves.publica(), "0.1.1", kPlataforma}; }

    template <class F>
    bool rodarAte(F pronto) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pronto() && std::chrono::steady_clock::now() < fim) {
            ui.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pronto();
    }

    // The check to its end: the offer, or nothing.
    std::optional<za::Atualizador::Oferta> procurar() {
        std::optional<za::Atualizador::Oferta> oferta;
        atualizador->procurar([&](const za::Atualizador::Oferta& o) { oferta = o; });
        EXPECT_TRUE(rodarAte([&] { return contado.respondidos == contado.enviados; }));
        ui.runPending();
        return oferta;
    }

    // Update to its end: the failure's reason, or empty once relaunched.
    std::string atualizar() {
        std::optional<std::string> motivo;
        atualizador->atualizar([&](const std::string& m) { motivo = m; });
        EXPECT_TRUE(rodarAte([&] { return motivo.has_value() || !relancados.empty(); }));
        return motivo.value_or("");
    }

    zt::TempDir dir;
    fs::path raiz = dir.path() / "Zunda DJ";
    zt::ChavesDeTeste chaves;
    zt::ServidorDeCaminhos servidor;
    zp::ManualDispatcher ui;
    zp::ClienteHttpCurl real{ui};
    HttpContado contado{real};
    zp::ClienteHttp& http = contado;
    zp::CriptoOpenSsl cripto;
    zp::DesempacotadorLibarchive desempacotador;
    zp::SistemaDeArquivosPosix arquivos;
    std::vector<fs::path> relancados;
    std::unique_ptr<za::Atualizador> atualizador;
};

}  // namespace

TEST(Atualizador, OffersANewerSignedVersion) {
    Banca b;
    const std::string pacote = zt::pacoteDeTeste("0.2.0", kPlataforma);
    b.publicar("0.2.0", pacote, b.chaves.assinar(pacote));
    b.criar();
    const auto oferta = b.procurar();
    ASSERT_TRUE(oferta);
    EXPECT_EQ(oferta->versao, "0.2.0");
    EXPECT_EQ(oferta->notas, "Novidades.");
    ASSERT_EQ(b.servidor.pedidos().size(), 1u);
    EXPECT_EQ(b.servidor.pedidos()[0].alvo, "/dj-app/latest.json");
}

TEST(Atualizador, OffersNothingWhenThereIsNothingToOffer) {
    const std::string pacote = zt::pacoteDeTeste("0.2.0", kPlataforma);
    const std::pair<const char*, std::function<Resposta(Banca&)>> casos[] = {
        {"same version",
         [&](Banca& b) {
             return Resposta{200, manifesto("0.1.1", b.servidor.base() + "/p", "x")};
         }},
        {"older version",
         [&](Banca& b) {
             return Resposta{200, manifesto("0.1.0", b.servidor.base() + "/p", "x")};
         }},
        {"no package for this platform",
         [&](Banca& b) {
             return Resposta{200,
                             manifesto("0.2.0", b.servidor.base() + "/p", b.chaves.assinar(pacote), "darwin-x86_64")};
         }},
        {"package over plain http elsewhere",
         [&](Banca& b) {
             return Resposta{200, manifesto("0.2.0", "http://example.com/p", b.chaves.assinar(pacote))};
         }},
        {"unreadable signature",
         [&](Banca& b) {
             return Resposta{200, manifesto("0.2.0", b.servidor.base() + "/p", "não é base64")};
         }},
        {"not a manifest",
         [](Banca&) {
             return Resposta{200, "<html>manutenção</html>"};
         }},
        {"no version",
         [](Banca&) {
             return Resposta{200, R"({"platforms": {}})"};
         }},
        {"server error",
         [](Banca&) {
             return Resposta{503, "{}"};
         }},
    };
    for (const auto& [nome, resposta] : casos) {
        Banca b;
        b.servidor.servir(za::kCaminhoDoManifesto, resposta(b));
        b.criar();
        EXPECT_FALSE(b.procurar()) << nome;
        EXPECT_EQ(b.contado.respondidos, 1) << nome;
    }
}

TEST(Atualizador, AnUnreachableServerShowsAndPrintsNothing) {
    Banca b;
    auto c = b.configuracao();
    c.servidor = "http://127.0.0.1:" + std::to_string(zt::portaLivre());
    b.criar(za::Instalacao(b.raiz), c);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(b.procurar());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(b.contado.respondidos, 1);
}

TEST(Atualizador, NeverAsksWhenItMayNotUpdate) {
    Banca b;
    auto semChave = b.configuracao();
    semChave.chavePublica = "";
    auto semServidor = b.configuracao();
    semServidor.servidor = "";
    auto servidorInseguro = b.configuracao();
    servidorInseguro.servidor = "http://example.com";
    auto versaoIlegivel = b.configuracao();
    versaoIlegivel.versaoEmExecucao = "dev";
    // A system package or a build folder has no installation of its own.
    b.criar(std::nullopt, b.configuracao());
    EXPECT_FALSE(b.atualizador->podeAtualizar());
    EXPECT_FALSE(b.procurar());
    for (const auto& c : {semChave, semServidor, servidorInseguro, versaoIlegivel}) {
        b.criar(za::Instalacao(b.raiz), c);
        EXPECT_FALSE(b.atualizador->podeAtualizar());
        EXPECT_FALSE(b.procurar());
    }
    EXPECT_EQ(b.contado.enviados, 0);
    EXPECT_TRUE(b.servidor.pedidos().empty());
}

TEST(Atualizador, AGoodUpdateSwitchesTheVersionFolderAndRelaunches) {
    Banca b;
    const std::string pacote = zt::pacoteDeTeste("0.2.0", kPlataforma);
    b.publicar("0.2.0", pacote, b.chaves.assinar(pacote, true, "timestamp:1\tfile:novo.tar.gz"));
    b.criar();
    ASSERT_TRUE(b.procurar());
    EXPECT_EQ(b.atualizar(), "");
    ASSERT_EQ(b.relancados.size(), 1u);
    EXPECT_EQ(b.relancados[0], b.raiz / "atual" / "bin" / "zunda-dj");
    za::Instalacao i(b.raiz);
    EXPECT_EQ(i.versaoAtual(), "0.2.0");
    EXPECT_EQ(i.versaoAnterior(), "0.1.1");
    EXPECT_TRUE(fs::exists(b.raiz / "versoes/0.1.1/bin/zunda-dj"));

    // The new version starts: the old folder goes.
    auto c = b.configuracao();
    c.versaoEmExecucao = "0.2.0";
    b.criar(za::Instalacao(b.raiz), c).confirmarInicio();
    EXPECT_TRUE(b.rodarAte([&] { return !fs::exists(b.raiz / "versoes/0.1.1"); }));
    EXPECT_TRUE(b.rodarAte([&] { return !fs::is_symlink(b.raiz / "anterior"); }));
    EXPECT_EQ(i.versaoAtual(), "0.2.0");
}

TEST(Atualizador, RefusesEveryBadPackageAndChangesNothingOnDisk) {
    using E = zt::EntradaDeTeste;
    zt::ChavesDeTeste outras;
    const std::string bom = zt::pacoteDeTeste("0.2.0", kPlataforma);
    std::string alterado = bom;
    alterado[alterado.size() / 3] ^= 0x04;
    const std::string antigo = zt::pacoteDeTeste("0.1.0", kPlataforma);
    const std::string deOutraPlataforma = zt::pacoteDeTeste("0.2.0", "darwin-x86_64");
    const std::string deOutroPrograma = zt::tarGz(zt::entradasDoPacote(
        "0.2.0", kPlataforma, R"({"produto": "outro", "versao": "0.2.0", "plataforma": "linux-x86_64"})"));
    auto comLinkEntradas = zt::entradasDoPacote("0.2.0", kPlataforma);
    comLinkEntradas.push_back({"zunda-dj-0.2.0-linux-x86_64/versoes/0.2.0/bin/sh", "/bin/sh", 0777, E::Tipo::link});
    const std::string comLink = zt::tarGz(comLinkEntradas);

    struct Caso {
        const char* nome;
        std::string anunciada;
        std::string servido;
        std::function<std::string(Banca&)> assinatura;
        Resposta doPacote;
        const char* motivo;
    };
    const Caso casos[] = {
        {"tampered package", "0.2.0", alterado, [&](Banca& b) { return b.chaves.assinar(bom); }, {}, "não confere"},
        {"tampered signature",
         "0.2.0",
         bom,
         [&](Banca& b) { return zt::assinaturaAlterada(b.chaves.assinar(bom), 30); },
         {},
         "não confere"},
        {"signature by another key", "0.2.0", bom, [&](Banca&) { return outras.assinar(bom); }, {}, "outra chave"},
        {"older version", "0.2.0", antigo, [&](Banca& b) { return b.chaves.assinar(antigo); }, {}, "não é mais novo"},
        {"another platform",
         "0.2.0",
         deOutraPlataforma,
         [&](Banca& b) { return b.chaves.assinar(deOutraPlataforma); },
         {},
         "outra plataforma"},
        {"another program",
         "0.2.0",
         deOutroPrograma,
         [&](Banca& b) { return b.chaves.assinar(deOutroPrograma); },
         {},
         "outro programa"},
        {"not the announced version",
         "0.3.0",
         bom,
         [&](Banca& b) { return b.chaves.assinar(bom); },
         {},
         "não é a versão anunciada"},
        {"a link inside",
         "0.2.0",
         comLink,
         [&](Banca& b) { return b.chaves.assinar(comLink); },
         {},
         "não consegui instalar"},
        {"truncated download", "0.2.0", bom, [&](Banca& b) { return b.chaves.assinar(bom); },
         Resposta{200, "", {}, bom.size() + 4096}, "não consegui baixar"},
        {"package missing", "0.2.0", bom, [&](Banca& b) { return b.chaves.assinar(bom); }, Resposta{404},
         "respondeu 404"},
    };
    for (const auto& caso : casos) {
        Banca b;
        const auto antes = zt::retrato(b.raiz);
        b.publicar(caso.anunciada, caso.servido, caso.assinatura(b), caso.doPacote);
        if (caso.doPacote.status == 404) b.servidor.servir("/pacotes/novo.tar.gz", caso.doPacote);
        b.criar();
        ASSERT_TRUE(b.procurar()) << caso.nome;
        const std::string motivo = b.atualizar();
        EXPECT_NE(motivo.find(caso.motivo), std::string::npos) << caso.nome << ": " << motivo;
        EXPECT_TRUE(b.relancados.empty()) << caso.nome;
        EXPECT_EQ(zt::retrato(b.raiz), antes) << caso.nome;
    }
}
