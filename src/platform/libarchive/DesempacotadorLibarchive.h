#pragma once
// .tar.gz packages read from memory with libarchive (gzip, and the tar
// dialects: ustar, pax, GNU). Files are written with the system's own calls,
// never through libarchive's disk writer: only plain files and folders, no
// link followed, nothing outside the destination.
//
// Thread rules: any thread; an instance is used by one thread at a time.

#include "platform/Desempacotador.h"

namespace zunda::platform {

class DesempacotadorLibarchive final : public Desempacotador {
public:
    std::optional<std::vector<EntradaDoPacote>> entradas(std::string_view pacote) override;
    std::optional<std::string> lerArquivo(std::string_view pacote, std::string_view caminho,
                                          std::size_t limite) override;
    void extrair(std::string_view pacote, std::string_view prefixo, const std::filesystem::path& destino) override;
};

}  // namespace zunda::platform
