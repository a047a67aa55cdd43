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
#include <QUrl>

#include "Achar.h"
#include "JanelaDaColecao.h"
#include "MesaDaColecao.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/FaixaDeOnda.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/SobreposicaoDeSoltar.h"

using zunda::app::DelegadoDaColecao;
using zunda::app::ModeloDaColecao;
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

TEST(NavegadorDaColecao, ADoubleClickLoadsOntoDeckOneAndWithShiftOntoDeckTwo) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")});
    Janela j(m);
    auto& c = m.booth.cabine;
    QTest::mouseDClick(j.viewport(), Qt::LeftButton, {}, j.celula(1, ModeloDaColecao::cTitulo));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.A.track != nullptr; }));
    EXPECT_EQ(c.A.track->name, "Dois");
    EXPECT_EQ(j.modelo().selecionada(), 1);
    EXPECT_EQ(c.B.track, nullptr);

    QTest::mouseDClick(j.viewport(), Qt::LeftButton, Qt::ShiftModifier, j.celula(0, ModeloDaColecao::cArtista));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.B.track != nullptr; }));
    EXPECT_EQ(c.B.track->name, "Um");
    EXPECT_EQ(m.carregador().ultimoCarregado(), 2);
    // The deck badges: row 0 on deck 2, row 1 on deck 1.
    EXPECT_EQ(j.modelo().index(0, 1).data(ModeloDaColecao::papelDecks).toInt(), 2);
    EXPECT_EQ(j.modelo().index(1, 1).data(ModeloDaColecao::papelDecks).toInt(), 1);
}

TEST(NavegadorDaColecao, TheLoadButtonsLoadAndTheCrossTakesTheTrackOutButLeavesTheFile) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    Janela j(m);
    auto& c = m.booth.cabine;
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, j.botao(2, DelegadoDaColecao::botao2));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.B.track != nullptr; }));
    EXPECT_EQ(c.B.track->name, "Três");
    EXPECT_EQ(j.modelo().selecionada(), 2);

    const QPoint cruz = j.botao(1, DelegadoDaColecao::botaoTirar);
    EXPECT_EQ(j.nav->lista->dicaEm(cruz), "Tirar da coleção (o arquivo no Mac fica)");
    EXPECT_EQ(j.nav->lista->dicaEm(j.botao(1, DelegadoDaColecao::botao1)), "");
    const auto dois = m.faixa(1);
    QTest::mouseClick(j.viewport(), Qt::LeftButton, {}, cruz);
    ASSERT_EQ(m.bib().faixas().size(), 2u);
    EXPECT_EQ(m.bib().porChave(dois->chave), nullptr);
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->faixas.count(dois->chave), 0u);
    EXPECT_TRUE(std::filesystem::exists(dois->caminho));
    EXPECT_EQ(j.modelo().selecionada(), 0);
    EXPECT_EQ(achar<QLabel>(j.janela, "pBib")->text(), "2 músicas · 2 analisadas");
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
    EXPECT_EQ(m.booth.cabine.A.track, nullptr);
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
        EXPECT_EQ(textos, (QStringList{"Informações da faixa", "Grade", "Analisar esta música de novo",
                                       "Analisar a coleção toda de novo"}));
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
