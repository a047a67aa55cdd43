#include "cli/Plataforma.h"

#include <memory>

#include "library/banco/BancoDeFaixas.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/taglib/LeitorTagLib.h"

namespace zunda::cli {

library::Biblioteca::Opcoes opcoesDaColecao(const std::optional<std::filesystem::path>& banco) {
    library::Biblioteca::Opcoes o;
    o.banco = banco;
    o.abrirBanco = &library::BancoDeFaixas::abrir;
    o.decodificador = std::make_shared<platform::DecodificadorFFmpeg>(44100);
    o.etiquetas = std::make_shared<platform::LeitorTagLib>();
    return o;
}

}  // namespace zunda::cli
