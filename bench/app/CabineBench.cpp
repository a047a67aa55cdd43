// What one display frame of the booth costs on the UI thread: the window at
// 1500 × 960 with both players loaded and playing, painted offscreen into the
// window's backing store as the program paints it. The whole frame repaints
// all of the booth over the cached layers (the window uncovered); the cold
// frame does so with nothing cached, as after a resize; the live frame is the
// usual one: the frame loop, then the repaint of what it marked (lamps,
// screens, jogs and the slider).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "Aplicativo.h"
#include "CabineDeTeste.h"
#include "Sinais.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/DesenhoDaTelaNXS2.h"
#include "app/cabine/DesenhoDoJogNXS2.h"
#include "app/cabine/DesenhoNXS2.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/cabine/PainelNXS2.h"
#include "devices/TelaNXS2.h"

namespace {

using namespace zunda;

using bench::aplicativo;

// The booth in its window, both decks playing a minute of groove with their screens' peaks.
struct Palco {
    testing::CabineDeTeste t;
    app::JanelaPrincipal janela{true};
    app::LacoDeQuadros laco{&janela};
    app::PaineisDaCabine paineis{janela, t.cabine, laco};
    QWidget* cabine = nullptr;

    Palco() {
        for (auto [deck, bpm] : {std::pair{&t.cabine.A, 124.0}, std::pair{&t.cabine.B, 128.0}}) {
            const auto x = testing::groove(bpm, 60, 44100);
            testing::CabineDeTeste::carregar(*deck, x, bpm);
            deck->track()->picos = devices::picosAlinhados(x, 44100, bpm, 0);
            deck->track()->name = "Uma faixa com um nome comprido o bastante para cortar";
            deck->play();
        }
        t.cabine.cdj1.definirTitulo(t.cabine.A.track()->name);
        t.cabine.cdj2.definirTitulo(t.cabine.B.track()->name);
        janela.resize(1500, 960);
        janela.show();
        QApplication::processEvents();
        cabine = janela.findChild<QWidget*>(QStringLiteral("cabine"));
        t.tocar(0.5);
        quadro();
    }

    void quadro() {
        laco.quadro();
        QCoreApplication::sendPostedEvents();
    }
    void quadroCompleto() {
        paineis.cdj1->invalidarCamada();
        paineis.cdj2->invalidarCamada();
        laco.quadro();
        cabine->repaint();
    }
};

void BM_QuadroCompleto(benchmark::State& state) {
    aplicativo();
    Palco palco;
    for (auto _ : state)
        palco.quadroCompleto();
    state.counters["largura"] = palco.cabine->width();
    state.counters["altura"] = palco.cabine->height();
}
// Every thread's time: Qt hands large fills to its own pool.
BENCHMARK(BM_QuadroCompleto)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The whole booth repainted (the window uncovered, say) over layers already cached.
void BM_QuadroInteiro(benchmark::State& state) {
    aplicativo();
    Palco palco;
    for (auto _ : state) {
        palco.laco.quadro();
        palco.cabine->repaint();
    }
}
// Every thread's time: Qt hands large fills to its own pool.
BENCHMARK(BM_QuadroInteiro)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_QuadroVivo(benchmark::State& state) {
    aplicativo();
    Palco palco;
    for (auto _ : state) {
        state.PauseTiming();
        palco.t.tocar(1.0 / 60);  // the music moves on by one frame
        state.ResumeTiming();
        palco.quadro();
    }
}
// Every thread's time: Qt hands large fills to its own pool.
BENCHMARK(BM_QuadroVivo)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The parts of one player's live frame, each alone, at the booth's scale.
void BM_PartesDoPlayer(benchmark::State& state) {
    aplicativo();
    Palco palco;
    app::PainelNXS2& painel = *palco.paineis.cdj1;
    QImage img(painel.size(), QImage::Format_ARGB32_Premultiplied);
    const QTransform t = app::transformacao(painel.lugar(), devices::nxs2::kLargura);
    devices::NXS2& m = painel.modelo();
    app::Sprites sprites;
    QImage onda;
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        switch (state.range(0)) {
            case 0:
                app::desenharJogNXS2(p, m.jog(), QColor(47, 107, 255), app::Tinta(), sprites);
                break;
            case 1:
                app::desenharTelaNXS2(p, m.tela(), app::Tinta(), sprites, onda);
                break;
            case 2:
                for (const auto& l : devices::nxs2::CONTROLES())
                    if (m.nivelDaLampada(l) > 0)
                        sprites.desenhar(p, std::string(l.id) + std::to_string(l.centro().y),
                                         app::caixaDaLampadaNXS2(l),
                                         [&](QPainter& q) { app::desenharLampadaNXS2(q, l, 1, app::Tinta()); });
                break;
            case 3:
                app::desenharCapaNXS2(p, m.capaY(), app::Tinta());
                break;
            case 4:
                app::desenharPartesFixasNXS2(p, m);
                break;
        }
    }
}
BENCHMARK(BM_PartesDoPlayer)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
