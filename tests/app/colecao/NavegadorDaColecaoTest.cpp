// The collection in the window: the table pressed by pixels, the search box,
// the mix toggle, the pill, import by chooser and by drop, and the strips.
#include "app/colecao/NavegadorDaColecao.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "Achar.h"
#include "JanelaDaColecao.h"
#include "MesaDaColecao.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/ArvoreDasListas.h"
#include "app/colecao/EdicaoNaLista.h"
#include "app/colecao/FaixaDeOnda.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/SobreposicaoDeSoltar.h"
#include "app/colecao/TrocaDeListas.h"
#include "app/paineis/PainelSpotify.h"

using zunda::app::DelegadoDaColecao;
using zunda::app::ModeloDaColecao;
using zunda::app::ModeloDasListas;
using zunda::testing::MesaDaColecao;

namespace {

using zunda::testing::achar;
using zunda::testing::Janela;

}  // namespace

TEST(NavegadorDaColecao, TheTableHasItsColumnsAndThePillCountsTheCollection) {
    MesaDaColecao m;
    auto naFila = m.registro("Nova", "Z");
    naFila.estado = zunda::library::kNaFila;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), naFila});
    Janela j(m);
    auto* lista = achar<QTableView>(j.janela, "lista");
    ASSERT_EQ(lista, j.nav->lista);
    QStringList cabecalho;
    for (int c = 0; c < lista->model()->columnCount(); ++c)
        cabecalho << lista->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(cabecalho, (QStringList{"#", "TÍTULO", "ARTISTA", "BPM", "TOM", "ENERGIA", "MIX", "TEMPO", "ANÁLISE",
                                      "CUES", "CARREGAR"}));
    EXPECT_EQ(achar<QLabel>(j.janela, "pBib")->text(), "3 músicas · 2 analisadas");
    // Rows are painted by a delegate: no widget per row.
    EXPECT_TRUE(lista->findChildren<QPushButton*>().isEmpty());
}

TEST(NavegadorDaColecao, ADoubleClickLoadsOntoTheDeckThatIsNotPlaying) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    Janela j(m);
    auto& c = m.booth.cabine;
    QTest::mouseDClick(j.viewport(), Qt::LeftButton, {}, j.celula(1, ModeloDaColecao::cTitulo));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.A.track() != nullptr; }));
    EXPECT_EQ(c.A.track()->name, "Dois");
    EXPECT_EQ(j.modelo().selecionada(), 1);
    EXPECT_EQ(c.B.track(), nullptr);

    // Deck 1 on air: the next one goes to deck 2.
    c.A.play();
    QTest::mouseDClick(j.viewport(), Qt::LeftButton, {}, j.celula(0, ModeloDaColecao::cArtista));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.B.track() != nullptr; }));
    EXPECT_EQ(c.B.track()->name, "Um");
    EXPECT_EQ(c.A.track()->name, "Dois");
    EXPECT_TRUE(c.A.playing());
    EXPECT_EQ(m.carregador().ultimoCarregado(), 2);
    // The deck badges: row 0 on deck 2, row 1 on deck 1.
    EXPECT_EQ(j.modelo().index(0, 1).data(ModeloDaColecao::papelDecks).toInt(), 2);
    EXPECT_EQ(j.modelo().index(1, 1).data(ModeloDaColecao::papelDecks).toInt(), 1);
}

