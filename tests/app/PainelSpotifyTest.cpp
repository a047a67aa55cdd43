// The Spotify panel with a simulated playlist and a scripted Web API: what it
// shows, its links, the shopping list's bytes and the hand-over to the drive.
#include "app/paineis/PainelSpotify.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <deque>

#include "Achar.h"
#include "TempDir.h"
#include "app/JanelaPrincipal.h"
#include "platform/ClienteHttp.h"
#include "platform/Clock.h"
#include "platform/CofreDeSegredos.h"
#include "platform/Cripto.h"
#include "platform/EscutaDeVolta.h"
#include "platform/KeyValueStore.h"
#include "spotify/Cruzar.h"

namespace zp = zunda::platform;
namespace sp = zunda::spotify;
using zunda::app::PainelSpotify;
using zunda::app::PlaylistParaOPendrive;
using zunda::library::Faixa;

namespace {

// The Web API as the test scripts it: requests wait until answered.
class HttpFalso final : public zp::ClienteHttp {
public:
    void enviar(zp::PedidoHttp p, AoResponder a) override { pendentes.push_back({std::move(p), std::move(a)}); }
    std::string responder(int status, const std::string& corpo) {
        auto [pedido, aoResponder] = std::move(pendentes.front());
        pendentes.pop_front();
        aoResponder(zp::RespostaHttp{status, {}, corpo, {}});
        return pedido.url;
    }
    std::deque<std::pair<zp::PedidoHttp, AoResponder>> pendentes;
};

class CriptoFalsa final : public zp::Cripto {
public:
    bool aleatorios(std::span<std::uint8_t> d) override {
        for (auto& b : d)
            b = 7;
        return true;
    }
    std::array<std::uint8_t, 32> sha256(std::string_view) override { return {}; }
    std::array<std::uint8_t, 64> blake2b512(std::string_view) override { return {}; }
    bool verificarEd25519(std::span<const std::uint8_t, 32>, std::span<const std::uint8_t, 64>,
                          std::string_view) override {
        return false;
    }
};

class EscutaFalsa final : public zp::EscutaDeVolta {
public:
    std::string abrir(int, std::string, std::string, AoReceber a) override {
        aoReceber = std::move(a);
        return {};
    }
    void fechar() override {}
    AoReceber aoReceber;
};

std::shared_ptr<Faixa> faixa(std::string titulo, std::string artista) {
    auto f = std::make_shared<Faixa>();
    f->titulo = std::move(titulo);
    f->artista = std::move(artista);
    f->chave = f->titulo + "|1|1";
    f->estado = zunda::library::kPronta;
    return f;
}

sp::FaixaDoSpotify musica(std::string titulo, std::vector<std::string> artistas, std::string link = "") {
    return {std::move(titulo), std::move(artistas), 0, std::move(link)};
}

using zunda::testing::achar;

// Clicks the link whose address is `href` where the text browser draws it.
bool clicarLink(QTextBrowser* b, const QString& href) {
    for (QTextBlock bloco = b->document()->begin(); bloco.isValid(); bloco = bloco.next()) {
        for (auto it = bloco.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().anchorHref() != href) continue;
            QTextCursor c(b->document());
            c.setPosition(frag.position() + 1);
            b->ensureCursorVisible();
            b->setTextCursor(c);
            b->ensureCursorVisible();
            const QPoint ponto = b->cursorRect(c).center() - QPoint(2, 0);
            QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, ponto);
            return true;
        }
    }
    return false;
}

struct Mesa {
    Mesa() {
        ligacoes.colecao = [this] { return colecao; };
        ligacoes.abrirLink = [this](const QString& url) { abertos << url; };
        ligacoes.escolherOndeSalvar = [this](const QString& sugestao) {
            sugestoes << sugestao;
            return destino;
        };
        ligacoes.levarAoPendrive = [this](const PlaylistParaOPendrive& p) { levados.push_back(p); };
    }
    void conectar() {
        cofre.valores[sp::kChave] = R"({"token":"t","refresh":"r","expira":1e300})";
        cliente.carregar(nullptr);
    }

