// The keyboard's map: the defaults, what a pressed key plays, a key moved to
// another action, and the stored choice read back.
#include "app/teclado/MapaDeTeclas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <set>
#include <vector>

#include "app/teclado/TecladoDaCabine.h"

#include "platform/KeyValueStore.h"

using zunda::app::MapaDeTeclas;
using zunda::app::TecladoDaCabine;

namespace {

QKeyCombination k(Qt::Key tecla, Qt::KeyboardModifiers mods = {}) {
    return QKeyCombination(mods, tecla);
}

}  // namespace

TEST(MapaDeTeclas, TheDefaultKeysPlayTheirActionsAndNoKeyPlaysTwo) {
    const MapaDeTeclas m;
    struct Caso {
        QKeyCombination tecla;
        const char* acao;
    };
    for (const Caso& c :
         {Caso{k(Qt::Key_D), "deck1.play"}, Caso{k(Qt::Key_F), "deck1.cue"}, Caso{k(Qt::Key_L), "deck2.play"},
          Caso{k(Qt::Key_K), "deck2.cue"}, Caso{k(Qt::Key_1), "lib.carregar1"}, Caso{k(Qt::Key_2), "lib.carregar2"},
          Caso{k(Qt::Key_Return), "lista.carregar1"}, Caso{k(Qt::Key_Enter), "lista.carregar1"},
          Caso{k(Qt::Key_Return, Qt::ShiftModifier), "lista.carregar2"}, Caso{k(Qt::Key_Comma), "deck2.loopout"},
          Caso{k(Qt::Key_Down), "lista.abaixo"}, Caso{k(Qt::Key_F, Qt::ControlModifier), "janela.buscar"},
          Caso{k(Qt::Key_Q, Qt::ControlModifier), "janela.sair"},
          Caso{k(Qt::Key_Z, Qt::ControlModifier), "janela.desfazer"}, Caso{k(Qt::Key_F1), "janela.ajuda"},
          Caso{k(Qt::Key_D, Qt::ShiftModifier), ""}, Caso{k(Qt::Key_F12), ""}}) {
        EXPECT_EQ(m.acaoDe(c.tecla), c.acao) << MapaDeTeclas::texto(c.tecla).toStdString();
    }
    std::set<QString> usadas;
    for (const auto& a : MapaDeTeclas::acoes()) {
        const QString t = QString::fromLatin1(a.padrao);
        if (!t.isEmpty()) {
            EXPECT_TRUE(usadas.insert(t).second) << a.id << " shares " << a.padrao;
        }
        EXPECT_EQ(MapaDeTeclas::texto(m.teclaDe(a.id)[0]), t) << a.id << ": the default reads back as written";
    }
    // A shifted symbol is the symbol: Qt sends "?" with Shift held.
    EXPECT_EQ(MapaDeTeclas::texto(k(Qt::Key_Question, Qt::ShiftModifier)), "?");
}

TEST(MapaDeTeclas, AKeyGivenToAnotherActionLeavesTheFirstAndTheChoiceIsStored) {
    zunda::platform::MemoryKeyValueStore ajustes;
    MapaDeTeclas m;
    EXPECT_EQ(m.definir("deck2.play", QKeySequence(Qt::Key_D)), "deck1.play");
    EXPECT_EQ(m.acaoDe(k(Qt::Key_D)), "deck2.play");
    EXPECT_TRUE(m.teclaDe("deck1.play").isEmpty());
    EXPECT_EQ(m.acaoDe(k(Qt::Key_L)), "");
    m.definir("deck1.play", QKeySequence(Qt::Key_Period));  // taken from deck 2's nudge
    ASSERT_TRUE(m.gravar(ajustes));

    const MapaDeTeclas lido = MapaDeTeclas::ler(ajustes);
    for (const auto& a : MapaDeTeclas::acoes())
        EXPECT_EQ(lido.teclaDe(a.id), m.teclaDe(a.id)) << a.id;
    EXPECT_EQ(lido.acaoDe(k(Qt::Key_Period)), "deck1.play");

    // Lines that make no sense are skipped; the rest holds.
    ASSERT_TRUE(ajustes.set(MapaDeTeclas::kChave, "nada\ndeck9.play=D\n=X\ndeck2.cue=Y"));
    const MapaDeTeclas torto = MapaDeTeclas::ler(ajustes);
    EXPECT_EQ(torto.acaoDe(k(Qt::Key_Y)), "deck2.cue");
    EXPECT_EQ(torto.acaoDe(k(Qt::Key_D)), "deck1.play");
    // Back to the defaults: nothing stored.
    m.restaurar();
    ASSERT_TRUE(m.gravar(ajustes));
    EXPECT_FALSE(ajustes.get(MapaDeTeclas::kChave).has_value());
}

