// The browser with real mouse and key events: a header click sorts, the
// search box finds keys and tempo ranges and shows its first match, the
// import chooser takes folders, and a row's menu opens its details.
#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "Achar.h"
#include "JanelaDaColecao.h"
#include "app/colecao/DialogoDeImportacao.h"
#include "app/colecao/InformacoesDaFaixa.h"

using zunda::app::ModeloDaColecao;
using zunda::testing::achar;
using zunda::testing::Janela;
using zunda::testing::MesaDaColecao;

using zunda::testing::titulos;

TEST(ListaNaJanela, AHeaderClickSortsThenReversesThenGoesBack) {
    MesaDaColecao m;
    m.abrir({m.registro("Beta", "X", 128), m.registro("Alfa", "Y", 124), m.registro("Gama", "Z", 130)});
    Janela j(m);
    QHeaderView* h = j.nav->lista->horizontalHeader();
    auto clicar = [&](int coluna) {
        const QPoint p(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    };
    clicar(ModeloDaColecao::cBpm);
    EXPECT_EQ(titulos(j.modelo()), (QStringList{"Alfa", "Beta", "Gama"}));
    EXPECT_EQ(h->sortIndicatorSection(), ModeloDaColecao::cBpm);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
    clicar(ModeloDaColecao::cBpm);
    EXPECT_EQ(titulos(j.modelo()), (QStringList{"Gama", "Beta", "Alfa"}));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    clicar(ModeloDaColecao::cBpm);
    EXPECT_EQ(titulos(j.modelo()), (QStringList{"Beta", "Alfa", "Gama"})) << "the collection's order";
    clicar(ModeloDaColecao::cTitulo);
    EXPECT_EQ(titulos(j.modelo()), (QStringList{"Alfa", "Beta", "Gama"}));
    // A row keeps its record under the new order: a double click loads what it shows.
    QTest::mouseDClick(j.viewport(), Qt::LeftButton, {}, j.celula(0, ModeloDaColecao::cArtista));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return m.booth.cabine.A.track() != nullptr; }));
    EXPECT_EQ(m.booth.cabine.A.track()->name, "Alfa");
}

TEST(ListaNaJanela, TypingAKeyOrATempoRangeFiltersAndShowsTheFirstMatch) {
    MesaDaColecao m;
    std::vector<zunda::library::Faixa> faixas;
    for (int i = 0; i < 40; ++i) {
        const bool alvo = i == 37;
        faixas.push_back(m.registro("Faixa " + std::to_string(i), "X", alvo ? 127 : 140, alvo ? "8A" : "3B"));
    }
    faixas.push_back(m.registro("Outra", "Y", 129, "9A"));
    m.abrir(faixas);
    Janela j(m);
    QScrollBar* rolagem = j.nav->lista->verticalScrollBar();
    rolagem->setValue(rolagem->maximum());
    ASSERT_GT(rolagem->value(), 0);

    auto* busca = achar<QLineEdit>(j.janela, "busca");
    struct Caso {
        const char* texto;
        QStringList esperado;
    };
    for (const Caso& c : {Caso{"8A", {"Faixa 37"}}, Caso{"126-130", {"Faixa 37", "Outra"}},
                          Caso{"126-130 9a", {"Outra"}}, Caso{"3B 126-130", {}}}) {
        SCOPED_TRACE(c.texto);
        busca->clear();
        QTest::keyClicks(busca, QString::fromUtf8(c.texto));
        EXPECT_EQ(titulos(j.modelo()), c.esperado);
        if (c.esperado.isEmpty()) continue;
        EXPECT_EQ(rolagem->value(), 0) << "the first match in view";
        EXPECT_TRUE(j.nav->lista->viewport()->rect().contains(j.celula(0, ModeloDaColecao::cTitulo)));
    }
}

