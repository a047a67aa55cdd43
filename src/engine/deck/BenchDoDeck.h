#pragma once
// The engine load benchmark: could a cheap device carry the decks? It renders
// 20 seconds through the same transport processor and deck output, offline and
// as fast as the machine allows, and compares the time with real time ("144×
// tempo real": one second of audio costs 1/144 s of one core). A second
// measurement times a track load (decoding plus tempo analysis), which is what
// the DJ waits for in front of the screen.
//
// Thread rules: the calling thread is the UI thread of a tool (zunda-cli); the
// renders run on it, the load uses the deck's and the analyzer's workers.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Analyzer.h"
#include "engine/deck/AudioDaFaixa.h"
#include "engine/deck/Deck.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"

namespace zunda::engine {

struct Cenario {
    std::string cenario;
    int decks = 1;
    bool keylock = false;
    double rate = 1;  // deck 0 at this rate, every other deck at 2 - rate
    KeylockQualidade qualidade = KeylockQualidade::Alta;
};

struct ResultadoCenario {
    std::string cenario;
    double ms = 0;          // CPU time of the render (the record shows it rounded)
    double xTempoReal = 0;  // seconds rendered / seconds taken
    double cpu = 0;         // percent of one core
    double rms = 0;         // left channel, every 97th sample
    bool vale = false;      // rms > 0.01: a silent render means a deck did not load
};

struct ResultadoCarregamento {
    double duracao = 0;  // seconds of the track
    double decodeMs = 0;
    double analiseMs = 0;  // from the start of the load until the track is analysed
    bool analisou = false;
    double decode5min = 0;  // scaled to a five-minute track
    double analise5min = 0;
    std::string erro;  // not empty: the measurement failed
};

// A load with a known grid (a collection record) until it plays.
struct ResultadoTocavel {
    double tocavelMs = 0;         // from the load until the deck plays it (its playhead moves)
    double completoMs = 0;        // until the whole file is on the deck
    bool analisouNoDeck = false;  // the deck ran an analysis of its own (it must not)
    std::string erro;             // not empty: the measurement failed
};

inline constexpr double kSegundosPorCenario = 20;

// The warm-up ("aquecimento", discarded) and the measured scenarios: one and
// two decks without keylock, two with the high-quality keylock (the worst
// case, the program's default) and two with the fast one.
const std::vector<Cenario>& cenariosDoBench();

// A 128 BPM groove made in code (kick, off-beat hats, a bass line), stereo at
// `sr`, so the benchmark runs anywhere.
PonteiroDoAudio grooveDeTeste(double sr, double segundos = 32);

// Renders one scenario for kSegundosPorCenario at the track's sample rate.
ResultadoCenario rodarCenario(const Cenario& c, const PonteiroDoAudio& track);

// The warm-up, then the measured scenarios; returns their results.
std::vector<ResultadoCenario> bench(const PonteiroDoAudio& track);

// Times decoding the file and loading it on the deck until it is analysed
// (looking every 25 ms, at most 10 s), after removing the tempo cache from
// `store` so the analysis really runs. `ui` is the tool's UI-thread queue;
// `decodificador` the one the deck loads with.
ResultadoCarregamento benchCarregamento(Deck& deck, const platform::Decodificador& decodificador,
                                        analysis::TrackAnalyzer& analyzer, platform::KeyValueStore& store,
                                        platform::ManualDispatcher& ui, const std::filesystem::path& file);

// Times Deck::carregarConhecida of `file` with the grid in `t`, as the window loads a
// collection record: `naUi` runs on the UI side as the load takes the deck
// (the window's own work there, such as reading the record's waveforms).
// Then PLAY, rendering quanta by hand until the playhead moves. Looks every
// millisecond, at most 10 s.
ResultadoTocavel benchTocavel(Deck& deck, platform::ManualDispatcher& ui, const std::filesystem::path& file,
                              std::shared_ptr<FaixaDoDeck> t, const std::function<void()>& naUi);

}  // namespace zunda::engine
