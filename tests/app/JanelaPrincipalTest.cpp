#include "app/JanelaPrincipal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "Achar.h"
#include "app/Estilo.h"

using zunda::app::JanelaPrincipal;

namespace {
using zunda::testing::achar;
}  // namespace

TEST(JanelaPrincipal, WindowTitleAndSizes) {
    JanelaPrincipal j(false);
    EXPECT_EQ(j.windowTitle(), "Zunda DJ");
    EXPECT_EQ(j.size(), QSize(1500, 960));
    EXPECT_EQ(j.minimumSize(), QSize(960, 600));
}

TEST(JanelaPrincipal, TheWindowNeverOpensLargerThanItsScreen) {
    struct Caso {
        QSize tela, esperado;
    };
    // The screen's free area in logical pixels: 1920 × 1080 at scale 2 is 960 × 540.
    for (const Caso& c : {Caso{{1920, 1080}, {1500, 960}}, Caso{{1366, 768}, {1350, 720}},
                          Caso{{1280, 720}, {1264, 672}}, Caso{{960, 540}, {944, 492}}}) {
        const QSize t = JanelaPrincipal::tamanhoQueCabe({1500, 960}, {960, 600}, QRect(QPoint(0, 0), c.tela));
        EXPECT_EQ(t, c.esperado) << c.tela.width() << "x" << c.tela.height();
        EXPECT_LE(t.width(), c.tela.width());
        EXPECT_LE(t.height(), c.tela.height());
    }
}

TEST(JanelaPrincipal, HeaderPillsAndButtonsCarryTheirIdsAndTexts) {
    JanelaPrincipal j(false);
    const std::pair<const char*, const char*> pilulas[] = {
        {"pControladora", "controladora desligada"}, {"pSaida", "Saída"}, {"pBib", "0 músicas"}};
    for (auto [id, texto] : pilulas) {
        auto* p = achar<QLabel>(j, id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text(), QString::fromUtf8(texto)) << id;
        EXPECT_TRUE(p->property("classe").toString().contains("pil")) << id;
    }
    const std::pair<const char*, const char*> botoes[] = {{"bImportar", "+ Músicas"},
                                                          {"bControladora", "Controladora"},
                                                          {"bSpotify", "Spotify"},
                                                          {"bPendrive", "Exportar pendrive"},
                                                          {"bMix", "Combina com o que toca"}};
    for (auto [id, texto] : botoes) {
        auto* b = achar<QPushButton>(j, id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString::fromUtf8(texto)) << id;
    }
    EXPECT_TRUE(achar<QPushButton>(j, "bPendrive")->property("classe").toString().contains("forte"));
}

TEST(JanelaPrincipal, StripsBoothAndBrowser) {
    JanelaPrincipal j(false);
    for (const char* id : {"topo", "onda1", "onda2", "cabine", "cdj1", "djm", "cdj2", "browser"}) {
        EXPECT_NE(j.findChild<QWidget*>(id), nullptr) << id;
    }
    EXPECT_EQ(achar<QWidget>(j, "onda1")->height(), 84);
    auto* busca = achar<QLineEdit>(j, "busca");
    ASSERT_TRUE(busca);
    EXPECT_EQ(busca->placeholderText(), "Buscar (nome, 8A, 126-130)");
    EXPECT_EQ(busca->width(), 260);
    // The table itself comes with the collection (tests/app/colecao).
    EXPECT_EQ(j.lugarDaLista(), j.findChild<QWidget*>("lugarDaLista"));
    // The booth's column labels.
    QStringList rotulos;
    for (auto* l : j.findChildren<QLabel*>())
        rotulos << l->text();
    for (const char* nome : {"CDJ 1", "DJM", "CDJ 2", "canal 1", "canal 2", "mixer", "Coleção"}) {
        EXPECT_TRUE(rotulos.join('\n').contains(QString::fromUtf8(nome))) << nome;
    }
}

