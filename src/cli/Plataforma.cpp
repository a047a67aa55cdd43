#include "cli/Plataforma.h"

#include <memory>
#include <ostream>

#include "library/banco/BancoDeFaixas.h"
#include "platform/Pastas.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/sqlite/SqliteKeyValueStore.h"
#include "platform/taglib/LeitorTagLib.h"

namespace zunda::cli {

library::Biblioteca::Opcoes opcoesDaColecao(const std::optional<std::filesystem::path>& banco) {
    library::Biblioteca::Opcoes o;
    o.banco = banco;
    o.abrirBanco = &library::BancoDeFaixas::abrir;
    o.guardarCopia = &library::BancoDeFaixas::guardarCopiaBoa;
    o.comoVoltarACopia = &library::BancoDeFaixas::comoVoltarACopia;
    o.decodificador = std::make_shared<platform::DecodificadorFFmpeg>(44100);
    o.etiquetas = std::make_shared<platform::LeitorTagLib>();
    return o;
}

std::unique_ptr<platform::KeyValueStore> ajustesExistentes(const std::optional<std::filesystem::path>& banco,
                                                           std::ostream& erros) {
    const std::filesystem::path arquivo = banco.value_or(platform::caminhoDoBanco());
    std::error_code ec;
    if (std::filesystem::is_regular_file(arquivo, ec)) {
        try {
            return std::make_unique<platform::SqliteKeyValueStore>(arquivo);
        } catch (const std::exception& e) {
            erros << "não li os ajustes em " << arquivo.string() << ": " << e.what() << "\n";
        }
    }
    return std::make_unique<platform::MemoryKeyValueStore>();
}

std::unique_ptr<library::Biblioteca> abrirColecao(platform::Dispatcher& ui,
                                                  const std::optional<std::filesystem::path>& banco,
                                                  const std::string& verbo, const std::string& nadaFeito,
                                                  std::ostream& erros) {
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(banco);
    opcoes.analisarFila = false;
    auto b = std::make_unique<library::Biblioteca>(ui, opcoes);
    b->restaurar();
    if (!b->falhaDoBanco().empty()) {
        erros << verbo << ": " << b->falhaDoBanco() << ". " << nadaFeito << "\n";
        return nullptr;
    }
    return b;
}

}  // namespace zunda::cli