TEST(TecladoDaCabine, ShiftWithADigitKeyStillNamesTheDigit) {
    // Shift turns "1" into "!" (or "&" and more on other layouts); the key itself is the digit.
    using S = TecladoDaCabine::Sistema;
    struct Caso {
        int tecla;
        quint32 nativa;
        quint32 codigo;
        S sistema;
        Qt::Key digito;
    };
    for (const Caso& c :
         {Caso{Qt::Key_1, 0, 0, S::outro, Qt::Key_1}, Caso{Qt::Key_Exclam, 0x21, 10, S::x11, Qt::Key_1},
          Caso{Qt::Key_At, 0x40, 11, S::x11, Qt::Key_2}, Caso{Qt::Key_ParenRight, 0x29, 19, S::x11, Qt::Key_0},
          Caso{Qt::Key_Q, 0x71, 24, S::x11, Qt::Key_unknown}, Caso{Qt::Key_Exclam, '1', 2, S::windows, Qt::Key_1},
          Caso{Qt::Key_Exclam, 0x12, 0, S::mac, Qt::Key_1}, Caso{Qt::Key_Backtab, 0x30, 0, S::mac, Qt::Key_unknown},
          Caso{Qt::Key_Exclam, 0x21, 10, S::outro, Qt::Key_unknown}}) {
        EXPECT_EQ(TecladoDaCabine::teclaDoDigito(c.tecla, c.nativa, c.codigo, c.sistema), c.digito)
            << c.tecla << " " << c.nativa << " " << c.codigo;
    }
}

TEST(TecladoDaCabine, ShiftWithTheLoadKeyForcesTheLoad) {
    QWidget janela;
    const MapaDeTeclas mapa;
    TecladoDaCabine teclado(&janela, mapa);
    std::vector<bool> forcadas;
    teclado.ligar("lib.carregar1", [&](double valor, bool shift) {
        if (valor > 0) forcadas.push_back(shift);
    });
    const TecladoDaCabine::Sistema sistema = TecladoDaCabine::sistemaAtual();
    const bool x11 = sistema == TecladoDaCabine::Sistema::x11;
    // The key as this system sends Shift+1: the symbol, with the key's own native code.
    QKeyEvent shift1(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, x11 ? 10 : 2, x11 ? 0x21 : '1', 0,
                     QStringLiteral("!"));
    QKeyEvent so1(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(&janela, &so1);
    if (sistema == TecladoDaCabine::Sistema::x11 || sistema == TecladoDaCabine::Sistema::windows) {
        QApplication::sendEvent(&janela, &shift1);
        EXPECT_EQ(forcadas, (std::vector<bool>{false, true}));
    }
    QKeyEvent shiftKey1(QEvent::KeyPress, Qt::Key_1, Qt::ShiftModifier, QStringLiteral("1"));
    QApplication::sendEvent(&janela, &shiftKey1);
    ASSERT_FALSE(forcadas.empty());
    EXPECT_FALSE(forcadas.front());
    EXPECT_TRUE(forcadas.back());
}
