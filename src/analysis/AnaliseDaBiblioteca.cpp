#include "analysis/AnaliseDaBiblioteca.h"

#include <exception>
#include <new>

#include "analysis/AnaliseEmBlocos.h"

namespace zunda::analysis {

RespostaAnalise analisarFaixa(std::span<const float> mono, double sr) {
    RespostaAnalise r;
    try {
        AnaliseEmBlocos a(sr, mono.size());
        a.bloco(mono);
        r = a.resultado();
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
