// The grid tools beside the strips, pressed with the mouse: the edits reach
// the record, its store, the deck that holds it and the drive export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Achar.h"
#include "JanelaDaColecao.h"
#include "app/colecao/FaixaDeOnda.h"
#include "drive/Anlz.h"

using zunda::testing::achar;
using zunda::testing::Janela;
using zunda::testing::MesaDaColecao;

namespace {

// The PQTZ of every analysis file (.DAT) the export wrote.
std::vector<zunda::drive::SecaoAnlz> gradesNoPendrive(const std::filesystem::path& raiz) {
    std::vector<zunda::drive::SecaoAnlz> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz / "PIONEER" / "USBANLZ")) {
        if (e.path().extension() != ".DAT") continue;
        for (const auto& s : zunda::drive::lerAnlz(zunda::testing::lerBytes(e.path())))
            if (s.tag == "PQTZ") r.push_back(s);
    }
    return r;
}

}  // namespace

TEST(GradeNaJanela, TapTempoAndHalfChangeTheGridOnTheDeckInTheStoreAndOnTheStick) {
    MesaDaColecao m;
    auto f = m.registro("Strobe", "deadmau5", 120);
    f.duracao = 4;
    m.abrir({f});
    Janela j(m);
    double agora = 10'000;
    m.colecao->grade.definirRelogio([&] { return agora; });
    ASSERT_EQ(m.carregar(1, 0), "");
    auto& A = m.booth.cabine.A;
    A.setTempo(4);  // taps follow the music as it plays, at +4 %

    auto* tap = achar<QPushButton>(j.janela, "tap1");
    ASSERT_TRUE(tap->isEnabled());
    // Taps every 480 ms heard at +4 %: 125 BPM heard, 120.19 the track's own.
    for (int i = 0; i < 4; ++i) {
        QTest::mousePress(tap, Qt::LeftButton);
        QTest::mouseRelease(tap, Qt::LeftButton);
        agora += 480;
    }
    const auto registro = m.faixa(0);
    EXPECT_NEAR(registro->bpm, 120.19, 0.005);
    EXPECT_NEAR(A.track()->bpm, registro->bpm, 1e-9) << "the deck takes the grid at once";
    EXPECT_NEAR(A.bpm(), 125, 0.01);

    QTest::mouseClick(achar<QPushButton>(j.janela, "metade1"), Qt::LeftButton);
    EXPECT_NEAR(registro->bpm, 60.1, 0.005);
    m.bib().esperarOBanco();
    EXPECT_NEAR(m.banco->faixas.at(registro->chave).bpm, registro->bpm, 1e-9) << "stored";
    EXPECT_TRUE(m.banco->faixas.at(registro->chave).gradeFixa);
    EXPECT_NEAR(A.track()->bpm, registro->bpm, 1e-9);
    EXPECT_NEAR(j.nav->onda1->quadro().bpm, registro->bpm, 1e-9) << "the strip draws the new grid";

    // Bar 1 a beat later, then locked: the next edit is refused and says why.
    const double compasso = registro->compasso();
    QTest::mouseClick(achar<QPushButton>(j.janela, "compassoDepois1"), Qt::LeftButton);
    EXPECT_NEAR(registro->compasso(), compasso + 60000 / registro->bpm, 1e-6);
    auto* trava = achar<QPushButton>(j.janela, "trava1");
    QTest::mouseClick(trava, Qt::LeftButton);
    EXPECT_TRUE(trava->isChecked());
    EXPECT_TRUE(registro->gradeTravada);
    EXPECT_FALSE(achar<QPushButton>(j.janela, "dobrar1")->isEnabled());
    EXPECT_FALSE(m.colecao->grade.dobrar(1));
    EXPECT_NE(m.colecao->grade.aviso.find("travada"), std::string::npos) << m.colecao->grade.aviso;

    // The stick carries the edited grid.
    const auto destino = m.dir.path() / "pendrive";
    std::filesystem::create_directories(destino);
    ASSERT_TRUE(m.colecao->exportacao.exportar(destino));
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    const auto grades = gradesNoPendrive(destino);
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_NEAR(grades[0].bpm.value_or(0), registro->bpm, 0.005);
    EXPECT_NEAR(grades[0].primeiroMs.value_or(-1), registro->primeiroMs, 1);
}

TEST(GradeNaJanela, TheToolsWaitForACollectionTrack) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X")});
    Janela j(m);
    for (const char* id : {"tap2", "dobrar2", "metade2", "trava2", "ajusteAntes2"})
        EXPECT_FALSE(achar<QPushButton>(j.janela, id)->isEnabled()) << id;
    EXPECT_FALSE(m.colecao->grade.metade(2));
    EXPECT_NE(m.colecao->grade.aviso.find("faixa da coleção"), std::string::npos) << m.colecao->grade.aviso;
    ASSERT_EQ(m.carregar(2, 0), "");
    EXPECT_TRUE(achar<QPushButton>(j.janela, "metade2")->isEnabled());
}

TEST(GradeNaJanela, TheListsRowMenuEditsThatRowsGrid) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X", 128), m.registro("Dois", "Y", 70)});
    Janela j(m);
    // The row of `faixa` as the table shows it now (edits may reorder or repaint it).
    auto linhaDe = [&](int faixa) {
        const QString titulo = QString::fromStdString(m.faixa(faixa)->titulo);
        for (int r = 0; r < j.modelo().rowCount(); ++r)
            if (j.modelo().index(r, zunda::app::ModeloDaColecao::cTitulo).data().toString() == titulo) return r;
        return -1;
    };
    auto acao = [&](int faixa, const QString& texto) -> QAction* {
        const int linha = linhaDe(faixa);
        if (linha < 0) return nullptr;
        auto menu = j.nav->lista->menuEm(j.celula(linha, zunda::app::ModeloDaColecao::cTitulo));
        if (!menu) return nullptr;
        auto* grade = menu->findChild<QMenu*>(QStringLiteral("menuGrade"));
        for (QAction* a : grade ? grade->actions() : QList<QAction*>{})
            if (a->text() == texto) {
                if (a->isEnabled()) a->trigger();
                return a;
            }
        return nullptr;
    };
    ASSERT_TRUE(acao(1, QStringLiteral("Dobrar o andamento (×2)")));
    EXPECT_DOUBLE_EQ(m.faixa(1)->bpm, 140);
    EXPECT_DOUBLE_EQ(m.faixa(0)->bpm, 128) << "only the row clicked";
    // A typed tempo: the dialog answered as a DJ would.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->setDoubleValue(123.45);
        d->accept();
    });
    ASSERT_TRUE(acao(1, QStringLiteral("Andamento exato…")));
    EXPECT_DOUBLE_EQ(m.faixa(1)->bpm, 123.45);
    ASSERT_TRUE(acao(1, QStringLiteral("Grade travada")));
    EXPECT_TRUE(m.faixa(1)->gradeTravada);
    QAction* metade = acao(1, QStringLiteral("Metade do andamento (÷2)"));
    ASSERT_TRUE(metade);
    EXPECT_FALSE(metade->isEnabled());
    EXPECT_DOUBLE_EQ(m.faixa(1)->bpm, 123.45);
}