TEST(NavegadorDaColecao, APlayingDeckRefusesALoadWithAFlashAndANoticeUnlessShiftOrTheSettingAllows) {
    MesaDaColecao m;
    m.abrir({m.registro("No ar", "X"), m.registro("Próxima", "Y"), m.registro("Outra", "Z")});
    Janela j(m);
    auto& c = m.booth.cabine;
    ASSERT_EQ(m.carregar(1, 0), "");
    c.A.play();
    auto* aviso = achar<QLabel>(j.janela, "avisoColecao");
    struct Caso {
        const char* nome;
        int linha;
        Qt::KeyboardModifiers mods;
        bool permitir;
        const char* fica;
    };
    for (const Caso& k :
         {Caso{"clique", 1, {}, false, "No ar"}, Caso{"Shift força", 1, Qt::ShiftModifier, false, "Próxima"},
          Caso{"ajuste permite", 2, {}, true, "Outra"}}) {
        SCOPED_TRACE(k.nome);
        m.carregador().permitirEmDeckTocando(k.permitir);
        c.A.play();
        const int antes = m.carregador().pendentes();
        QTest::mouseClick(j.viewport(), Qt::LeftButton, k.mods, j.botao(k.linha, DelegadoDaColecao::botao1));
        ASSERT_TRUE(MesaDaColecao::esperar([&] { return m.carregador().pendentes() == antes; }));
        EXPECT_EQ(c.A.track()->name, k.fica);
        const bool recusou = std::string(k.fica) == "No ar";
        EXPECT_EQ(c.A.playing(), recusou) << "a load that goes through stops the deck";
        EXPECT_EQ(j.nav->lista->linhaPiscando(), recusou ? k.linha : -1);
        if (recusou) {
            EXPECT_TRUE(aviso->isVisible());
            EXPECT_TRUE(aviso->text().startsWith("CDJ 1 está tocando: \"Próxima\" não foi carregada"))
                << aviso->text().toStdString();
        }
        // The flash ends by itself.
        EXPECT_TRUE(MesaDaColecao::esperar([&] { return j.nav->lista->linhaPiscando() == -1; }));
    }
}

TEST(NavegadorDaColecao, TheLoadButtonsLoadAndTheCrossAsksOnceTakesTheTrackOutAndCanBeUndone) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    Janela j(m);
    auto& c = m.booth.cabine;
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, j.botao(2, DelegadoDaColecao::botao2));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.B.track() != nullptr; }));
    EXPECT_EQ(c.B.track()->name, "Três");
    EXPECT_EQ(j.modelo().selecionada(), 2);

    // Every button is a target of at least 24 px, and "×" stays well away from "2".
    const QRect celula = j.nav->lista->visualRect(j.modelo().index(1, ModeloDaColecao::cCarregar));
    for (int b = 0; b < DelegadoDaColecao::kBotoes; ++b) {
        const QRect alvo = DelegadoDaColecao::alvoDaCarga(celula, static_cast<DelegadoDaColecao::Botao>(b));
        EXPECT_GE(alvo.width(), 24);
        EXPECT_GE(alvo.height(), 24);
    }
    EXPECT_GE(DelegadoDaColecao::botaoDaCarga(celula, DelegadoDaColecao::botaoTirar).left() -
                  DelegadoDaColecao::botaoDaCarga(celula, DelegadoDaColecao::botao2).right(),
              24);

    const QPoint cruz = j.botao(1, DelegadoDaColecao::botaoTirar);
    EXPECT_TRUE(j.nav->lista->dicaEm(cruz).startsWith("Tirar da coleção (o arquivo no computador fica"));
    const auto dois = m.faixa(1);
    // Said no: nothing happens.
    j.responder = false;
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, cruz);
    EXPECT_EQ(m.bib().faixas().size(), 3u);
    EXPECT_EQ(j.perguntas.size(), 1);
    j.responder = true;
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, cruz);
    ASSERT_EQ(m.bib().faixas().size(), 2u);
    EXPECT_EQ(m.bib().porChave(dois->chave), nullptr);
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->faixas.count(dois->chave), 1u) << "the stored row stays until the session ends";
    EXPECT_TRUE(std::filesystem::exists(dois->caminho));
    EXPECT_EQ(j.modelo().selecionada(), 0);
    EXPECT_EQ(achar<QLabel>(j.janela, "pBib")->text(), "2 músicas · 2 analisadas");
    EXPECT_TRUE(achar<QLabel>(j.janela, "avisoColecao")->text().contains("Ctrl+Z"));
    // The second removal of the session does not ask.
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, j.botao(0, DelegadoDaColecao::botaoTirar));
    EXPECT_EQ(j.perguntas.size(), 2);
    ASSERT_EQ(m.bib().faixas().size(), 1u);

    // Undone last first: both come back in their places, with their cues.
    ASSERT_TRUE(m.colecao->desfazer.desfazer());
    ASSERT_TRUE(m.colecao->desfazer.desfazer());
    EXPECT_FALSE(m.colecao->desfazer.desfazer());
    ASSERT_EQ(m.bib().faixas().size(), 3u);
    EXPECT_EQ(m.faixa(1), dois);
    EXPECT_EQ(m.faixa(1)->hotCues.size(), 1u);
    EXPECT_EQ(j.modelo().index(1, ModeloDaColecao::cTitulo).data().toString(), "Dois");
    // A plain click elsewhere selects.
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, j.celula(1, ModeloDaColecao::cBpm));
    EXPECT_EQ(j.modelo().selecionada(), 1);
    EXPECT_TRUE(j.modelo().index(1, 0).data(ModeloDaColecao::papelSelecionada).toBool());
}

