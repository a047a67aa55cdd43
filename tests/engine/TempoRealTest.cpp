// The audio thread renders a graph that uses every unit, on the null device's
// real-time thread and offline, while the test thread keeps scheduling
// automation, switching filter types and handing over new curves, buffers and
// responses. Nothing on the audio thread may allocate, free or lock.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "GuardaDeTempoReal.h"
#include "TempDir.h"
#include "engine/AnalyserNode.h"
#include "engine/Biquad.h"
#include "engine/BufferPlayer.h"
#include "engine/ChannelMerger.h"
#include "engine/ChannelSplitter.h"
#include "engine/Convolver.h"
#include "engine/DelayLine.h"
#include "engine/DynamicsCompressor.h"
#include "engine/Gain.h"
#include "engine/MotorDeAudio.h"
#include "engine/OfflineRenderer.h"
#include "engine/Oscillator.h"
#include "engine/TempoReal.h"
#include "engine/WaveShaper.h"
#include "platform/sistema/DispositivoNulo.h"
#include "platform/sistema/GravadorWav.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;

namespace {

std::shared_ptr<AudioBuffer> fazerRuido(int canais, std::size_t n, unsigned semente) {
    auto b = std::make_shared<AudioBuffer>(canais, n);
    std::mt19937 g(semente);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& c : b->channels)
        for (std::size_t i = 0; i < n; ++i)
            c[i] = u(g) * static_cast<float>(1.0 - static_cast<double>(i) / n);
    return b;
}

std::vector<float> curva(int niveis) {
    std::vector<float> c(4096);
    for (std::size_t i = 0; i < c.size(); ++i) {
        const float x = -1.0f + 2.0f * static_cast<float>(i) / 4095.0f;
        c[i] = std::round(x * static_cast<float>(niveis) / 2) / (static_cast<float>(niveis) / 2);
    }
    return c;
}

// Every unit in one flow: looping noise through a gated gain, a swept filter,
// an echo closed sample by sample, a modulated flanger, a reverb, a crusher,
// splitter and merger, a limiter and meters.
class GrafoCompleto : public FonteDeSom {
public:
    explicit GrafoCompleto(AudioContext& ctx)
        : ruido(ctx),
          lfo(ctx, Oscillator::Type::Sine, 2.0f),
          quadrada(ctx, Oscillator::Type::Square, 8.0f),
          lfoGain(ctx, 0.0025f),
          porta(ctx),
          entrada(ctx, 0.5f),
          filtro(ctx, Biquad::Type::Lowpass),
          eco(ctx, 1.0),
          tom(ctx, Biquad::Type::Lowpass),
          flanger(ctx, 0.05),
          reverb(ctx),
          crush(ctx),
          limitador(ctx),
          analisador(ctx, 2048) {
        ruido.setBuffer(fazerRuido(2, 8192, 9));
        ruido.setLoop(true);
        ruido.start();
        lfo.start();
        quadrada.start();
        porta.setCurve({0, 0, 1, 1});
        entrada.gain.connect(&portaOut);
        flanger.delayTime.setValue(0.004f);
        flanger.delayTime.connect(&lfoMod);
        eco.delayTime.setValue(0.01f);
        tom.frequency.setValue(6000);
        reverb.setBuffer(fazerRuido(2, 44100, 1));
        crush.setCurve(curva(256));
        limitador.threshold.setValue(-1.5f);
        limitador.knee.setValue(0);
        limitador.ratio.setValue(20);
    }

