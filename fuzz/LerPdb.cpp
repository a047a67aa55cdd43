// lerPdb on any bytes: either a refusal (ErroDePdb) or what could be read;
// never a crash, a hang or a read outside the input. The check made before a
// file is read whole (conferirCabecalhoDePdb) sees the same bytes first. A
// file that reads whole row by row carries into a new file that reads whole,
// every kept track row in it.

#include <algorithm>
#include <cstdlib>

#include "Alvo.h"
#include "drive/JuncaoDoPendrive.h"
#include "drive/Pdb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    try {
        zunda::drive::conferirCabecalhoDePdb(std::span(dados, std::min<std::size_t>(tamanho, 4096)), tamanho);
    } catch (const zunda::drive::ErroDePdb&) {
    }
    try {
        const zunda::drive::ResumoPdb r = zunda::drive::lerPdb(std::span(dados, tamanho));
        // Every row read came from the input's pages: a file of n pages cannot list
        // more rows than fit in them.
        std::size_t linhas = 0;
        for (const auto& [tabela, n] : r.tabelas)
            linhas += n;
        if (linhas > tamanho) std::abort();
    } catch (const zunda::drive::ErroDePdb&) {
    }
    try {
        std::string porque;
        const auto nosso = [](const std::string& c) { return c.size() % 2 == 0; };
        if (auto j = zunda::drive::prepararJuncao(std::span(dados, tamanho), nosso, porque)) {
            zunda::drive::PlanoDoPendrive p;
            zunda::drive::juntar(p, *j);
            const zunda::drive::ResumoPdb novo = zunda::drive::lerPdb(zunda::drive::montarBanco(p));
            if (novo.incompleto || novo.faixas.size() != j->faixasMantidas) std::abort();
        }
    } catch (const zunda::drive::ErroDePdb&) {
    }
    return 0;
}