TEST(NavegadorDaColecao, TypingInTheSearchBoxFiltersAndTheMixButtonSaysWhatItCompares) {
    MesaDaColecao m;
    m.abrir({m.registro("Strobe", "deadmau5"), m.registro("Levels", "Avicii")});
    Janela j(m);
    auto* busca = achar<QLineEdit>(j.janela, "busca");
    QTest::keyClicks(busca, "AVI");
    EXPECT_EQ(j.modelo().filtro(), "avi");
    ASSERT_EQ(j.modelo().rowCount(), 1);
    EXPECT_EQ(j.modelo().index(0, 1).data().toString(), "Levels");
    QTest::keyClicks(busca, "xyz");
    EXPECT_TRUE(j.modelo().vazia());
    EXPECT_EQ(j.nav->lista->columnSpan(0, 0), ModeloDaColecao::kColunas);
    busca->clear();
    EXPECT_EQ(j.nav->lista->columnSpan(0, 0), 1);

    auto* bMix = achar<QPushButton>(j.janela, "bMix");
    QTest::mouseClick(bMix, Qt::LeftButton);
    EXPECT_EQ(bMix->text(), "Combina com: ...");
    EXPECT_TRUE(bMix->isChecked());
    EXPECT_EQ(bMix->property("classe").toString(), "on");
    QTest::mouseClick(bMix, Qt::LeftButton);
    EXPECT_EQ(bMix->text(), "Combina com o que toca");
    EXPECT_FALSE(bMix->isChecked());
}

TEST(NavegadorDaColecao, FilesChosenOrDroppedAreImportedAndDroppedFoldersWalked) {
    MesaDaColecao m;
    m.abrir({});
    Janela j(m);
    EXPECT_TRUE(j.modelo().vazia());

    j.escolhidos = {m.musica("Escolhida - Um.wav"), m.dir.path() / "nota.txt"};
    QTest::mouseClick(achar<QPushButton>(j.janela, "bImportar"), Qt::LeftButton);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return m.bib().faixas().size() == 1; }));
    EXPECT_EQ(m.faixa(0)->titulo, "Um");

    // A folder with music two levels down, something else, and a loose file.
    const auto pasta = m.dir.path() / "Set de sexta";
    std::filesystem::create_directories(pasta / "A");
    std::filesystem::create_directories(pasta / "B" / "C");
    std::filesystem::rename(m.musica("Dois.wav"), pasta / "A" / "Dois.wav");
    std::filesystem::rename(m.musica("Três.WAV"), pasta / "B" / "C" / "Três.WAV");
    zunda::testing::gravar(pasta / "capa.jpg", {1, 2, 3});
    const auto solta = m.musica("Solta.wav");

    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(QString::fromStdString(pasta.string())),
                   QUrl::fromLocalFile(QString::fromStdString(solta.string()))});
    auto* sobre = achar<zunda::app::SobreposicaoDeSoltar>(j.janela, "soltando");
    QDragEnterEvent entrar(QPoint(300, 300), Qt::CopyAction, &dados, Qt::LeftButton, {});
    QApplication::sendEvent(&j.janela, &entrar);
    EXPECT_TRUE(entrar.isAccepted());
    EXPECT_TRUE(sobre->isVisible());
    EXPECT_EQ(sobre->geometry(), j.janela.rect());
    QDragLeaveEvent sair;
    QApplication::sendEvent(&j.janela, &sair);
    EXPECT_FALSE(sobre->isVisible());

    QApplication::sendEvent(&j.janela, &entrar);
    QDropEvent soltar(QPointF(300, 300), Qt::CopyAction, &dados, Qt::LeftButton, {});
    QApplication::sendEvent(&j.janela, &soltar);
    EXPECT_FALSE(sobre->isVisible());
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return m.bib().faixas().size() == 4; }));
    QStringList titulos;
    for (const auto& f : m.bib().faixas())
        titulos << QString::fromStdString(f->titulo);
    EXPECT_EQ(titulos, (QStringList{"Um", "Dois", "Três", "Solta"}));
    EXPECT_FALSE(m.colecao->importacao.importando());

    // Text dragged in is not a drop of music.
    QMimeData texto;
    texto.setText("só texto");
    QDragEnterEvent entrarTexto(QPoint(300, 300), Qt::CopyAction, &texto, Qt::LeftButton, {});
    QApplication::sendEvent(&j.janela, &entrarTexto);
    EXPECT_FALSE(sobre->isVisible());
}

