#include "engine/deck/FaixaDoDeck.h"

#include "platform/Texto.h"

namespace zunda::engine {

NomeDaFaixa parseName(const std::string& fileName) {
    platform::ArtistaETitulo n = platform::artistaETituloDoArquivo(fileName);
    return {std::move(n.artista), std::move(n.titulo)};
}

}  // namespace zunda::engine
