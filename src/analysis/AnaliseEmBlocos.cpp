#include "analysis/AnaliseEmBlocos.h"

#include <stdexcept>

#include "analysis/Compasso.h"
#include "analysis/Tempo.h"

namespace zunda::analysis {

namespace {

double taxaValida(double sr) {
    if (!(sr > 0)) throw std::invalid_argument("taxa de amostragem inválida");
    return sr;
}

}  // namespace

AnaliseEmBlocos::AnaliseEmBlocos(double sr, std::size_t quadrosPrevistos)
    : sr_(taxaValida(sr)),
      previstos_(quadrosPrevistos),
      ataques_(sr, quadrosPrevistos),
      energia_(sr, quadrosPrevistos),
      croma_(sr, quadrosPrevistos),
      ondas_(sr, quadrosPrevistos),
      tom_(sr, quadrosPrevistos) {}

void AnaliseEmBlocos::blocoDoRitmo(std::span<const float> mono) {
    if (segunda_) return;
    // A loop each, each with its filters' state in registers.
    ataques_.amostras(mono);
    energia_.amostras(mono);
    nivel_.amostras(mono);
    quadros_ += mono.size();
}

void AnaliseEmBlocos::blocoDaHarmonia(std::span<const float> mono) {
    if (segunda_) {
        for (float v : mono) {
            ondas_.amostra(v);
            tom_.amostra(v);
        }
        return;
    }
    for (float v : mono) {
        croma_.amostra(v);
        ondas_.amostra(v);
        tom_.amostra(v);
    }
}

void AnaliseEmBlocos::outraPassagem() {
    segunda_ = true;
    ondas_ = OndasCdjEmBlocos(sr_, quadros_);
    tom_ = TomZunda(sr_, quadros_);
}

RespostaAnalise AnaliseEmBlocos::resultado() {
    RespostaAnalise r;
    ataques_.concluir();
    // The decks' own detector, so the collection's grid and the decks' agree.
    // Near-silence has no tempo and no key: the detectors would lock on dither.
    const bool silencio = nivel_.silencioso();
    const TempoRecord t = silencio ? TempoRecord{} : tempoDosAtaques(ataques_);
    r.bpm = t.bpm;
    r.confianca = t.confidence;
    r.ondas = ondas_.resultado();
    r.primeiroMs = t.firstBeat / sr_ * 1000;
    r.tempoVaria = t.tempoVaria;
    r.variacaoBpm = t.variacaoBpm;
    r.compassoMs = r.primeiroMs;
    double compasso = 0, duracaoDoCompasso = 0;
    if (t.bpm > 0) {
        const double inicio = inicioDaMusica(energia_.rms(), static_cast<double>(energia_.bloco()));
        const Compasso c = acharCompasso(ataques_, croma_, t.firstBeat, 60 / t.bpm * sr_, inicio, t.metadeDoPulso);
        r.compassoMs = c.primeiro / sr_ * 1000;
        compasso = c.primeiro;
        // The music's bar: eight lines where the grid runs at twice its beat.
        duracaoDoCompasso = c.linhas * 60 / t.bpm * sr_;
    }
    // A drifting tempo's one grid misses the bars past the first minute: the
    // key then weighs every bar alike instead of each phrase's first.
    if (!silencio) r.tom = tom_.resultado(compasso, t.tempoVaria ? 0 : duracaoDoCompasso);
    EnergiaESecoes es = energia_.resultado(t.bpm, r.primeiroMs, quadros_, r.compassoMs, &croma_, &ataques_);
    r.energia = es.energia;
    r.secoes = std::move(es.secoes);
    return r;
}

}  // namespace zunda::analysis