TEST(NavegadorDaColecao, TheFrameLoopDrawsBothStripsFromTheDecksRecords) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X", 120, "8A"), m.registro("Dois", "Y", 126, "9B")});
    Janela j(m);
    ASSERT_EQ(m.carregar(1, 0), "");
    // The record's waveforms come from the store's thread a moment after the load.
    ASSERT_TRUE(MesaDaColecao::esperar([&] {
        j.laco.quadro();
        return j.nav->onda1->quadro().ondas != nullptr;
    }));
    const zunda::app::QuadroDaOnda q1 = j.nav->onda1->quadro();
    EXPECT_TRUE(q1.temRegistro);
    ASSERT_NE(q1.ondas, nullptr);
    EXPECT_EQ(q1.rotulo, "Um  120.00 BPM  8A");
    EXPECT_DOUBLE_EQ(q1.s, 0.5);  // paused at the first beat
    EXPECT_FALSE(j.nav->onda1->imagem().isNull());
    EXPECT_EQ(j.nav->onda1->imagem().width(), j.nav->onda1->width());
    // Deck 2 holds nothing yet.
    EXPECT_FALSE(j.nav->onda2->quadro().temRegistro);
    EXPECT_EQ(achar<QWidget>(j.janela, "onda1")->height(), 84);
}

TEST(NavegadorDaColecao, AFileThatIsGoneShowsItsNoticeAboveTheTable) {
    MesaDaColecao m;
    m.abrir({m.registro("Sumiu", "X")});
    Janela j(m);
    std::filesystem::remove(m.faixa(0)->caminho);
    QTest::mouseDClick(j.viewport(), Qt::LeftButton, {}, j.celula(0, ModeloDaColecao::cTitulo));
    auto* aviso = achar<QLabel>(j.janela, "avisoColecao");
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return aviso->isVisible(); }));
    EXPECT_TRUE(aviso->text().startsWith("CDJ 1: o arquivo de \"Sumiu\" não está mais em"))
        << aviso->text().toStdString();
    EXPECT_EQ(m.booth.cabine.A.track(), nullptr);
}

namespace {

std::vector<std::string> titulosNaTabela(ModeloDaColecao& m) {
    std::vector<std::string> r;
    for (int linha = 0; linha < m.rowCount(); ++linha)
        if (const auto f = m.faixaDaLinha(linha)) r.push_back(f->titulo);
    return r;
}

}  // namespace

