// importarMapa on any text under any of the names a user's file may carry:
// a mapping or an ErroDeMapa with its message, nothing else. A mapping it
// accepts must survive being saved and read again (the panel's export).

#include <cstdlib>

#include "Alvo.h"
#include "controller/ImportarMapa.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // The first byte picks the file's name: the format is told by the content
    // first, so every name must cope with every content.
    static const char* const kNomes[] = {"mapa.json", "DDJ.midi.xml", "mapa.zundamap.json",
                                         "mapa.tsi",  "mapa.csv",     "mapa"};
    zunda::fuzz::Leitor l(dados, tamanho);
    const char* nome = kNomes[l.byte() % std::size(kNomes)];
    zunda::controller::MapaImportado r;
    try {
        r = zunda::controller::importarMapa(nome, l.texto());
    } catch (const zunda::controller::ErroDeMapa&) {
        return 0;
    }
    const std::string salvo = zunda::controller::textoParaExportar(r.mapa);
    try {
        const auto relido = zunda::controller::importarMapa("de-volta.zundamap.json", salvo);
        if (relido.mapa.controles.size() != r.mapa.controles.size()) std::abort();
    } catch (const zunda::controller::ErroDeMapa&) {
        std::abort();  // our own file refused
    }
    return 0;
}
