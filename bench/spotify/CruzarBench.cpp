// Matching a large playlist against a large collection (the panel does this on
// the UI thread when a playlist is chosen).
#include <benchmark/benchmark.h>

#include <random>

#include "spotify/Cruzar.h"

namespace {

const char* const kPalavras[] = {"love",  "night", "dance",  "fire",  "heart", "city",  "dream", "light", "sound",
                                 "world", "time",  "summer", "blue",  "deep",  "house", "music", "feel",  "soul",
                                 "rain",  "gold",  "wild",   "storm", "star",  "moon",  "river", "echo",  "run"};

std::string titulo(std::mt19937& g, int n) {
    std::uniform_int_distribution<std::size_t> d(0, std::size(kPalavras) - 1);
    std::string t;
    for (int i = 0; i < n; ++i)
        t += std::string(i ? " " : "") + kPalavras[d(g)];
    return t;
}

void BM_Cruzar(benchmark::State& state) {
    std::mt19937 g(7);
    std::vector<std::shared_ptr<zunda::library::Faixa>> colecao;
    for (int i = 0; i < state.range(1); ++i) {
        auto f = std::make_shared<zunda::library::Faixa>();
        f->titulo = titulo(g, 1 + i % 4) + " (Original Mix)";
        f->artista = "Artista " + std::to_string(i % 500);
        f->duracao = 180 + i % 200;
        colecao.push_back(f);
    }
    std::vector<zunda::spotify::FaixaDoSpotify> playlist;
    for (int i = 0; i < state.range(0); ++i)
        playlist.push_back({titulo(g, 1 + i % 4), {"Artista " + std::to_string(i % 700)}, 200.0 + i % 150, ""});
    for (auto _ : state)
        benchmark::DoNotOptimize(zunda::spotify::cruzar(playlist, colecao));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cruzar)->Args({100, 1000})->Args({1000, 10000})->Unit(benchmark::kMillisecond);

}  // namespace
