#pragma once
// Secrets in the system keyring through QtKeychain (the Secret Service on
// Linux, the Keychain on macOS). Never falls back to plain storage itself:
// where no keyring answers the jobs fail, and CofreComReserva takes over.
//
// Thread rules: UI thread only; answers come from the Qt event loop.

#include <QString>

#include "platform/CofreDeSegredos.h"

namespace zunda::platform {

class CofreQtKeychain final : public CofreDeSegredos {
public:
    // `servico`: the name the entries are filed under in the keyring.
    explicit CofreQtKeychain(QString servico = QStringLiteral("Zunda DJ")) : servico_(std::move(servico)) {}
    void ler(const std::string& nome, AoLer aoLer) override;
    void gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) override;
    void apagar(const std::string& nome, AoGravar aoGravar) override;

private:
    QString servico_;
};

}  // namespace zunda::platform
