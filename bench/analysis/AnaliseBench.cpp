// The cost of loading and analysing a five-minute track: decoding a 320 kbps
// MP3, the decks' tempo and waveform, and the collection's whole analysis with
// each of its steps. The track is a groove at 126 BPM over a minor cadence,
// made and encoded once per run (FLAC when this FFmpeg has no MP3 encoder).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ArquivosDeAudio.h"
#include "Sinais.h"
#include "TempDir.h"
#include "analysis/AnaliseDaBiblioteca.h"
#include "analysis/AnaliseEmFluxo.h"
#include "analysis/EnergiaESecoes.h"
#include "analysis/Mono.h"
#include "analysis/OndasCdj.h"
#include "analysis/Tempo.h"
#include "analysis/Tom.h"
#include "analysis/Waveform.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda;

namespace {

constexpr double kSr = 44100;
constexpr double kSegundos = 300;

// A five-minute stereo track is 106 MB of floats. glibc hands blocks that size
// straight back to the kernel, so every run pays for fresh pages, which costs
// far more in a virtual machine than on a desktop. Keeping freed memory in the
// heap measures the code's own work; ZUNDA_BENCH_HEAP_FRIO=1 measures it cold.
const bool kHeapQuente = [] {
    if (std::getenv("ZUNDA_BENCH_HEAP_FRIO")) return false;
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

struct Faixa {
    testing::TempDir dir;
    std::filesystem::path arquivo;
    std::vector<float> mono;
    std::string formato;

    Faixa() {
        auto x = testing::groove(126, kSegundos, kSr, 0.3);
        const auto harmonia = testing::progressao(4, true, kSr, 0.08);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += harmonia[i % harmonia.size()];
        const testing::Canais canais = {x, x};
        if (testing::temCodificador("libmp3lame")) {
            arquivo = dir.path() / "faixa.mp3";
            formato = "MP3 320 kbps";
            testing::codificar(arquivo, canais, static_cast<int>(kSr), "libmp3lame", 320000);
        } else {
            arquivo = dir.path() / "faixa.flac";
            formato = "FLAC (sem codificador MP3)";
            testing::codificar(arquivo, canais, static_cast<int>(kSr), "flac");
        }
        const auto audio = platform::DecodificadorFFmpeg().decodificar(arquivo);
        mono = analysis::monoEsquerdaDireita(audio.canais);
    }
};

const Faixa& faixa() {
    static const auto f = std::make_unique<Faixa>();
    return *f;
}

void porFaixa(benchmark::State& state) {
    state.SetLabel(faixa().formato + ", 5 min" + (kHeapQuente ? "" : ", heap frio"));
}

void BM_Decodificar(benchmark::State& state) {
    const Faixa& f = faixa();
    for (auto _ : state) {
        auto audio = platform::DecodificadorFFmpeg().decodificar(f.arquivo);
        benchmark::DoNotOptimize(audio.canais.data());
    }
    porFaixa(state);
}

// What a deck waits for: decode, mono, tempo and waveform.
void BM_DecodificarTempoEOnda(benchmark::State& state) {
    const Faixa& f = faixa();
    for (auto _ : state) {
        const auto audio = platform::DecodificadorFFmpeg().decodificar(f.arquivo);
        const auto mono = analysis::monoEsquerdaDireita(audio.canais);
        benchmark::DoNotOptimize(analysis::detectTempo(mono, kSr));
        benchmark::DoNotOptimize(analysis::buildWaveform(mono, kSr));
    }
    porFaixa(state);
}

// What the collection spends per imported track.
void BM_DecodificarEAnaliseDaBiblioteca(benchmark::State& state) {
    const Faixa& f = faixa();
    for (auto _ : state) {
        const auto audio = platform::DecodificadorFFmpeg().decodificar(f.arquivo);
        const auto mono = analysis::monoEsquerdaDireita(audio.canais);
        benchmark::DoNotOptimize(analysis::analisarFaixa(mono, kSr));
    }
    porFaixa(state);
}

// The same as the collection and zunda-cli run it: decoded block by block and
// analysed on a second thread as it decodes.
void BM_AnaliseEmFluxo(benchmark::State& state) {
    const Faixa& f = faixa();
    const platform::DecodificadorFFmpeg decodificador;
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::analisarEmFluxo(decodificador, f.arquivo));
    porFaixa(state);
}

void BM_DetectTempo(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::detectTempo(faixa().mono, kSr));
    porFaixa(state);
}

void BM_BuildWaveform(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::buildWaveform(faixa().mono, kSr));
    porFaixa(state);
}

void BM_DetectarTomZunda(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::detectarTomZunda(faixa().mono, kSr));
    porFaixa(state);
}

void BM_OndasCdj(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::ondasCdj(faixa().mono, kSr));
    porFaixa(state);
}

void BM_EnergiaESecoes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::energiaESecoes(faixa().mono, kSr, 126, 300));
    porFaixa(state);
}

}  // namespace

BENCHMARK(BM_Decodificar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodificarTempoEOnda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodificarEAnaliseDaBiblioteca)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnaliseEmFluxo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectTempo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWaveform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectarTomZunda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OndasCdj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnergiaESecoes)->Unit(benchmark::kMillisecond);