TEST(JanelaPrincipal, SidePanelsStartHiddenAndOneShowsAtATime) {
    JanelaPrincipal j(false);
    j.show();
    auto* ctrl = achar<QFrame>(j, "painelControladora");
    auto* pen = achar<QFrame>(j, "painelPendrive");
    auto* spo = achar<QFrame>(j, "painelSpotify");
    ASSERT_TRUE(ctrl && pen && spo);
    EXPECT_FALSE(ctrl->isVisible() || pen->isVisible() || spo->isVisible());

    QTest::mouseClick(achar<QPushButton>(j, "bPendrive"), Qt::LeftButton);
    EXPECT_TRUE(pen->isVisible());
    EXPECT_EQ(pen->width(), 420);
    EXPECT_EQ(pen->y(), 52);
    QTest::mouseClick(achar<QPushButton>(j, "bSpotify"), Qt::LeftButton);
    EXPECT_TRUE(spo->isVisible());
    EXPECT_FALSE(pen->isVisible());
    auto* fechar = spo->findChild<QPushButton*>();
    ASSERT_TRUE(fechar);
    EXPECT_EQ(fechar->text(), "×");
    EXPECT_EQ(fechar->toolTip(), "Fechar");
    QTest::mouseClick(fechar, Qt::LeftButton);
    EXPECT_FALSE(spo->isVisible());
}

TEST(JanelaPrincipal, QtsOwnDialogsSpeakPortugueseAndAreDark) {
    ASSERT_TRUE(zunda::app::aplicarAparencia())
        << "qt6-translations-l10n is installed by scripts/instalar-dependencias";
    QMessageBox caixa;
    caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text().remove('&'), "Sim");
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_LT(dialogo.palette().color(QPalette::Window).lightness(), 60) << "dark like the window";
    EXPECT_GT(dialogo.palette().color(QPalette::WindowText).lightness(), 180);
}

TEST(JanelaPrincipal, ADisabledButtonReadsAsDisabledWhateverItsKind) {
    struct Caso {
        const char* classe;
        bool marcado;
    };
    for (const Caso& c : {Caso{"", false}, Caso{"forte", false}, Caso{"", true}}) {
        QWidget pai;
        pai.setStyleSheet(zunda::app::folhaDeEstilo());
        auto* b = new QPushButton(QStringLiteral("÷2"), &pai);
        b->setProperty("classe", QString::fromLatin1(c.classe));
        b->setCheckable(c.marcado);
        b->setChecked(c.marcado);
        b->resize(60, 30);
        pai.ensurePolished();
        b->ensurePolished();
        // Its face above the text, and the brightest of its letters.
        auto olhar = [b] {
            const QImage img = b->grab().toImage();
            int letra = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x)
                    letra = std::max(letra, QColor(img.pixel(x, y)).lightness());
            }
            return std::pair{QColor(img.pixel(img.width() / 2, 4)), letra};
        };
        const auto [face, letra] = olhar();
        b->setEnabled(false);
        const auto [faceApagada, letraApagada] = olhar();
        EXPECT_LT(faceApagada.lightness(), face.lightness()) << c.classe << c.marcado;
        EXPECT_LT(letraApagada, letra * 7 / 10) << c.classe << c.marcado;
        EXPECT_LT(faceApagada.lightness(), 40) << c.classe << c.marcado;
    }
}

TEST(JanelaPrincipal, TheSelectedPlaylistReadsLightOnItsHighlight) {
    // The palette's highlighted text is the dark background colour: the tree's own rule must say otherwise.
    zunda::app::aplicarAparencia();
    QStandardItemModel modelo;
    modelo.appendRow(new QStandardItem(QStringLiteral("WWWWWWWWWW")));
    QTreeView arvore;
    arvore.setObjectName(QStringLiteral("arvoreDeListas"));
    arvore.setHeaderHidden(true);
    arvore.setStyleSheet(zunda::app::folhaDeEstilo());
    arvore.setModel(&modelo);
    arvore.resize(240, 80);
    arvore.setCurrentIndex(modelo.index(0, 0));
    ASSERT_TRUE(arvore.selectionModel()->isSelected(modelo.index(0, 0)));
    const QImage imagem = arvore.grab().toImage();
    const QRect linha = arvore.visualRect(modelo.index(0, 0)).translated(arvore.viewport()->pos());
    int maisClaro = 0;
    for (int y = linha.top(); y <= linha.bottom(); ++y)
        for (int x = linha.left(); x <= linha.right(); ++x)
            maisClaro = std::max(maisClaro, imagem.pixelColor(x, y).lightness());
    EXPECT_GT(maisClaro, 170) << "the name on the highlight is drawn dark";
}