TEST(NavegadorDaColecao, ThePlaylistTreeShowsAPlaylistInTheTableThatSearchesLikeTheCollection) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    const std::int64_t sexta = m.bib().criarLista("Sexta", m.bib().pastaDoCaminho("Gigs"));
    m.bib().adicionarALista(sexta, {m.faixa(2), m.faixa(0)});
    Janela j(m);
    QTreeView* arvore = j.nav->listas->arvore();
    ASSERT_EQ(arvore, achar<QTreeView>(j.janela, "arvoreDeListas"));
    auto& modelo = j.nav->listas->modelo();
    ASSERT_EQ(modelo.rowCount(), 2) << "Coleção and the folder";
    EXPECT_EQ(modelo.index(0, 0).data().toString(), "Coleção");
    const QModelIndex noSexta = modelo.indiceDe(sexta);
    EXPECT_EQ(noSexta.parent().data().toString(), "Gigs/");
    EXPECT_EQ(noSexta.data().toString(), "Sexta  (2)");

    // A click on the playlist shows it, in its order, numbered by its places.
    arvore->scrollTo(noSexta);
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualRect(noSexta).center());
    EXPECT_EQ(j.modelo().lista(), sexta);
    EXPECT_EQ(titulosNaTabela(j.modelo()), (std::vector<std::string>{"Três", "Um"}));
    EXPECT_EQ(j.modelo().index(1, ModeloDaColecao::cNumero).data().toInt(), 2);
    achar<QLineEdit>(j.janela, "busca")->setText(QStringLiteral("um"));
    EXPECT_EQ(titulosNaTabela(j.modelo()), std::vector<std::string>{"Um"});
    EXPECT_EQ(j.modelo().lugarDaLinha(0), 1) << "the place in the playlist, not in the rows";
    achar<QLineEdit>(j.janela, "busca")->clear();

    // A track leaving the collection leaves the playlist shown.
    m.bib().remover(m.faixa(2));
    EXPECT_EQ(titulosNaTabela(j.modelo()), std::vector<std::string>{"Um"});
    arvore->scrollTo(modelo.index(0, 0));
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualRect(modelo.index(0, 0)).center());
    EXPECT_EQ(j.modelo().lista(), 0);
    EXPECT_EQ(j.modelo().rowCount(), 2);
}

TEST(NavegadorDaColecao, TracksDropOntoAPlaylistAndReorderInIt) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    const std::int64_t id = m.bib().criarLista("Sexta");
    Janela j(m);
    auto& arvore = j.nav->listas->modelo();
    const QModelIndex no = arvore.indiceDe(id);
    std::unique_ptr<QMimeData> mime(ModeloDasListas::mimeDasFaixas({m.faixa(0), m.faixa(1), m.faixa(2)}));
    ASSERT_TRUE(arvore.canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, no));
    EXPECT_FALSE(arvore.canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, arvore.index(0, 0)))
        << "tracks go onto a playlist, not onto the collection";
    ASSERT_TRUE(arvore.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, no));
    EXPECT_EQ(j.nav->listas->aviso()->text(), "3 música(s) em «Sexta».");
    arvore.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, arvore.indiceDe(id));
    EXPECT_EQ(m.bib().faixasDaLista(id).size(), 3u) << "dropped again: each once";

    // Reordering: "Três" dragged onto the first row of the playlist shown.
    j.nav->listas->mostrar(id);
    std::unique_ptr<QMimeData> tres(ModeloDasListas::mimeDasFaixas({m.faixa(2)}));
    const QPoint primeira = j.celula(0, ModeloDaColecao::cTitulo);
    QDragEnterEvent entra(primeira, Qt::MoveAction, tres.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(j.viewport(), &entra);
    EXPECT_TRUE(entra.isAccepted());
    QDropEvent solta(primeira, Qt::MoveAction, tres.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(j.viewport(), &solta);
    EXPECT_EQ(titulosNaTabela(j.modelo()), (std::vector<std::string>{"Três", "Um", "Dois"}));
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->listas.at(id).faixas.front(), m.faixa(2)->chave) << "stored in the new order";
}

