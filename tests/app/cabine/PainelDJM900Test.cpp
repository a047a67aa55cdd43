// The mixer on screen, played by pixels computed from the model's tables (the
// registry and the rear's jacks, mapped through the panel's rectangle), and
// heard on the master of its sound rendered offline.
#include "app/cabine/PainelDJM900.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/cabine/Desenho.h"
#include "app/cabine/FrenteDJM900.h"
#include "app/cabine/PartesDJM900.h"
#include "devices/DesenhoDJM900.h"
#include "engine/MixerTestKit.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"

namespace zunda::app {
namespace {

namespace djm = devices::djm;
using devices::Ponto;
using devices::Valor;
using engine::teste::DeckDeTeste;

constexpr double kHz1 = 1000, kHz2 = 300;  // channel 1's and channel 2's decks
constexpr int kLargura = 480;              // about the booth's mixer column

const djm::Entrada& entrada(std::string_view id, int canal = 0, const Valor& botao = {}) {
    for (const djm::Entrada& e : djm::REGISTRO())
        if (e.id == id && e.canal == canal &&
            (std::holds_alternative<std::monostate>(botao) || e.valorDoBotao == botao))
            return e;
    throw std::runtime_error("sem entrada");
}

const djm::Jack& jack(std::string_view id) {
    for (const djm::Jack& j : djm::JACKS())
        if (j.id == id) return j;
    throw std::runtime_error("sem jack");
}

bool perto(QColor a, QColor b, int tolerancia = 24) {
    return std::abs(a.red() - b.red()) <= tolerancia && std::abs(a.green() - b.green()) <= tolerancia &&
           std::abs(a.blue() - b.blue()) <= tolerancia;
}

class PainelDJM900Test : public ::testing::Test {
protected:
    platform::ManualClock relogio{10000};
    engine::AudioContext ctx;
    DeckDeTeste deck1, deck2;
    engine::djm::SomDjm som{
        ctx, {engine::FonteDoCanal::of(deck1), engine::FonteDoCanal::of(deck2), {}, {}}, {"CD", "CD", "CD", "CD"}};
    std::unique_ptr<devices::DJM900> mixer;
    std::unique_ptr<PainelDJM900> painel;

    void SetUp() override {
        // Quiet enough that two channels together stay under the master's
        // limiter, so one channel's level never moves the other's.
        const double a = std::pow(10.0, -20.0 / 20);
        deck1.seno(kHz1, a, kHz1, a);
        deck2.seno(kHz2, a, kHz2, a);
        devices::OpcoesDJM900 o;
        o.fase = 99;
        o.inicial = {{"fader", std::vector<Valor>{0.85, 0.85, 0.0, 0.0}}};
        mixer = std::make_unique<devices::DJM900>(relogio, o);
        mixer->ligarSom(&som);
        painel = std::make_unique<PainelDJM900>(*mixer, &som);
        mostrar();
    }

    void mostrar() {
        painel->resize(kLargura, painel->heightForWidth(kLargura));
        painel->show();
        quadro();
    }

    // The next display frame, some time later.
    void quadro(double ms = 100) {
        relogio.advance(ms);
        painel->desenhar();
    }

    QPointF px(Ponto mm) const { return painel->naTela(mm); }

    void mouse(QEvent::Type tipo, QPointF onde, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const Qt::MouseButtons botoes = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(tipo, onde, painel->mapToGlobal(onde), tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      botoes, mods);
        QApplication::sendEvent(painel.get(), &e);
    }
    void arrastar(QPointF de, QPointF ate, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, de, mods);
        mouse(QEvent::MouseMove, ate, mods);
        mouse(QEvent::MouseButtonRelease, ate, mods);
    }
    void clicar(QPointF onde) { arrastar(onde, onde); }

    double numero(std::string_view id, int canal = 1) const { return std::get<double>(mixer->valor(id, canal)); }

    // The master's left side over `segundos`, rendered offline.
    std::vector<float> ouvir(double segundos = 0.3) {
        std::vector<float> l;
        engine::teste::porQuantum(ctx, engine::teste::quantaDe(segundos), [&](const engine::Quantum& q) {
            engine::BlocoDeAudio master, fone;
            som.render(q, master, fone);
            l.insert(l.end(), master.data[0], master.data[0] + engine::kQuantumFrames);
        });
        return l;
    }
    // A deck's level in the master, after the controls have settled.
    double nivel(double hz) {
        const std::vector<float> x = ouvir();
        return engine::teste::amplitudeHann(x, hz, x.size() / 2);
    }

