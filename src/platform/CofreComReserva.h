#pragma once
// Secrets in the system keyring, or in a weaker place where it does not answer.
//
// Thread rules: UI thread only (the CofreDeSegredos rules).

#include <memory>

#include "platform/CofreDeSegredos.h"
#include "platform/Vivo.h"

namespace zunda::platform {

// The keyring first; where it fails, the file (with a one-line notice). A value
// written to the keyring is taken out of the file, so no stale copy stays behind.
class CofreComReserva final : public CofreDeSegredos {
public:
    CofreComReserva(std::unique_ptr<CofreDeSegredos> chaveiro, std::unique_ptr<CofreDeSegredos> reserva);
    void ler(const std::string& nome, AoLer aoLer) override;
    void gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) override;
    void apagar(const std::string& nome, AoGravar aoGravar) override;
    std::string aviso() const override { return aviso_; }

private:
    void usarReserva(const std::string& erroDoChaveiro);
    std::unique_ptr<CofreDeSegredos> chaveiro_;
    std::unique_ptr<CofreDeSegredos> reserva_;
    std::string aviso_;
    Vivo vivo_;
};

}  // namespace zunda::platform
