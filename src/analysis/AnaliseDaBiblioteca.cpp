#include "analysis/AnaliseDaBiblioteca.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "analysis/Tempo.h"

namespace zunda::analysis {

RespostaAnalise analisarFaixa(std::span<const float> mono, double sr) {
    RespostaAnalise r;
    try {
        if (!(sr > 0)) throw std::invalid_argument("taxa de amostragem inválida");
        // The decks' own detector, so the collection's grid and the decks' agree.
        const TempoRecord t = detectTempo(mono, sr);
        r.bpm = t.bpm;
        r.confianca = t.confidence;
        r.tom = detectarTomZunda(mono, sr);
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