    void render(const Quantum&, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept override {
        ruido.process(src);
        lfo.process(lfoOut);
        lfoGain.process(lfoOut, lfoMod);
        quadrada.process(sq);
        porta.process(sq, portaOut);
        entrada.process(src, a);
        filtro.process(a, b);
        // Echo: delay → tone → out, tone → feedback → delay, sample by sample.
        eco.begin();
        tom.prepare();
        ecoOut.clear(b.channels);
        for (int c = 0; c < b.channels; ++c)
            for (int i = 0; i < kQuantumFrames; ++i) {
                const float t = tom.tick(c, i, eco.read(c, i));
                eco.write(c, i, b.data[c][i] + 0.475f * t);
                ecoOut.data[c][i] = t;
            }
        ecoOut.silent = false;
        eco.end();
        flanger.process(b, fl);
        reverb.process(b, rv);
        crush.process(b, cr);
        mix.copyFrom(b);
        mix.mixFrom(ecoOut);
        mix.mixFrom(fl);
        mix.mixFrom(rv);
        mix.mixFrom(cr);
        ChannelSplitter::process(mix, l, r);
        ChannelMerger::process(r, l, trocado);
        limitador.process(mix, master);
        analisador.process(master);
        fone.copyFrom(trocado);
    }

    BufferPlayer ruido;
    Oscillator lfo, quadrada;
    Gain lfoGain;
    WaveShaper porta;
    Gain entrada;
    Biquad filtro;
    DelayLine eco;
    Biquad tom;
    DelayLine flanger;
    Convolver reverb;
    WaveShaper crush;
    DynamicsCompressor limitador;
    AnalyserNode analisador;
    BlocoDeAudio src, lfoOut, lfoMod, sq, portaOut, a, b, ecoOut, fl, rv, cr, mix, l, r, trocado;
};

// What the UI thread does meanwhile: step k of a busy session.
void mexer(GrafoCompleto& g, AudioContext& ctx, int k) {
    const double agora = ctx.currentTime();
    g.filtro.frequency.setTargetAtTime(300.0f + static_cast<float>((k * 997) % 8000), agora, 0.01);
    g.filtro.Q.linearRampToValueAtTime(static_cast<float>(k % 7), agora + 0.05);
    g.entrada.gain.cancelScheduledValues(agora);
    g.entrada.gain.setTargetAtTime(k % 2 ? 0.3f : 0.6f, agora, 0.005);
    g.eco.delayTime.setTargetAtTime(0.005f + 0.001f * static_cast<float>(k % 10), agora, 0.02);
    g.lfo.frequency.setValue(0.5f + static_cast<float>(k % 5));
    g.limitador.release.setValue(0.1f + 0.01f * static_cast<float>(k % 5));
    if (k % 5 == 0) g.filtro.setType(k % 10 ? Biquad::Type::Highpass : Biquad::Type::Lowpass);
    if (k % 7 == 0) g.crush.setCurve(curva(16 << (k % 4)));
    if (k % 11 == 0) {
        g.quadrada.stop(agora);
        g.quadrada.start(agora + 0.01);
    }
    if (k == 13) g.reverb.setBuffer(fazerRuido(2, 30000, 4));
    if (k == 17) g.ruido.setBuffer(fazerRuido(1, 4096, 5));
    std::uint8_t bytes[2048];
    g.analisador.getByteTimeDomainData(bytes, 2048);
}

}  // namespace

TEST(TempoReal, TheGuardCountsAllocationsAndLocksOnTheAudioThread) {
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    zerarContagem();
    std::mutex m;
    {
        EscopoDeTempoReal rt;
        // Kept visible so the compiler cannot drop the pair.
        static int* volatile visto = nullptr;
        visto = new int(3);
        delete visto;
        std::lock_guard<std::mutex> trava(m);
    }
    const auto c = contagem();
    EXPECT_GE(c.alocacoes, 1u);
    EXPECT_GE(c.liberacoes, 1u);
    EXPECT_GE(c.travas, 1u);
    // Outside the scope nothing is counted.
    zerarContagem();
    static std::string* volatile fora = nullptr;
    fora = new std::string(100, 'x');
    delete fora;
    EXPECT_EQ(contagem().alocacoes, 0u);
}

TEST(TempoReal, EveryUnitOnTheNullDeviceThreadNeitherAllocatesNorLocks) {
    AudioContext ctx;
    GrafoCompleto grafo(ctx);
    MotorDeAudio engine(ctx);
    zunda::testing::TempDir pasta;
    std::string erro;
    auto gravador = zunda::platform::GravadorWav::abrir((pasta.path() / "g.wav").string(), 44100, erro);
    ASSERT_TRUE(gravador) << erro;
    engine.usarCopia(gravador.get());
    engine.definirRoteamento(4);
    engine.usarFonte(&grafo);
    zunda::platform::DispositivoNulo nulo(4, 44100, 300);  // a buffer that is not a whole number of quanta
    zerarContagem();
    ASSERT_TRUE(nulo.start(engine));
    for (int k = 0; k < 40; ++k) {
        mexer(grafo, ctx, k);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    nulo.stop();
    const auto c = contagem();
    engine.usarCopia(nullptr);
    gravador->fechar();

    EXPECT_GT(nulo.buffersPulled(), 10);
    EXPECT_GT(gravador->framesGravados(), 0u);
    EXPECT_EQ(ctx.droppedCommands(), 0u);
    float janela[2048];
    grafo.analisador.getFloatTimeDomainData(janela, 2048);
    double pico = 0;
    for (float v : janela)
        pico = std::max(pico, static_cast<double>(std::fabs(v)));
    EXPECT_GT(pico, 0.01);  // the graph really sounded
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
}

TEST(TempoReal, EveryUnitOfflineNeitherAllocatesNorLocks) {
    AudioContext ctx;
    GrafoCompleto grafo(ctx);
    OfflineRenderer render(ctx);
    zerarContagem();
    for (int k = 0; k < 40; ++k) {
        mexer(grafo, ctx, k);
        render.render(grafo, 1000);
    }
    if (!guardaAtiva()) GTEST_SKIP() << "sanitizer build: the guard is off";
    const auto c = contagem();
    EXPECT_EQ(c.alocacoes, 0u);
    EXPECT_EQ(c.liberacoes, 0u);
    EXPECT_EQ(c.travas, 0u);
}