TEST(NavegadorDaColecao, PlaylistsAndFoldersAreMadeRenamedAndDeletedOnlyAfterAsking) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X")});
    Janela j(m);
    zunda::app::ArvoreDasListas& listas = *j.nav->listas;
    QTest::mouseClick(achar<QPushButton>(j.janela, "bNovaPasta"), Qt::LeftButton);
    const std::int64_t pasta = m.bib().listas().porCaminho("Nova pasta")->id;
    listas.arvore()->setCurrentIndex(listas.modelo().indiceDe(pasta));
    QTest::mouseClick(achar<QPushButton>(j.janela, "bNovaPlaylist"), Qt::LeftButton);
    const auto* nova = m.bib().listas().porCaminho("Nova pasta/Nova playlist");
    std::string todas;
    for (const auto* l : m.bib().listas().emOrdem())
        todas += m.bib().listas().caminho(l->id) + "; ";
    ASSERT_NE(nova, nullptr) << "made in the selected folder: " << todas;
    EXPECT_EQ(j.modelo().lista(), nova->id) << "and shown, ready for tracks";
    const std::int64_t id = nova->id;
    m.bib().adicionarALista(id, {m.faixa(0)});

    // A rename is an edit of the row; a refused one says why.
    EXPECT_TRUE(listas.modelo().setData(listas.modelo().indiceDe(id), QStringLiteral("Sábado"), Qt::EditRole));
    EXPECT_EQ(m.bib().listas().caminho(id), "Nova pasta/Sábado");
    listas.novaLista(id, false);
    EXPECT_FALSE(listas.modelo().setData(listas.modelo().indiceDe(id), QStringLiteral("Nova playlist"), Qt::EditRole));
    EXPECT_EQ(listas.aviso()->text(), "já há «Nova playlist» nesta pasta");

    // Deleting asks; "no" keeps everything, "yes" takes the folder and what it holds, never a track.
    j.responder = false;
    listas.apagar(pasta);
    ASSERT_EQ(j.perguntas.size(), 1);
    EXPECT_TRUE(j.perguntas[0].contains("Nova pasta"));
    EXPECT_EQ(m.bib().listas().tamanho(), 3u);
    j.responder = true;
    listas.apagar(pasta);
    EXPECT_TRUE(m.bib().listas().vazia());
    m.bib().esperarOBanco();
    EXPECT_TRUE(m.banco->listas.empty());
    EXPECT_EQ(m.bib().faixas().size(), 1u);
    EXPECT_EQ(j.modelo().lista(), 0) << "the table went back to the collection";
}

namespace {
QStringList avisosDoQt;
void guardarAviso(QtMsgType, const QMessageLogContext&, const QString& msg) {
    avisosDoQt << msg;
}
}  // namespace

TEST(NavegadorDaColecao, ANewPlaylistOrFolderNamedInItsEditorKeepsTheNameWithoutTheViewComplaining) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X")});
    Janela j(m);
    zunda::app::ArvoreDasListas& listas = *j.nav->listas;
    const struct {
        const char* botao;
        const char* nome;
        const char* mostra;
    } casos[] = {{"bNovaPlaylist", "Sexta", "Sexta  (0)"}, {"bNovaPasta", "Festas", "Festas/"}};
    for (const auto& c : casos) {
        avisosDoQt.clear();
        const QtMessageHandler antes = qInstallMessageHandler(guardarAviso);
        QTest::mouseClick(achar<QPushButton>(j.janela, c.botao), Qt::LeftButton);
        QLineEdit* editor = nullptr;  // the one open now, not one closed before and not yet deleted
        for (auto* e : listas.arvore()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr) << c.botao << ": the new row opens its name for editing";
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.nome));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        qInstallMessageHandler(antes);
        const auto* nova = m.bib().listas().porCaminho(c.nome);
        ASSERT_NE(nova, nullptr) << c.nome;
        const QModelIndex i = listas.modelo().indiceDe(nova->id);
        EXPECT_EQ(listas.modelo().data(i, Qt::DisplayRole).toString(), c.mostra);
        EXPECT_TRUE(avisosDoQt.filter(QStringLiteral("closeEditor")).isEmpty()) << avisosDoQt.join('\n').toStdString();
        EXPECT_EQ(listas.arvore()->currentIndex(), i) << c.nome << " is still the chosen row";
        listas.arvore()->setCurrentIndex(listas.modelo().indiceDe(0));  // the next one at the top
    }
}

