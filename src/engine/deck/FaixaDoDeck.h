#pragma once
// The deck's track object: what panels, waveform strips and sync read about the
// track on a deck. Two loaders fill it: Deck::load (a file, analysed by the
// tempo Analyzer) and the collection loader (a collection record).
//
// Thread rules: UI thread only, like the Deck that holds it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/deck/AudioDaFaixa.h"

namespace zunda::engine {

struct FaixaDoDeck {
    std::string name;  // title
    std::string artist;
    double duration = 0;  // seconds of decoded audio
    std::int64_t frames = 0;
    double sr = 44100;
    double bpm = 0;         // the track's own tempo; 0 = none
    double firstBeat = 0;   // frames
    bool analyzed = false;  // the grid can be trusted: quantize and sync need it

    std::filesystem::path file;  // Deck::load's file; identifies the analysis result
    // Deck::load's decoded audio, shared with the processor and never written:
    // what the screen's peaks are read from once the tempo is known.
    PonteiroDoAudio audio;

    // From the tempo analysis (Deck::load).
    double confidence = 0;
    int bucket = 256;
    int n = 0;
    std::vector<float> peaks;  // 2 * n: min, max per point
    std::vector<float> bands;  // 3 * n: low, mid, high RMS per point

    // From the collection loader.
    std::vector<float> picos;  // beat-aligned screen peaks, 16 columns per beat, 0..1
    std::string faixa;         // key (`chave`) of the collection record; empty when not from the collection
};

// Artist and title from a file name, by the program's one rule
// (platform::artistaETituloDoArquivo): "Artist - Title - Remix.mp3" gives
// artist "Artist" and name "Title - Remix"; without a spaced hyphen the artist
// is empty.
struct NomeDaFaixa {
    std::string artist;
    std::string name;
};

// Any thread; pure.
NomeDaFaixa parseName(const std::string& fileName);

}  // namespace zunda::engine