    HttpFalso http;
    zp::CofreNaMemoria cofre;
    zp::MemoryKeyValueStore kv;
    zp::ManualClock clock;
    CriptoFalsa cripto;
    EscutaFalsa escuta;
    sp::Spotify cliente{{http, cofre, kv, clock, cripto, escuta,
                         [this](const std::string& url) {
                             navegador.push_back(url);
                             return true;
                         },
                         nullptr},
                        sp::Configuracao{}};
    std::vector<std::string> navegador;
    std::vector<std::shared_ptr<Faixa>> colecao = {faixa("Strobe", "deadmau5"), faixa("Avicii - Levels", "")};
    QStringList abertos, sugestoes;
    QString destino;
    std::vector<PlaylistParaOPendrive> levados;
    PainelSpotify::Ligacoes ligacoes;
};

// The panel in the window, shown at its usual size; the window's own drive hand-over.
PainelSpotify* naJanela(Mesa& m, zunda::app::JanelaPrincipal& j) {
    j.resize(1500, 960);
    j.show();
    PainelSpotify::Ligacoes l = m.ligacoes;
    l.levarAoPendrive = nullptr;
    return j.instalarSpotify(m.cliente, l);
}

}  // namespace

TEST(PainelSpotify, ElementsAndTextsFollowTheSignInState) {
    Mesa m;
    PainelSpotify p(m.cliente, m.ligacoes);
    p.resize(420, 800);
    p.show();
    const QString texto = [&] {
        QStringList t;
        for (auto* l : p.findChildren<QLabel*>())
            t << l->text();
        return t.join('\n');
    }();
    EXPECT_TRUE(texto.contains("Tocar música do Spotify dentro do Zunda DJ não é permitido pelo Spotify"));
    EXPECT_TRUE(texto.contains("App do Spotify"));
    EXPECT_TRUE(texto.contains("Premium")) << "development-mode apps need Premium";
    EXPECT_TRUE(texto.contains("cinco usuários"));
    EXPECT_TRUE(texto.contains("Endereço de volta para cadastrar no app: "));
    EXPECT_TRUE(texto.contains("Suas playlists"));
    EXPECT_TRUE(achar<QLineEdit>(p, "spId")->placeholderText().contains("Client ID"));
    EXPECT_TRUE(achar<QLineEdit>(p, "spId")->placeholderText().contains("developer.spotify.com"));
    EXPECT_EQ(achar<QLabel>(p, "spVolta")->text(), "http://127.0.0.1:47823/callback");
    auto* entrar = achar<QPushButton>(p, "spEntrar");
    EXPECT_EQ(entrar->text(), "Entrar no Spotify");
    EXPECT_TRUE(entrar->isEnabled());
    EXPECT_TRUE(entrar->property("classe").toString().contains("forte"));
    EXPECT_FALSE(achar<QPushButton>(p, "spSair")->isVisible());
    EXPECT_FALSE(achar<QWidget>(p, "spResultado")->isVisible());

    // Without a Client ID the sign-in says so in the notice.
    QTest::mouseClick(entrar, Qt::LeftButton);
    EXPECT_EQ(achar<QLabel>(p, "spAviso")->text(), "Falta o Client ID do app do Spotify.");

    // Typing one stores it (trimmed) for the next start.
    auto* id = achar<QLineEdit>(p, "spId");
    id->setFocus();
    QTest::keyClicks(id, "  abc123  ");
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_EQ(m.cliente.clientId(), "abc123");

    m.conectar();
    p.pintarSpotify();
    EXPECT_EQ(entrar->text(), "Conectado · trocar de conta");
    EXPECT_TRUE(achar<QPushButton>(p, "spSair")->isVisible());
    QTest::mouseClick(achar<QPushButton>(p, "spSair"), Qt::LeftButton);
    EXPECT_FALSE(m.cliente.conectado());
    EXPECT_EQ(achar<QLabel>(p, "spAviso")->text(), "Desconectado.");
    EXPECT_EQ(entrar->text(), "Entrar no Spotify");
}

