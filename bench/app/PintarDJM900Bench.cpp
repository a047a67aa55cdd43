// Painting the mixer at the booth's size (a third of the 1500-pixel window)
// with two decks playing, so its channel and master meters move every frame:
// one display frame is `desenhar()` and the repaint it asks for. Also the
// cost of a frame where nothing shown changed, and of the cached background.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "Aplicativo.h"
#include "app/cabine/PainelDJM900.h"
#include "engine/MixerTestKit.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"

namespace {

using namespace zunda;

constexpr int kLargura = 500;
constexpr double kQuadroMs = 1000.0 / 60;

struct Cabine {
    QApplication& app = bench::aplicativo();  // before any widget
    platform::ManualClock relogio{10000};
    engine::AudioContext ctx;
    engine::teste::DeckDeTeste a, b;
    engine::djm::SomDjm som{
        ctx, {engine::FonteDoCanal::of(a), engine::FonteDoCanal::of(b), {}, {}}, {"CD", "CD", "CD", "CD"}};
    devices::DJM900 mixer{relogio, [] {
                              devices::OpcoesDJM900 o;
                              o.fase = 99;
                              o.inicial = {{"fader", std::vector<devices::Valor>{0.85, 0.85, 0.0, 0.0}},
                                           {"corfx", devices::Valor{std::string("filter")}}};
                              return o;
                          }()};
    app::PainelDJM900 painel{mixer, &som};
    QImage tela;
    int quadro = 0;

    Cabine() {
        mixer.ligarSom(&som);
        mixer.definir("fxon", true);
        painel.resize(kLargura, painel.heightForWidth(kLargura));
        tela = QImage(painel.size(), QImage::Format_ARGB32_Premultiplied);
    }

    // One display frame of music: the decks' levels swing, so the meters move.
    void tocar() {
        ++quadro;
        const double la = 0.5 + 0.45 * std::sin(quadro * 0.21), lb = 0.5 + 0.45 * std::cos(quadro * 0.17);
        a.seno(90, la, 90, la * 0.9);
        b.seno(440, lb, 440, lb);
        engine::teste::porQuantum(ctx, 6, [&](const engine::Quantum& q) {
            engine::BlocoDeAudio master, fone;
            som.render(q, master, fone);
        });
        relogio.advance(kQuadroMs);
    }

    void pintar() {
        QPainter p(&tela);
        painel.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

void BM_QuadroDoDJM900ComMedidores(benchmark::State& state) {
    Cabine c;
    c.tocar();
    c.painel.desenhar();
    c.pintar();  // the cached background is built once
    for (auto _ : state) {
        state.PauseTiming();
        c.tocar();
        state.ResumeTiming();
        c.painel.desenhar();
        c.pintar();
    }
}
BENCHMARK(BM_QuadroDoDJM900ComMedidores)->Unit(benchmark::kMicrosecond);

void BM_QuadroDoDJM900Parado(benchmark::State& state) {
    Cabine c;
    c.mixer.definir("fxon", false);  // no beat lamp blinking
    c.painel.desenhar();
    c.pintar();
    for (auto _ : state)
        c.painel.desenhar();  // nothing changed: no repaint is asked for
}
BENCHMARK(BM_QuadroDoDJM900Parado)->Unit(benchmark::kMicrosecond);

void BM_FundoDoDJM900(benchmark::State& state) {
    Cabine c;
    int largura = kLargura;
    for (auto _ : state) {
        // A new size rebuilds the cached background.
        largura = largura == kLargura ? kLargura + 1 : kLargura;
        c.painel.resize(largura, c.painel.heightForWidth(largura));
        c.pintar();
    }
}
BENCHMARK(BM_FundoDoDJM900)->Unit(benchmark::kMillisecond);

}  // namespace
