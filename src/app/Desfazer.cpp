#include "app/Desfazer.h"

#include <utility>

namespace zunda::app {

Desfazer::~Desfazer() {
    for (Passo& p : passos_) {
        if (p.finalizar) p.finalizar();
    }
}

void Desfazer::registrar(Passo passo, std::string aviso) {
    passos_.push_back(std::move(passo));
    aviso_ = std::move(aviso);
    emit("mudou");
}

bool Desfazer::desfazer() {
    if (passos_.empty()) {
        aviso_ = "Nada para desfazer.";
        emit("mudou");
        return false;
    }
    Passo p = std::move(passos_.back());
    passos_.pop_back();
    if (p.voltar) p.voltar();
    aviso_ = "Desfeito: " + p.texto + ".";
    emit("mudou");
    return true;
}

}  // namespace zunda::app
