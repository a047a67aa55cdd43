#include "analysis/AnaliseDaBiblioteca.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "analysis/Silencio.h"
#include "analysis/Tempo.h"

namespace zunda::analysis {

RespostaAnalise analisarFaixa(std::span<const float> mono, double sr) {
    RespostaAnalise r;
    try {
        if (!(sr > 0)) throw std::invalid_argument("taxa de amostragem inválida");
        // The decks' own detector, so the collection's grid and the decks' agree.
        // Near-silence has no tempo and no key (a key of confidence 0).
        const bool silencio = silencioso(mono);
        const TempoRecord t = silencio ? TempoRecord{} : detectTempo(mono, sr);
        r.bpm = t.bpm;
        r.confianca = t.confidence;
        r.tom = silencio ? Tom{} : detectarTomZunda(mono, sr);
        r.ondas = ondasCdj(mono, sr);
        r.primeiroMs = t.firstBeat / sr * 1000;
        EnergiaESecoes es = energiaESecoes(mono, sr, t.bpm, r.primeiroMs);
        r.energia = es.energia;
        r.secoes = std::move(es.secoes);
    } catch (const std::bad_alloc&) {
        r = RespostaAnalise{};
        r.erro = "memória insuficiente para analisar a faixa";
    } catch (const std::exception& e) {
        r = RespostaAnalise{};
        r.erro = e.what();
    } catch (...) {
        r = RespostaAnalise{};
        r.erro = "falha desconhecida na análise";
    }
    return r;
}

}  // namespace zunda::analysis