TEST(PainelSpotify, SimulatedPlaylistShowsHaveAndMissingWithStoreLinks) {
    Mesa m;
    PainelSpotify p(m.cliente, m.ligacoes);
    p.resize(420, 800);
    p.show();
    const std::vector<sp::FaixaDoSpotify> playlist = {
        musica("Strobe (Original Mix)", {"deadmau5"}),
        musica("Diz <oi>", {"B", "C"}, "https://open.spotify.com/track/9"), musica("Levels", {"Avicii"}),
        musica("Levels", {"Avicii"})};
    p.mostrarPlaylist("Festa de Sábado", playlist);

    ASSERT_TRUE(achar<QWidget>(p, "spResultado")->isVisible());
    auto* faixas = achar<QTextBrowser>(p, "spFaixas");
    const QStringList linhas = faixas->toPlainText().split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], "tenho deadmau5 · Strobe (Original Mix) = Strobe");
    EXPECT_EQ(linhas[1], "falta B, C · Diz <oi> Beatport Bandcamp");
    EXPECT_EQ(linhas[2], "tenho Avicii · Levels = Avicii - Levels");
    EXPECT_EQ(linhas[3], "tenho Avicii · Levels = Avicii - Levels");
    const QString resumo = p.findChild<QWidget*>("spResultado")->findChildren<QLabel*>().first()->text();
    EXPECT_TRUE(resumo.contains("<b>Festa de Sábado</b>: você tem <b")) << resumo.toStdString();
    EXPECT_TRUE(resumo.contains(">3</b> de 4.")) << resumo.toStdString();
    EXPECT_TRUE(achar<QPushButton>(p, "spPendrive")->isVisible());
    EXPECT_EQ(achar<QPushButton>(p, "spPendrive")->text(), "Levar estas para o pendrive");
    EXPECT_TRUE(achar<QPushButton>(p, "spCompras")->isVisible());
    EXPECT_EQ(achar<QPushButton>(p, "spCompras")->text(), "Baixar lista do que falta");

    // The store links open in the default browser.
    const auto onde = sp::ondeComprar(playlist[1]);
    ASSERT_TRUE(clicarLink(faixas, QString::fromStdString(onde.bandcamp)));
    ASSERT_TRUE(clicarLink(faixas, QString::fromStdString(onde.beatport)));
    EXPECT_EQ(m.abertos, (QStringList{QString::fromStdString(onde.bandcamp), QString::fromStdString(onde.beatport)}));

    // Everything in the collection: no shopping list; nothing at all: no pendrive button.
    p.mostrarPlaylist("Só tenho", {playlist[0]});
    EXPECT_FALSE(achar<QPushButton>(p, "spCompras")->isVisible());
    p.mostrarPlaylist("Só falta", {playlist[1]});
    EXPECT_FALSE(achar<QPushButton>(p, "spPendrive")->isVisible());
    p.mostrarPlaylist("Vazia", {});
    EXPECT_FALSE(achar<QWidget>(p, "spResultado")->isVisible());
}

TEST(PainelSpotify, ShoppingListIsSavedWithItsExactBytes) {
    zunda::testing::TempDir dir;
    Mesa m;
    m.destino = QString::fromStdString((dir.path() / "lista.csv").string());
    PainelSpotify p(m.cliente, m.ligacoes);
    p.show();
    p.mostrarPlaylist("Festa de Sábado!", {musica("Strobe", {"deadmau5"}),
                                           musica("Diz \"oi\"", {"B", "C"}, "https://open.spotify.com/track/9")});
    QTest::mouseClick(achar<QPushButton>(p, "spCompras"), Qt::LeftButton);
    EXPECT_EQ(m.sugestoes, QStringList{"faltam-Festa_de_S_bado_.csv"});
    QFile f(m.destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "\xEF\xBB\xBF"
              "artista;titulo;spotify;beatport\n"
              "\"B, C\";\"Diz \"\"oi\"\"\";\"https://open.spotify.com/track/9\";"
              "\"https://www.beatport.com/search?q=B%20Diz%20%22oi%22\"");
    EXPECT_TRUE(achar<QLabel>(p, "spAviso")->text().contains("lista.csv"));

    // A cancelled dialog writes nothing; a folder that cannot take the file says why.
    m.destino.clear();
    QTest::mouseClick(achar<QPushButton>(p, "spCompras"), Qt::LeftButton);
    m.destino = QString::fromStdString((dir.path() / "nao-existe" / "x.csv").string());
    QTest::mouseClick(achar<QPushButton>(p, "spCompras"), Qt::LeftButton);
    EXPECT_TRUE(achar<QLabel>(p, "spAviso")->text().startsWith("Não gravei "));
}