TEST(NavegadorDaColecao, ColourRatingAndCommentAreSetFromTheListAndStored) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")});
    Janela j(m);
    zunda::app::EdicaoNaLista& edicao = *j.nav->edicao;
    edicao.definirCor(m.faixa(1), 6);
    edicao.definirNota(m.faixa(1), 9);
    edicao.definirComentario(m.faixa(1), QStringLiteral("  pico às 2h "));
    m.bib().esperarOBanco();
    const auto& guardada = m.banco->faixas.at(m.faixa(1)->chave);
    EXPECT_EQ(guardada.cor, 6);
    EXPECT_EQ(guardada.nota, 5) << "at most five stars";
    EXPECT_EQ(guardada.comentario, "pico às 2h");
    const QModelIndex dois = j.modelo().index(1, ModeloDaColecao::cTitulo);
    EXPECT_EQ(dois.data(ModeloDaColecao::papelCor).value<QColor>(), QColor(0x25, 0xFD, 0xE9));
    EXPECT_EQ(dois.data(ModeloDaColecao::papelNota).toInt(), 5);
    EXPECT_TRUE(dois.data(Qt::ToolTipRole).toString().startsWith("pico às 2h"));
    EXPECT_FALSE(j.modelo().index(0, 0).data(ModeloDaColecao::papelCor).isValid());
}

TEST(NavegadorDaColecao, ASpotifyMatchIsKeptAsOnePlaylistSavedAgainOrNot) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")});
    EXPECT_EQ(zunda::app::guardarComoPlaylist(m.bib(), {"Festa", {m.faixa(1)}}),
              "Guardei 1 música(s) em «Spotify/Festa» (0 já estavam lá).");
    EXPECT_EQ(zunda::app::guardarComoPlaylist(m.bib(), {"Festa", {m.faixa(1), m.faixa(0)}}),
              "Guardei 1 música(s) em «Spotify/Festa» (1 já estavam lá).");
    EXPECT_EQ(m.bib().listas().tamanho(), 2u);
    const auto* festa = m.bib().listas().porCaminho("Spotify/Festa");
    ASSERT_NE(festa, nullptr);
    EXPECT_EQ(m.bib().faixasDaLista(festa->id).front(), m.faixa(1));
}

TEST(NavegadorDaColecao, APlaylistGoesOutAsM3u8AndTheLibraryAsXmlWithoutHoldingTheWindow) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")});
    const std::int64_t id = m.bib().criarLista("Sexta");
    m.bib().adicionarALista(id, {m.faixa(1), m.faixa(0)});
    Janela j(m);
    zunda::app::ArvoreDasListas& listas = *j.nav->listas;
    zunda::app::TrocaDeListas& troca = m.colecao->troca;
    const auto pronta = [&] { return troca.emAndamento == 0 && !troca.aviso.ends_with("…"); };

    const std::filesystem::path m3u = m.dir.path() / "sexta.m3u8";
    troca.exportarM3u8(id, m3u);
    ASSERT_TRUE(MesaDaColecao::esperar(pronta));
    EXPECT_EQ(listas.aviso()->text().toStdString(), "Gravei «Sexta» em " + m3u.string() + ".");
    troca.importarM3u8(m3u, m.bib().pastaDoCaminho("Importadas"));
    ASSERT_TRUE(MesaDaColecao::esperar(pronta));
    const auto* volta = m.bib().listas().porCaminho("Importadas/sexta");
    ASSERT_NE(volta, nullptr) << troca.aviso;
    EXPECT_EQ(m.bib().faixasDaLista(volta->id), m.bib().faixasDaLista(id));

    // The library out and in again: nothing new, the tree as it was.
    const std::filesystem::path xml = m.dir.path() / "colecao.xml";
    troca.exportarXml(xml);
    // The file holds the collection as it was when asked, whatever changes while the worker writes.
    const std::string titulo = m.faixa(0)->titulo;
    m.faixa(0)->titulo = "Mudou depois";
    ASSERT_TRUE(MesaDaColecao::esperar(pronta));
    EXPECT_EQ(troca.aviso, "Gravei 2 músicas e as playlists em " + xml.string() + ".");
    {
        const std::vector<std::uint8_t> bytes = zunda::testing::lerBytes(xml);
        const std::string texto(bytes.begin(), bytes.end());
        EXPECT_NE(texto.find("Name=\"" + titulo + "\""), std::string::npos);
        EXPECT_EQ(texto.find("Mudou depois"), std::string::npos);
    }
    m.faixa(0)->titulo = titulo;
    const std::size_t nos = m.bib().listas().tamanho();
    troca.importarXml(xml);
    ASSERT_TRUE(
        MesaDaColecao::esperar([&] { return pronta() && troca.aviso.find("músicas novas") != std::string::npos; }));
    EXPECT_TRUE(troca.aviso.starts_with("0 músicas novas, 2 atualizadas, 0 sem arquivo")) << troca.aviso;
    EXPECT_EQ(m.bib().listas().tamanho(), nos);
    EXPECT_EQ(m.bib().faixas().size(), 2u);

    // A playlist file dropped on the window comes in as a playlist, not as music.
    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(QString::fromStdString(m3u.string()))});
    QDragEnterEvent entrar(QPoint(300, 300), Qt::CopyAction, &dados, Qt::LeftButton, {});
    QApplication::sendEvent(&j.janela, &entrar);
    QDropEvent soltar(QPointF(300, 300), Qt::CopyAction, &dados, Qt::LeftButton, {});
    QApplication::sendEvent(&j.janela, &soltar);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return pronta() && m.bib().listas().porCaminho("sexta"); }));
    EXPECT_EQ(m.bib().faixasDaLista(m.bib().listas().porCaminho("sexta")->id).size(), 2u);
    EXPECT_EQ(m.bib().faixas().size(), 2u);

    // A file that is no collection says so.
    troca.importarXml(m3u);
    ASSERT_TRUE(MesaDaColecao::esperar(pronta));
    EXPECT_NE(troca.aviso.find("sexta.m3u8: o XML está quebrado"), std::string::npos) << troca.aviso;
}

