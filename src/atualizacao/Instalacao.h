#pragma once
// The self-updatable installation on disk, and the switch between versions.
//
//   <raiz>/zunda-dj                 the launcher: runs atual/bin/zunda-dj
//   <raiz>/atual -> versoes/<v>     the version that starts (a relative symbolic link)
//   <raiz>/anterior -> versoes/<u>  the version before the last switch, kept
//                                   until the new one has started once
//   <raiz>/versoes/<v>/bin/zunda-dj, bin/zunda-cli, share/…
//
// An update writes the new version into a hidden folder beside the others,
// flushes it, renames it to versoes/<v>, and only then replaces `atual` with
// a new link in one rename(2): a crash at any point leaves either the old
// version or the new one starting, never a mixture. A program installed by
// the system's package manager (/usr/bin) has no such layout and is never
// touched.
//
// Thread rules: any thread; one instance used by one thread at a time. Every
// member does file-system I/O: call it off the UI thread, except doExecutavel,
// which only reads a few links.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Desempacotador.h"
#include "platform/SistemaDeArquivos.h"

namespace zunda::atualizacao {

class Instalacao {
public:
    // The installation the program at `executavel` (its real path, links
    // resolved) belongs to: <raiz>/versoes/<v>/bin/<programa>, <raiz>/atual a
    // link and <raiz> writable. Nothing otherwise (a system package, a build folder).
    static std::optional<Instalacao> doExecutavel(const std::filesystem::path& executavel);

    explicit Instalacao(std::filesystem::path raiz) : raiz_(std::move(raiz)) {}

    const std::filesystem::path& raiz() const { return raiz_; }
    std::filesystem::path pastaDaVersao(std::string_view versao) const { return raiz_ / "versoes" / versao; }
    // What starts after a switch: <raiz>/atual/bin/zunda-dj.
    std::filesystem::path programa() const { return raiz_ / "atual" / "bin" / "zunda-dj"; }
    // The version `atual` points at; empty when it cannot be read.
    std::string versaoAtual() const;
    // The version `anterior` points at; empty when there is none.
    std::string versaoAnterior() const;

    // Writes the package's folder `prefixo` (the package's versoes/<versao>/)
    // as versoes/<versao> and switches `atual` to it; the version it leaves
    // becomes `anterior`. Throws platform::ErroDeArquivo when anything fails;
    // `atual` is then as it was and no new folder is left behind.
    void instalar(std::string_view pacote, std::string_view prefixo, const std::string& versao,
                  platform::Desempacotador& desempacotador, platform::SistemaDeArquivos& arquivos);

    // The program running `versaoEmExecucao` has started: when `atual` points
    // at it, the version kept in `anterior` goes, and `anterior` with it.
    // Best effort: a failure leaves the old folder for the next start.
    void confirmarInicio(std::string_view versaoEmExecucao);

private:
    std::filesystem::path raiz_;
};

}  // namespace zunda::atualizacao