TEST(ListaNaJanela, TheImportChooserTakesFoldersAsTheyAre) {
    zunda::testing::TempDir dir;
    const auto pasta = dir.path() / "Set de sexta";
    std::filesystem::create_directories(pasta);
    zunda::testing::gravar(pasta / "a.wav", zunda::testing::wav16({std::vector<float>(4410, 0.1f)}, 44100));
    const auto solta = dir.path() / "solta.wav";
    zunda::testing::gravar(solta, zunda::testing::wav16({std::vector<float>(4410, 0.1f)}, 44100));
    zunda::app::DialogoDeImportacao d(nullptr, QString::fromStdString(dir.path().string()));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* vista = d.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(vista);
    // The folder and the loose file, clicked as a DJ would (Ctrl adds the second).
    auto clicar = [&](const std::filesystem::path& p, Qt::KeyboardModifiers m) {
        QModelIndex i;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (int r = 0; r < vista->model()->rowCount(vista->rootIndex()); ++r) {
                const QModelIndex k = vista->model()->index(r, 0, vista->rootIndex());
                if (k.data().toString() == QString::fromStdString(p.filename().string())) i = k;
            }
            return i.isValid();
        }));
        vista->scrollTo(i);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, m, vista->visualRect(i).center());
    };
    clicar(pasta, {});
    clicar(solta, Qt::ControlModifier);
    QPushButton* importar = nullptr;
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Importar")) importar = b;
    ASSERT_TRUE(importar);
    ASSERT_TRUE(importar->isEnabled());
    QTest::mouseClick(importar, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    std::vector<std::filesystem::path> esperado = {pasta, solta};
    std::vector<std::filesystem::path> escolhidos = d.escolhidos();
    std::sort(escolhidos.begin(), escolhidos.end());
    EXPECT_EQ(escolhidos, esperado);
}

TEST(ListaNaJanela, ARowsMenuOpensItsDetailsWithTheStickItWentTo) {
    MesaDaColecao m;
    auto f = m.registro("Strobe", "deadmau5", 128, "8A");
    f.album = "For Lack of a Better Name";
    f.genero = "Progressive House";
    f.loudness = -8.25;
    m.abrir({f, m.registro("Outra", "Y")});
    Janela j(m);
    auto abrir = [&](int linha) {
        auto menu = j.nav->lista->menuEm(j.celula(linha, ModeloDaColecao::cTitulo));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Informações da faixa")) a->trigger();
    };
    abrir(0);
    zunda::app::PainelDeInformacoes* p = j.nav->informacoes;
    ASSERT_TRUE(p->isVisible());
    EXPECT_EQ(p->valor("Álbum"), "For Lack of a Better Name");
    EXPECT_EQ(p->valor("Gênero"), "Progressive House");
    EXPECT_EQ(p->valor("Formato"), "WAV · pcm · 44,1 kHz · 16 bits");
    EXPECT_TRUE(p->valor("Grade").startsWith("128,00 BPM · primeira batida em 0,500 s"))
        << p->valor("Grade").toStdString();
    EXPECT_EQ(p->valor("Tom"), "8A · Am (confiança 80 %)");
    EXPECT_EQ(p->valor("Loudness"), "-8,3 LUFS");
    EXPECT_EQ(p->valor("Cues"), "1 hot cue da análise, 1 de memória");
    EXPECT_EQ(p->valor("Pendrive"), "nenhum pendrive gravado nesta sessão");

    m.colecao->exportacao.selecionarPlaylist("Só uma", {m.faixa(0)->chave});
    const auto destino = m.dir.path() / "pendrive";
    std::filesystem::create_directories(destino);
    ASSERT_TRUE(m.colecao->exportacao.exportar(destino));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    abrir(0);
    EXPECT_TRUE(p->valor("Pendrive").startsWith("no último pendrive gravado, em /Contents/"))
        << p->valor("Pendrive").toStdString();
    abrir(1);
    EXPECT_EQ(p->valor("Título"), "Outra");
    EXPECT_EQ(p->valor("Pendrive"), "não está no último pendrive gravado");
}
