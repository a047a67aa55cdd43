// Per-frame costs of the device models: the player's frame (lamps, screen
// texts, waveform window, jog), the peaks of a whole track, and the mixer's
// pointer hit-test and snapshot.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "devices/DJM900.h"
#include "devices/NXS2.h"
#include "devices/TelaNXS2.h"
#include "platform/Clock.h"

namespace {

using namespace zunda::devices;

// A deck playing a 5-minute track at 124 BPM.
class DeckParado final : public DeckDoPlayer {
public:
    std::vector<float> picos = std::vector<float>(124 * 5 * 16, 0.5f);
    double pos = 44100 * 61.3;

    void togglePlay() override {}
    void cueDown() override {}
    void cueUp() override {}
    void hotCue(int, bool) override {}
    void loopInOuAjuste() override {}
    void loopOutOuAjuste() override {}
    void exitLoop() override {}
    void reloop() override {}
    void beatLoop(double) override {}
    void loopScale(double) override {}
    void setTempo(double) override {}
    void setKeylock(bool) override {}
    void setVinyl(bool) override {}
    void setSlip(bool) override {}
    void syncTo(DeckDoPlayer&) override {}
    void send(const ConfigDoPrato&) override {}
    void setQuantize(bool) override {}
    void setMaster(bool) override {}
    void jogTouch(bool, double) override {}
    void jogMove(double) override {}
    void bend(double) override {}
    bool playing() const override { return true; }
    bool cueHeld() const override { return false; }
    double cuePoint() const override { return 0; }
    double livePos() const override { return pos; }
    std::optional<FaixaDoPlayer> track() const override { return FaixaDoPlayer{300, 44100, picos}; }
    bool keylock() const override { return false; }
    bool quantize() const override { return true; }
    bool slip() const override { return false; }
    bool synced() const override { return false; }
    bool isMaster() const override { return false; }
    double tempo() const override { return 0; }
    bool loopActive() const override { return false; }
    std::array<std::optional<double>, 8> hotCues() const override { return {}; }
    double bpm() const override { return 124; }
    double beatIndex() const override { return pos / 44100 * 124 / 60; }
};

void BM_DesenharNXS2(benchmark::State& state) {
    DeckParado deck;
    zunda::platform::ManualClock relogio;
    NXS2 player(deck, relogio, OpcoesNXS2{.fase = 99});
    for (auto _ : state) {
        deck.pos += 735;  // one frame at 60 Hz
        player.desenhar();
        benchmark::DoNotOptimize(player.tela().onda.barras.data());
    }
}
BENCHMARK(BM_DesenharNXS2);

void BM_CalcularPicos5min(benchmark::State& state) {
    std::vector<float> audio(44100 * 300);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<float>(std::sin(i * 0.01) * ((i / 22050) % 7) / 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(calcularPicos(audio, 44100, 124));
}
BENCHMARK(BM_CalcularPicos5min)->Unit(benchmark::kMillisecond);

void BM_DJM900ToqueEEstado(benchmark::State& state) {
    zunda::platform::ManualClock relogio;
    DJM900 mixer(relogio, OpcoesDJM900{.fase = 99});
    double y = 241;
    for (auto _ : state) {
        // A fader drag step (the hit-test runs at the press) and a snapshot.
        mixer.pointerDown({214.5, y});
        y = y >= 292 ? 241 : y + 0.5;
        mixer.pointerMove({214.5, y});
        mixer.pointerUp({214.5, y});
        benchmark::DoNotOptimize(mixer.estado());
    }
}
BENCHMARK(BM_DJM900ToqueEEstado);

}  // namespace
