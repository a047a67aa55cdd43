#pragma once
// The program's own store, decoder and tag reader for the tests' collections,
// as the composition roots hand them over.

#include <memory>

#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/taglib/LeitorTagLib.h"

namespace zunda::testes {

// Fills in what the options leave empty.
inline library::Biblioteca::Opcoes comPlataforma(library::Biblioteca::Opcoes o) {
    if (!o.abrirBanco) o.abrirBanco = &library::BancoDeFaixas::abrir;
    if (!o.decodificador) o.decodificador = std::make_shared<platform::DecodificadorFFmpeg>(44100);
    if (!o.etiquetas) o.etiquetas = std::make_shared<platform::LeitorTagLib>();
    return o;
}

}  // namespace zunda::testes
