#pragma once
// Track records as the collection hands them to the drive export.

#include <memory>
#include <string>

#include "library/Faixa.h"

namespace zunda::testing {

inline std::shared_ptr<const analysis::OndasCdj> ondasDeTeste(std::size_t pontos = 150) {
    auto o = std::make_shared<analysis::OndasCdj>();
    o->prev400.h.assign(400, 20);
    o->prev400.w.assign(400, 3);
    o->prev100.h.assign(100, 9);
    o->detalhe.h.assign(pontos, 17);
    o->detalhe.w.assign(pontos, 2);
    o->cor.assign(pontos, {1, 2, 3, 17});
    o->prev1200.assign(1200, {1, 2, 3, 4, 5, 6});
    return o;
}

inline library::Faixa faixaDeTeste(std::string titulo, std::string artista, std::string arquivo,
                                   std::int64_t tamanho = 1000) {
    library::Faixa f;
    f.titulo = std::move(titulo);
    f.artista = std::move(artista);
    f.arquivo = arquivo;
    f.caminho = "/musica/" + arquivo;
    f.tamanho = tamanho;
    f.estado = library::kPronta;
    f.bpm = 128;
    f.primeiroMs = 250;
    f.duracao = 180;
    f.tom = analysis::Tom{"Am", 9, true, "8A", 0.5};
    f.energia = 7;
    f.hotCues = {{1, 250, "Intro"}, {2, 30250, "Drop"}};
    f.memoria = {{250}};
    f.ondas = ondasDeTeste();
    f.temOndas = true;
    return f;
}

}  // namespace zunda::testing
