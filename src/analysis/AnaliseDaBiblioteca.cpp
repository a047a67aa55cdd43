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
    } catch (...) {
        r = RespostaAnalise{};
        r.erro = mensagemDaFalha(std::current_exception());
    }
    return r;
}

std::string mensagemDaFalha(std::exception_ptr falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const std::bad_alloc&) {
        return "memória insuficiente para analisar a faixa";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "falha desconhecida na análise";
    }
}

}  // namespace zunda::analysis