    QColor corEm(QPointF onde) { return painel->grab().toImage().pixelColor(onde.toPoint()); }
    // A lens's colour away from its printed label.
    QColor lente(const djm::Entrada& e) {
        if (e.tipo == djm::Tipo::botaoRedondo) return corEm(px({e.centro.x, e.centro.y + 0.7 * e.r}));
        return corEm(px({e.caixa.x0 + 1.2, e.caixa.y1 - 1.2}));
    }
};

TEST_F(PainelDJM900Test, DraggingChannelOnesFaderToTheBottomSilencesItInTheMaster) {
    const double antes1 = nivel(kHz1), antes2 = nivel(kHz2);
    ASSERT_GT(antes1, 0.05);
    const djm::Entrada& fader = entrada("fader", 1);
    arrastar(px({fader.centro.x, mixer->capaFaderY(1)}), px({fader.centro.x, djm::kFaderBase + 20}));
    EXPECT_EQ(numero("fader"), 0);
    EXPECT_LT(nivel(kHz1), 1e-4 * antes1);
    EXPECT_NEAR(nivel(kHz2), antes2, 0.02 * antes2);  // channel 2 plays on
    // The cap is drawn at the bottom: its white line crosses the rail there.
    quadro();
    const QImage img = painel->grab().toImage();
    const QPointF linha = px({fader.centro.x + 5, djm::kFaderBase});
    int claros = 0;
    for (int dy = -2; dy <= 2; ++dy)
        claros += img.pixelColor(linha.toPoint() + QPoint(0, dy)).lightness() > 120;
    EXPECT_GE(claros, 1);
    EXPECT_LT(img.pixelColor(px({fader.centro.x + 5, djm::kFaderTopo}).toPoint()).lightness(), 100);
}

TEST_F(PainelDJM900Test, AKnobTakes160PixelsForItsTravelAnd600WithShift) {
    const djm::Entrada& trim = entrada("trim", 1);
    const QPointF centro = px(trim.centro);
    mixer->definir("trim", 0.0);
    arrastar(centro, centro - QPointF(0, 80));
    EXPECT_DOUBLE_EQ(numero("trim"), 0.5);
    mixer->definir("trim", 0.0);
    quadro(1000);
    arrastar(centro, centro - QPointF(0, 160));
    EXPECT_DOUBLE_EQ(numero("trim"), 1);

    mixer->definir("trim", 0.0);
    quadro(1000);
    arrastar(centro, centro - QPointF(0, 160), Qt::ShiftModifier);
    EXPECT_NEAR(numero("trim"), 160.0 / 600, 0.001);
    mixer->definir("trim", 0.0);
    quadro(1000);
    arrastar(centro, centro - QPointF(0, 600), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(numero("trim"), 1);
}

TEST_F(PainelDJM900Test, ADoublePressCentresAnEqKnob) {
    const djm::Entrada& hi = entrada("hi", 2);
    mixer->definir("hi", 0.9, 2);
    QTest::mouseDClick(painel.get(), Qt::LeftButton, Qt::NoModifier, px(hi.centro).toPoint());
    EXPECT_DOUBLE_EQ(numero("hi", 2), 0.5);
    // Two presses within 320 ms centre it too.
    mixer->definir("hi", 0.1, 2);
    quadro(1000);
    clicar(px(hi.centro));
    relogio.advance(200);
    clicar(px(hi.centro));
    EXPECT_DOUBLE_EQ(numero("hi", 2), 0.5);
}

TEST_F(PainelDJM900Test, TheCrossfaderFollowsTheXAndCutsTheOtherSide) {
    const djm::Entrada& a = entrada("assign", 1);
    clicar(px({a.xs[0], a.centro.y}));  // channel 1 on side A
    ASSERT_EQ(std::get<std::string>(mixer->valor("assign", 1)), "A");
    const double antes = nivel(kHz1);
    const QPointF quarto = px({djm::kXfEsq + 0.25 * djm::kXfCurso, djm::kXfY});
    clicar(quarto);
    const double x =
        (quarto.x() - painel->retanguloDoTopo().left()) / painel->retanguloDoTopo().width() * djm::kLargura;
    EXPECT_NEAR(numero("crossfader"), (x - djm::kXfEsq) / djm::kXfCurso, 0.001);
    EXPECT_NEAR(numero("crossfader"), 0.25, 0.02);
    // Dragged past side B: channel 1 (on A) is cut, channel 2 (THRU) plays on.
    arrastar(quarto, px({djm::kXfEsq + djm::kXfCurso + 30, djm::kXfY}));
    EXPECT_EQ(numero("crossfader"), 1);
    EXPECT_LT(nivel(kHz1), 1e-3 * antes);
    EXPECT_GT(nivel(kHz2), 0.05);
}

TEST_F(PainelDJM900Test, AColorFxButtonLightsOnTheNextFrameAndChangesTheSound) {
    const djm::Entrada& cor = entrada("cor", 1);
    arrastar(px(cor.centro), px(cor.centro) - QPointF(0, 80));  // COLOR to its top
    ASSERT_DOUBLE_EQ(numero("cor"), 1);
    const double canal1 = nivel(kHz1);
    const double canal2 = nivel(kHz2);
    // No COLOR FX: the knob alone changes nothing.
    EXPECT_NEAR(canal1, nivel(kHz1), 0.01 * canal1);

    const djm::Entrada& sweep = entrada("corfx", 0, std::string("sweep"));
    const QColor apagada = lente(sweep);
    clicar(px(sweep.centro));
    EXPECT_EQ(std::get<std::string>(mixer->valor("corfx")), "sweep");
    quadro();
    EXPECT_TRUE(perto(lente(sweep), QColor(sweep.luz.c_str()), 40)) << lente(sweep).name().toStdString();
    EXPECT_FALSE(perto(apagada, QColor(sweep.luz.c_str()), 80));
    // SWEEP turned fully right: a narrow band high above, channel 1's 1 kHz
    // nearly gone; channel 2's COLOR stays at the centre.
    EXPECT_LT(nivel(kHz1), 0.15 * canal1);
    EXPECT_NEAR(nivel(kHz2), canal2, 0.02 * canal2);
}

TEST_F(PainelDJM900Test, BeatFxOnLightsAndTheScreenShowsEffectChannelAndTempo) {
    PainelDJM900 novo(*mixer, &som);
    EXPECT_EQ(novo.quadro().tela.canal, "MASTER");  // before its first frame
    const djm::Entrada& on = entrada("fxon");
    clicar(px(on.centro));
    ASSERT_TRUE(mixer->fxLigado());
    // A frame early in the beat (ON/OFF lights for the first three quarters).
    const double periodo = 60000 / mixer->bpmFx();
    quadro(periodo - std::fmod(relogio.now(), periodo) + 0.1 * periodo);
    EXPECT_TRUE(perto(lente(on), QColor(on.luz.c_str()), 40)) << lente(on).name().toStdString();
    const devices::TelaFx& t = painel->quadro().tela;
    EXPECT_EQ(t.efeito, "ECHO");
    EXPECT_EQ(t.canal, "MST");  // CH SELECT on MASTER
    EXPECT_EQ(t.bpm, "128.0");
    EXPECT_TRUE(t.efeitoAceso);
    // The effect's name is painted red-orange on the screen's first line.
    const QImage img = painel->grab().toImage();
    const QRectF linha1(px({djm::kTelaFx.x0, djm::yDaLinhaDaTela(0) - 3}),
                        px({djm::kTelaFx.centro().x, djm::yDaLinhaDaTela(0) + 3}));
    int vermelhos = 0;
    for (int y = static_cast<int>(linha1.top()); y < linha1.bottom(); ++y)
        for (int x = static_cast<int>(linha1.left()); x < linha1.right(); ++x)
            vermelhos += perto(img.pixelColor(x, y), QColor(QString::fromLatin1(djm::kEfeitoAceso.data(), 7)), 30);
    EXPECT_GT(vermelhos, 10);
    // A frame late in the beat: ON/OFF dark.
    quadro(0.8 * periodo);
    EXPECT_FALSE(perto(lente(on), QColor(on.luz.c_str()), 80));
}

TEST_F(PainelDJM900Test, PowerOffOnTheRearDarkensThePanelAndSilencesTheMaster) {
    mixer->definir("cue", true, 2);
    mixer->vista("ambas");
    mostrar();
    ASSERT_FALSE(painel->retanguloDaTraseira().isEmpty());
    const djm::Entrada& cue = entrada("cue", 2);
    EXPECT_TRUE(perto(lente(cue), QColor(cue.luz.c_str()), 40));
    ASSERT_GT(nivel(kHz1), 0.05);

    clicar(painel->naTelaTraseira(jack("power").toque().centro()));
    EXPECT_FALSE(mixer->ligado());
    EXPECT_LT(nivel(kHz1), 1e-4);
    EXPECT_LT(nivel(kHz2), 1e-4);
    quadro();
    EXPECT_TRUE(perto(lente(cue), QColor(QString::fromLatin1(devices::kLenteSemEnergia.data(), 7)), 8));
    const devices::Caixa segmento = djm::caixaDoSegmento(djm::kMedidorX[0], 0);
    EXPECT_TRUE(perto(corEm(px(segmento.centro())), QColor("#141516"), 8));
    EXPECT_TRUE(perto(corEm(px({djm::kTelaFx.x1 - 1, djm::kTelaFx.y1 - 1})), QColor("#020304"), 8));
    EXPECT_EQ(painel->quadro().tela, devices::TelaFx{});

    clicar(painel->naTelaTraseira(jack("power").toque().centro()));
    EXPECT_TRUE(mixer->ligado());
    EXPECT_GT(nivel(kHz1), 0.05);
}

TEST_F(PainelDJM900Test, UnpluggingChannelOnesCableOnTheRearSilencesIt) {
    mixer->vista("traseira");
    mostrar();
    EXPECT_TRUE(painel->retanguloDoTopo().isEmpty());
    const double antes2 = nivel(kHz2);
    ASSERT_GT(nivel(kHz1), 0.05);
    clicar(painel->naTelaTraseira(jack("ch1-cd").toque().centro()));
    EXPECT_FALSE(mixer->cabos().at("ch1-cd"));
    EXPECT_LT(nivel(kHz1), 1e-4);
    EXPECT_NEAR(nivel(kHz2), antes2, 0.02 * antes2);
    // Plugging its LINE cable does not bring it back: INPUT SELECT is on CD.
    clicar(painel->naTelaTraseira(jack("ch1-line").toque().centro()));
    EXPECT_LT(nivel(kHz1), 1e-4);
}

TEST_F(PainelDJM900Test, TwoFingersMoveTwoFadersAtOnce) {
    static QPointingDevice* tela = QTest::createTouchDevice();
    const QPoint a0 = px({djm::kEixo[2], djm::kFaderBase}).toPoint(),
                 b0 = px({djm::kEixo[3], djm::kFaderBase}).toPoint();
    const QPoint a1 = px({djm::kEixo[2], djm::kFaderTopo - 3}).toPoint();
    const QPoint b1 = px({djm::kEixo[3], (djm::kFaderTopo + djm::kFaderBase) / 2}).toPoint();
    QTest::touchEvent(painel.get(), tela).press(0, a0).press(1, b0);
    QTest::touchEvent(painel.get(), tela).move(0, a1).move(1, b1);
    QTest::touchEvent(painel.get(), tela).release(0, a1).release(1, b1);
    EXPECT_EQ(numero("fader", 3), 1);
    EXPECT_NEAR(numero("fader", 4), 0.5, 0.02);
}

TEST(TelaDoBeatFx, NoLineOfTheScreenRunsItsTwoFieldsIntoEachOther) {
    // The longest names and values each field takes, as the effects give them.
    for (const char* efeito :
         {"ECHO", "REVERB", "SPIRAL", "FLANGER", "PHASER", "TRANS", "ROLL", "PITCH", "VINYL BRAKE"}) {
        for (const auto& [passo, parametro] : {std::pair{"+50%", "LEVEL 50"}, std::pair{"-100%", "LEVEL 100"},
                                               std::pair{"3/4", "1999 ms"}, std::pair{"16", "4000 ms"}}) {
            const devices::TelaFx t{efeito, true, "MST", "128.0", "AUTO", passo, parametro};
            for (int linha = 0; linha < 3; ++linha) {
                const LinhaDaTela l = arrumarLinhaDaTela(t, linha);
                const double fimEsq = l.x0 + larguraDoTexto(l.textoEsq, l.fonteEsq);
                const double inicioDir = l.x1 - larguraDoTexto(l.textoDir, l.fonteDir);
                EXPECT_LT(fimEsq, inicioDir)
                    << efeito << " " << passo << " " << parametro << " line " << linha << ": \""
                    << l.textoEsq.toStdString() << "\" runs into \"" << l.textoDir.toStdString() << "\"";
            }
        }
    }
}

TEST(SerigrafiaDoMixer, LabelsGrowToStayReadableWhenTheMixerIsDrawnSmall) {
    QImage img(10, 10, QImage::Format_ARGB32);
    struct Caso {
        double pxPorMm, mm, esperado;
    };
    // At least kLetraMinimaPx on screen, never past twice the printed size, never smaller.
    for (const Caso& c : {Caso{1.15, 2.2, 4.4}, Caso{2.0, 2.2, kLetraMinimaPx / 2.0}, Caso{4.0, 2.2, 2.2}}) {
        QPainter p(&img);
        p.scale(c.pxPorMm, c.pxPorMm);
        EXPECT_NEAR(tamanhoLegivel(p, c.mm, 2), c.esperado, 1e-9) << c.pxPorMm;
    }
}

}  // namespace
}  // namespace zunda::app