TEST(PainelSpotify, PendriveButtonHandsEachMatchedTrackOnceAndTheWindowOpensTheDrivePanel) {
    Mesa m;
    PainelSpotify p(m.cliente, m.ligacoes);
    p.show();
    p.mostrarPlaylist("Sexta", {musica("Levels", {"Avicii"}), musica("Nada", {"X"}), musica("Strobe", {"deadmau5"}),
                                musica("Levels", {"Avicii"})});
    QTest::mouseClick(achar<QPushButton>(p, "spPendrive"), Qt::LeftButton);
    ASSERT_EQ(m.levados.size(), 1u);
    EXPECT_EQ(m.levados[0].nome, "Sexta");
    EXPECT_EQ(m.levados[0].faixas, (std::vector<std::shared_ptr<Faixa>>{m.colecao[1], m.colecao[0]}));

    // In the window: the selection becomes the playlist and the drive panel opens alone.
    zunda::app::JanelaPrincipal j(false);
    PainelSpotify* painel = naJanela(m, j);
    QTest::mouseClick(j.findChild<QPushButton*>("bSpotify"), Qt::LeftButton);
    ASSERT_TRUE(j.findChild<QFrame*>("painelSpotify")->isVisible());
    painel->mostrarPlaylist("Sexta", {musica("Levels", {"Avicii"}), musica("Levels", {"Avicii"})});
    int mudancas = 0;
    QObject::connect(&j, &zunda::app::JanelaPrincipal::selecaoDeExportacaoMudou, [&] { ++mudancas; });
    QTest::mouseClick(achar<QPushButton>(j, "spPendrive"), Qt::LeftButton);
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(j.selecaoDeExportacao().playlist, "Sexta");
    EXPECT_EQ(j.selecaoDeExportacao().chaves, std::vector<std::string>{"Avicii - Levels|1|1"});
    EXPECT_TRUE(j.findChild<QFrame*>("painelPendrive")->isVisible());
    EXPECT_FALSE(j.findChild<QFrame*>("painelSpotify")->isVisible());
}

TEST(PainelSpotify, OpeningReadsThePlaylistsAndAChoiceIsMatchedOrExplained) {
    Mesa m;
    m.conectar();
    PainelSpotify p(m.cliente, m.ligacoes);
    p.resize(420, 800);
    p.show();
    auto* aviso = achar<QLabel>(p, "spAviso");

    p.aoAbrir();
    EXPECT_EQ(aviso->text(), "Lendo suas playlists...");
    ASSERT_EQ(m.http.pendentes.size(), 1u);
    EXPECT_EQ(m.http.responder(200, R"({"items":[{"id":"p1","name":"Techno","items":{"total":2}},
                                                   {"id":"p2","name":"De um amigo","items":{"total":30}}],"next":null})"),
              "https://api.spotify.com/v1/me/playlists?limit=50");
    EXPECT_EQ(aviso->text(), "3 playlists. Escolha uma.");
    auto* lista = achar<QListWidget>(p, "spPlaylists");
    ASSERT_EQ(lista->count(), 3);
    EXPECT_EQ(lista->item(0)->text(), "Músicas curtidas");
    p.aoAbrir();  // the list is there: no second reading
    EXPECT_TRUE(m.http.pendentes.empty());

    auto clicar = [&](int linha) {
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(linha)).center());
    };
    clicar(1);
    EXPECT_EQ(aviso->text(), "Lendo \"Techno\"...");
    // A second choice before the first answer: only the latest one is shown.
    clicar(2);
    m.http.responder(200, R"({"items":[{"item":{"name":"Strobe","artists":[{"name":"deadmau5"}]}}]})");
    EXPECT_EQ(p.nomePlaylist(), "");
    m.http.responder(403, R"({"error":{"status":403}})");
    EXPECT_EQ(aviso->text(), sp::textos::kPlaylistDeOutraPessoa);

    clicar(1);
    EXPECT_EQ(m.http.responder(200, R"({"items":[{"item":{"name":"Strobe","artists":[{"name":"deadmau5"}]}},
                                                  {"item":{"name":"Nova","artists":[{"name":"Y"}]}}]})"),
              "https://api.spotify.com/v1/playlists/p1/items?limit=50");
    EXPECT_EQ(aviso->text(), "");
    EXPECT_EQ(p.nomePlaylist(), "Techno");
    ASSERT_EQ(p.cruzado().size(), 2u);
    EXPECT_EQ(p.cruzado()[0].tenho, m.colecao[0]);

    clicar(0);
    m.http.responder(500, "{}");
    EXPECT_EQ(aviso->text(), "Spotify 500 em /me/tracks?limit=50");
}

