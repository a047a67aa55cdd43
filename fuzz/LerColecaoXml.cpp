// lerColecaoXml on any bytes: a collection or an ErroDeXml, nothing else. What
// it reads must come back the same through our own writer.

#include <cstdlib>

#include "Alvo.h"
#include "library/ColecaoXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    zunda::fuzz::Leitor l(dados, tamanho);
    zunda::library::ColecaoXml c;
    try {
        c = zunda::library::lerColecaoXml(l.texto());
    } catch (const zunda::library::ErroDeXml&) {
        return 0;
    }
    try {
        const zunda::library::ColecaoXml relida = zunda::library::lerColecaoXml(zunda::library::escreverColecaoXml(c));
        if (relida.faixas.size() != c.faixas.size() || relida.raiz.filhos.size() != c.raiz.filhos.size()) std::abort();
    } catch (const zunda::library::ErroDeXml&) {
        std::abort();  // our own file refused
    }
    return 0;
}
