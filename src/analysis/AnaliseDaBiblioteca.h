#pragma once
// The collection's analysis of one decoded track, as one pure function: tempo
// (with the decks' own `detectTempo`), key, CDJ waveforms, energy and sections.
// The collection runs it on its worker thread, one track at a time.
//
// Thread rules: pure, any thread.

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/EnergiaESecoes.h"
#include "analysis/OndasCdj.h"
#include "analysis/Tom.h"

namespace zunda::analysis {

// The worker's reply. On failure only `erro` is meaningful.
struct RespostaAnalise {
    std::optional<std::string> erro;  // the failure's message, or nothing on success
    double bpm = 0;
    double primeiroMs = 0;  // first beat, milliseconds (fractional)
    double confianca = 0;   // the tempo's confidence
    // Beat 1 of the first bar at or after the start of the music (the grid's
    // first line `primeiroMs` may lie before the music, a beat or more earlier).
    double compassoMs = 0;
    // The tempo really drifts (a live recording): the grid is the average
    // tempo's and `variacaoBpm` is how far the local tempo strays from it.
    bool tempoVaria = false;
    double variacaoBpm = 0;
    Tom tom;
    OndasCdj ondas;
    int energia = 0;
    std::vector<Secao> secoes;
    // Integrated loudness (EBU R128), LUFS; MedidorDeLoudness::kSemMedida when
    // none (silence, or a whole-track analysis that had only the mono mix).
    double loudness = -200;

    bool ok() const { return !erro.has_value(); }
    bool operator==(const RespostaAnalise&) const = default;
};

// Never throws: any failure inside becomes the failure reply. A track under the
// silence floor (Silencio.h) gets no tempo and a key of confidence 0.
RespostaAnalise analisarFaixa(std::span<const float> mono, double sr);

// The failure reply's text for an exception caught during an analysis.
std::string mensagemDaFalha(std::exception_ptr falha);

}  // namespace zunda::analysis
