#include "platform/CofreComReserva.h"

namespace zunda::platform {

CofreComReserva::CofreComReserva(std::unique_ptr<CofreDeSegredos> chaveiro, std::unique_ptr<CofreDeSegredos> reserva)
    : chaveiro_(std::move(chaveiro)), reserva_(std::move(reserva)) {}

void CofreComReserva::usarReserva(const std::string& erroDoChaveiro) {
    aviso_ = "O chaveiro do sistema não respondeu (" + erroDoChaveiro +
             "); o acesso ao Spotify fica num arquivo só seu na pasta de dados.";
}

void CofreComReserva::ler(const std::string& nome, AoLer aoLer) {
    const Vivo::Sinal vivo = vivo_.sinal();
    chaveiro_->ler(nome, [this, vivo, nome, aoLer](std::optional<std::string> valor, const std::string& erro) {
        if (!vivo) return;
        if (valor) return aoLer(std::move(valor), {});
        if (!erro.empty()) usarReserva(erro);
        // Nothing in the keyring: an earlier run may have used the file.
        reserva_->ler(nome, aoLer);
    });
}

void CofreComReserva::gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) {
    const Vivo::Sinal vivo = vivo_.sinal();
    chaveiro_->gravar(nome, valor, [this, vivo, nome, valor, aoGravar](const std::string& erro) {
        if (!vivo) return;
        if (erro.empty()) {
            aviso_.clear();
            reserva_->apagar(nome, nullptr);
            if (aoGravar) aoGravar({});
            return;
        }
        usarReserva(erro);
        reserva_->gravar(nome, valor, aoGravar);
    });
}

void CofreComReserva::apagar(const std::string& nome, AoGravar aoGravar) {
    const Vivo::Sinal vivo = vivo_.sinal();
    reserva_->apagar(nome, nullptr);
    chaveiro_->apagar(nome, [vivo, aoGravar](const std::string& erro) {
        if (!vivo) return;
        if (aoGravar) aoGravar(erro);
    });
}

}  // namespace zunda::platform