TEST(PainelSpotify, TheHeaderButtonReadsThePlaylistsOnlyWhileTheListIsEmpty) {
    Mesa m;
    m.conectar();
    zunda::app::JanelaPrincipal j(false);
    naJanela(m, j);
    auto* botao = j.findChild<QPushButton*>("bSpotify");
    QTest::mouseClick(botao, Qt::LeftButton);
    ASSERT_EQ(m.http.pendentes.size(), 1u) << "opened with an empty list: read";
    m.http.responder(200, R"({"items":[{"id":"p1","name":"Techno","items":{"total":2}}],"next":null})");
    QTest::mouseClick(botao, Qt::LeftButton);  // closed
    QTest::mouseClick(achar<QPushButton>(j, "bControladora"), Qt::LeftButton);
    QTest::mouseClick(botao, Qt::LeftButton);  // open again, the list is there
    EXPECT_TRUE(j.findChild<QFrame*>("painelSpotify")->isVisible());
    EXPECT_TRUE(m.http.pendentes.empty());
}

TEST(PainelSpotify, ASignInEndingWhileThePanelIsClosedOpensItAndReadsThePlaylists) {
    Mesa m;
    zunda::app::JanelaPrincipal j(false);
    naJanela(m, j);
    auto* botao = j.findChild<QPushButton*>("bSpotify");
    QTest::mouseClick(botao, Qt::LeftButton);
    auto* id = achar<QLineEdit>(j, "spId");
    id->setText("meu-app");
    QTest::mouseClick(achar<QPushButton>(j, "spEntrar"), Qt::LeftButton);
    ASSERT_EQ(m.navegador.size(), 1u);
    EXPECT_EQ(achar<QLabel>(j, "spAviso")->text(),
              "Termine o login no navegador que abriu; o Zunda DJ espera até 5 minutos.");
    QTest::mouseClick(botao, Qt::LeftButton);  // closed while the browser is out
    ASSERT_FALSE(j.findChild<QFrame*>("painelSpotify")->isVisible());

    const std::string& url = m.navegador[0];
    const std::string estado = url.substr(url.find("&state=") + 7);
    m.escuta.aoReceber("/callback?code=c1&state=" + estado);
    ASSERT_EQ(m.http.pendentes.size(), 1u);
    m.http.responder(200, R"({"access_token":"a","refresh_token":"r","expires_in":3600})");
    EXPECT_TRUE(j.findChild<QFrame*>("painelSpotify")->isVisible());
    EXPECT_EQ(achar<QPushButton>(j, "spEntrar")->text(), "Conectado · trocar de conta");
    ASSERT_EQ(m.http.pendentes.size(), 1u);
    EXPECT_EQ(m.http.responder(200, R"({"items":[],"next":null})"), "https://api.spotify.com/v1/me/playlists?limit=50");
    EXPECT_EQ(achar<QLabel>(j, "spAviso")->text(), "1 playlist. Escolha-a.");
}
