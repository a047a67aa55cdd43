// The waveform strip's pixels: the grid's ticks, the hot cue lines, the
// played half, the overview and the texts without waveforms.
#include "app/colecao/DesenhoDaOnda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zunda::app::DesenhoDaOnda;
using zunda::app::QuadroDaOnda;

constexpr int kW = 1000;
constexpr int kH = 84;

// Quiet waveforms (low bars) so the ticks at the top stand alone.
zunda::analysis::OndasCdj ondasBaixas(double segundos) {
    zunda::analysis::OndasCdj o;
    o.cor.assign(static_cast<std::size_t>(segundos * DesenhoDaOnda::kPontosPorS), {7, 0, 0, 4});
    o.prev400.h.assign(400, 31);
    return o;
}

QuadroDaOnda quadro(const zunda::analysis::OndasCdj& o) {
    QuadroDaOnda q;
    q.ondas = &o;
    q.temRegistro = true;
    q.s = 2;
    q.duracao = 20;
    q.bpm = 120;
    q.primeiroMs = 1000;
    q.compassoMs = 1000;  // bar 1 on the grid's first beat
    q.rotulo = "Faixa  120.00 BPM  8A";
    q.cor = QColor(0x3c, 0x82, 0xff);
    return q;
}

QImage desenhar(const QuadroDaOnda& q, int w = kW) {
    QImage img(w, kH, QImage::Format_ARGB32_Premultiplied);
    DesenhoDaOnda d;
    d.desenhar(img, 1, q);
    return img;
}

bool vermelho(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 110 && qBlue(p) < 110;
}

}  // namespace

TEST(DesenhoDaOnda, EveryFourthBeatFromTheFirstHasTheBarsRedLineNegativeBeatsIncluded) {
    const auto o = ondasBaixas(20);
    QuadroDaOnda q = quadro(o);  // beats from 1 s every 0.5 s; the window spans −2…6 s
    q.rotulo.clear();            // the label would sit over the first ticks
    const QImage img = desenhar(q);
    std::vector<int> altos;
    for (int k = -6; k <= 10; ++k) {
        const int x = static_cast<int>(std::floor(DesenhoDaOnda::xDaBatida(k, kW, q)));
        if (x < 0 || x >= kW - 1 || std::abs(x - kW / 2) <= 2) continue;  // the playhead covers beat 2
        const QRgb alto = img.pixel(x, 8);                                // only the tall tick reaches row 8
        const QRgb baixo = img.pixel(x, 3);                               // both reach row 3
        // Near the bottom of the detail: a bar's line runs through, a beat has its short tick.
        const QRgb fundo = img.pixel(x, static_cast<int>(kH * DesenhoDaOnda::kParteDeCima) - 3);
        if (k % 4 == 0) {
            altos.push_back(k);
            EXPECT_TRUE(vermelho(alto)) << "k=" << k << " " << std::hex << alto;
            EXPECT_TRUE(vermelho(img.pixel(x + 1, 8))) << "k=" << k << ": two pixels wide";
            EXPECT_TRUE(qRed(fundo) > 120 && qGreen(fundo) < 80) << "k=" << k << " " << std::hex << fundo;
        } else {
            EXPECT_EQ(alto, DesenhoDaOnda::kFundo) << "k=" << k;
            EXPECT_GT(qRed(baixo), 120) << "k=" << k << ": the short white tick";
            EXPECT_FALSE(vermelho(baixo)) << "k=" << k;
            EXPECT_GT(qGreen(fundo), 120) << "k=" << k << ": white at the bottom too, not a bar's red";
        }
    }
    EXPECT_EQ(altos, (std::vector<int>{-4, 0, 4, 8}));
}

TEST(DesenhoDaOnda, HotCueSlotsFiveToEightTakeTheColoursOfOneToFour) {
    const auto o = ondasBaixas(20);
    QuadroDaOnda q = quadro(o);
    q.bpm = 0;  // no grid in the way
    q.cues[0] = 0.5;
    q.cues[5] = 3.5;
    const QImage img = desenhar(q);
    auto x = [&](double t) { return static_cast<int>(std::floor(kW / 2.0 + ((t - q.s) / 8) * kW)); };
    const int meio = static_cast<int>(kH * DesenhoDaOnda::kParteDeCima / 2);
    EXPECT_EQ(img.pixel(x(0.5), meio - 20), DesenhoDaOnda::kCoresDosCues[0]);
    EXPECT_EQ(img.pixel(x(3.5), meio - 20), DesenhoDaOnda::kCoresDosCues[1]);
    // Slot 6 is the second colour; a cue outside the window draws nothing.
    q.cues[5] = 30;
    EXPECT_EQ(desenhar(q).pixel(x(3.5), meio - 20), DesenhoDaOnda::kFundo);
}

TEST(DesenhoDaOnda, ThePlayedHalfIsDimmedAndTheOverviewGreysWhatWasPlayed) {
    const auto o = ondasBaixas(20);
    QuadroDaOnda q = quadro(o);
    q.bpm = 0;
    q.s = 10;  // half the track played
    const QImage img = desenhar(q);
    const int meio = static_cast<int>(kH * DesenhoDaOnda::kParteDeCima / 2);
    const QRgb antes = img.pixel(kW / 4, meio);
    const QRgb depois = img.pixel(3 * kW / 4, meio);
    EXPECT_EQ(depois, qRgb(40 + 30 * 7, 40, 60));
    EXPECT_LT(qRed(antes), qRed(depois));
    EXPECT_GT(qRed(antes), qRed(DesenhoDaOnda::kFundo));
    // The playhead is white, two pixels wide, left of the middle.
    EXPECT_EQ(img.pixel(kW / 2 - 1, meio), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(kW / 2, meio), qRgb(255, 255, 255));
    // Overview (bottom rows): grey before the half, the deck's colour after.
    EXPECT_EQ(img.pixel(kW / 4, kH - 4), qRgb(0x3a, 0x41, 0x50));
    EXPECT_EQ(img.pixel(3 * kW / 4, kH - 4), q.cor.rgb());
}

TEST(DesenhoDaOnda, WithoutWaveformsItSaysWhy) {
    QuadroDaOnda q;
    q.temRegistro = true;
    const QImage analisando = desenhar(q);
    q.temRegistro = false;
    const QImage semFaixa = desenhar(q);
    EXPECT_NE(analisando, semFaixa);
    // Some text was drawn over the background in both.
    auto escrito = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < 200; ++x)
                if (img.pixel(x, y) != DesenhoDaOnda::kFundo) return true;
        return false;
    };
    EXPECT_TRUE(escrito(analisando));
    EXPECT_TRUE(escrito(semFaixa));
}
