#pragma once
// Secrets in files only the user can read: a folder "segredos" (0700) in the
// data folder, one file (0600) per secret, replaced whole on every write so a
// crash leaves the old value or the new one. The fallback where no keyring answers.
//
// Thread rules: UI thread only (the CofreDeSegredos rules); answers at once.

#include <filesystem>

#include "platform/CofreDeSegredos.h"

namespace zunda::platform {

class CofreEmArquivo final : public CofreDeSegredos {
public:
    explicit CofreEmArquivo(const std::filesystem::path& pastaDeDados);
    void ler(const std::string& nome, AoLer aoLer) override;
    void gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) override;
    void apagar(const std::string& nome, AoGravar aoGravar) override;
    const std::filesystem::path& pasta() const { return pasta_; }

private:
    std::filesystem::path pasta_;
};

}  // namespace zunda::platform