// The list's menu analyses the whole collection again on the workers: the
// notice line counts the tracks, then says how many grids moved; the DJ's cues
// stay where they were. (The analysis here reads "Um" at another tempo and
// "Dois" exactly as it was recorded.)
TEST(NavegadorDaColecao, TheMenuAnalysesTheCollectionAgainAndTellsHowManyGridsMoved) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")}, nullptr, [](const std::filesystem::path& p) {
        zunda::library::AnaliseDoArquivo a;
        a.duracao = 4;
        a.formato = {"wav", "pcm", 44100, 16};
        a.resposta.bpm = p.filename().string().find("Um") != std::string::npos ? 124 : 120;
        a.resposta.primeiroMs = a.resposta.compassoMs = 500;
        a.resposta.energia = 6;
        return a;
    });
    Janela j(m);
    m.faixa(0)->hotCues = {{3, 1234, "Meu"}};
    m.faixa(0)->cuesAuto = false;
    QMenu* menu = nullptr;
    // The menu is modal: pick its action once it is up.
    QTimer::singleShot(0, [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList textos;
        for (QAction* a : menu->actions())
            textos << a->text();
        EXPECT_EQ(textos,
                  (QStringList{"Cor", "Nota", "Comentário…", "Adicionar à playlist", "", "Informações da faixa",
                               "Grade", "", "Analisar esta música de novo", "Analisar a coleção toda de novo"}));
        menu->actions().back()->trigger();
        menu->close();
    });
    Q_EMIT j.nav->lista->customContextMenuRequested(j.celula(0, ModeloDaColecao::cTitulo));
    ASSERT_NE(menu, nullptr);
    auto* aviso = achar<QLabel>(j.janela, "avisoColecao");
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->reanalise.reanalisando(); }));
    EXPECT_EQ(aviso->text(), "2 músicas reanalisadas: 1 grade mudou (os cues ficaram onde estavam).");
    EXPECT_DOUBLE_EQ(m.faixa(0)->bpm, 124);
    ASSERT_EQ(m.faixa(0)->hotCues.size(), 1u);
    EXPECT_EQ(m.faixa(0)->hotCues[0].ms, 1234);
}
