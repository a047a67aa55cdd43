#pragma once
// The collection's analysis of one track fed block by block as it decodes, so
// a two-hour mix never sits in memory: every analyser keeps only its running
// state and its small per-hop results, and all of them take each sample in one
// loop. The results are the very ones of the whole-signal functions (which run
// this same code over one block).
//
// The CDJ waveforms and the key read fractions of the whole track, so they need
// its length before the first sample: the decoder's forecast. When the stream
// turns out longer or shorter (a damaged file, a container that misstates its
// length), those two are redone in a second pass over the samples, now that the
// length is known; nothing else is.
//
// Thread rules: one object per thread; no shared state.

#include <cstddef>
#include <optional>
#include <span>

#include "analysis/AnaliseDaBiblioteca.h"
#include "analysis/Ataques.h"
#include "analysis/CromaCurto.h"
#include "analysis/EnergiaEmBlocos.h"
#include "analysis/OndasCdjEmBlocos.h"
#include "analysis/Silencio.h"
#include "analysis/TomZunda.h"

namespace zunda::analysis {

class AnaliseEmBlocos {
public:
    // Throws std::invalid_argument for a rate that is not positive.
    AnaliseEmBlocos(double sr, std::size_t quadrosPrevistos);

    // The next samples of the mono signal.
    void bloco(std::span<const float> mono) {
        blocoDoRitmo(mono);
        blocoDaHarmonia(mono);
    }
    // The same, in two halves that share no state, so two threads may feed
    // them side by side (each half's blocks in order): the rhythm (attacks,
    // energy, level, the count of samples) and the harmony (chroma, waveforms,
    // key). Both must have seen every block before the result.
    void blocoDoRitmo(std::span<const float> mono);
    void blocoDaHarmonia(std::span<const float> mono);

    // After the last block: whether the waveforms and the key must see the
    // samples again (the stream's length was not the forecast one).
    bool precisaDeOutraPassagem() const { return !segunda_ && quadros_ != previstos_; }
    // Starts that second pass; feed every block again, then ask for the result.
    void outraPassagem();

    // Samples taken in the first pass.
    std::size_t quadros() const { return quadros_; }

    // After the last block (of the second pass, when there was one). A track
    // under the silence floor gets no tempo and a key of confidence 0.
    RespostaAnalise resultado();

private:
    double sr_;
    std::size_t previstos_;
    std::size_t quadros_ = 0;
    bool segunda_ = false;
    Ataques ataques_;
    EnergiaEmBlocos energia_;
    CromaCurto croma_;
    OndasCdjEmBlocos ondas_;
    TomZunda tom_;
    NivelRms nivel_;
};

}  // namespace zunda::analysis
