#pragma once
// The file system the drive writer uses in the program: plain POSIX calls, with
// the flushes that make a written file and a rename durable on the device.
// Only regular files are opened for reading: a device or a FIFO has no size to
// trust and may never end.
//
// Thread rules: one thread at a time per instance.

#include "platform/SistemaDeArquivos.h"

namespace zunda::platform {

class SistemaDeArquivosPosix final : public SistemaDeArquivos {
public:
    void criarPastas(const std::filesystem::path& pasta) override;
    bool existe(const std::filesystem::path& caminho) override;
    std::uint64_t tamanho(const std::filesystem::path& arquivo) override;
    std::optional<std::int64_t> modificado(const std::filesystem::path& arquivo) override;
    std::unique_ptr<ArquivoDeSaida> criar(const std::filesystem::path& arquivo) override;
    std::unique_ptr<ArquivoDeEntrada> abrir(const std::filesystem::path& arquivo) override;
    void renomear(const std::filesystem::path& de, const std::filesystem::path& para) override;
    void sincronizarPasta(const std::filesystem::path& pasta) override;
    void remover(const std::filesystem::path& arquivo) noexcept override;
    void removerPasta(const std::filesystem::path& pasta) noexcept override;
    std::vector<ItemDaPasta> listar(const std::filesystem::path& pasta) override;
    Volume volume(const std::filesystem::path& pasta) override;
    std::unique_ptr<SistemaDeArquivos> confinadoEm(const std::filesystem::path& raiz) override;
    // flock(2) on the folder: held by the open folder, dropped by the system
    // when its holder dies.
    std::unique_ptr<Trava> travar(const std::filesystem::path& pasta) override;
};

}  // namespace zunda::platform
