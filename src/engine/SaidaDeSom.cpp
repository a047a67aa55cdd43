#include "engine/SaidaDeSom.h"

#include <cmath>

namespace zunda::engine {

SaidaDeSom::SaidaDeSom(AudioContext& ctx, platform::DispositivosDeSaida dispositivos)
    : engine_(ctx), dispositivos_(std::move(dispositivos)) {}

SaidaDeSom::~SaidaDeSom() {
    parar();
}

std::string SaidaDeSom::iniciar(const OpcoesDeSaida& opcoes) {
    if (rodando_) return {};
    const double taxa = context().sampleRate();
    if (!opcoes.gravar.empty()) {
        std::string erro = "não há como gravar " + opcoes.gravar;
        if (dispositivos_.abrirGravador)
            gravador_ = dispositivos_.abrirGravador(opcoes.gravar, static_cast<int>(std::lround(taxa)), erro);
        if (!gravador_) return erro;
    }
    engine_.setTap(gravador_.get());
    mudo_ = opcoes.mudo;
    semPlaca_ = false;
    erroDaPlaca_.clear();
    if (!mudo_ && dispositivos_.abrirPlaca) {
        dispositivo_ = dispositivos_.abrirPlaca(taxa, erroDaPlaca_);
        if (dispositivo_ && !dispositivo_->start(engine_)) {
            erroDaPlaca_ = dispositivo_->erro();
            dispositivo_.reset();
        }
        semPlaca_ = !dispositivo_;
    }
    if (!dispositivo_ && dispositivos_.abrirNulo) {
        dispositivo_ = dispositivos_.abrirNulo(2, taxa);
        if (dispositivo_ && !dispositivo_->start(engine_)) dispositivo_.reset();
    }
    if (!dispositivo_) {
        if (gravador_) gravador_->fechar();
        engine_.setTap(nullptr);
        gravador_.reset();
        return "nenhum dispositivo de som abriu";
    }
    rodando_ = true;
    rotear(2);
    return {};
}

void SaidaDeSom::parar() {
    if (dispositivo_) dispositivo_->stop();
    engine_.setTap(nullptr);
    if (gravador_) gravador_->fechar();
    rodando_ = false;
}

int SaidaDeSom::rotear(int modo) {
    if (modo == 4 && canaisDoDispositivo() >= 4) {
        modo_ = 4;
    } else if (modo == AudioEngine::kDividido && canaisDoDispositivo() >= 2) {
        modo_ = AudioEngine::kDividido;
    } else {
        modo_ = 2;
    }
    engine_.setRouting(modo_);
    return modo_;
}

std::string SaidaDeSom::textoDaPilula(int modo, bool mudo, bool semPlaca) {
    if (modo == 4) return "Saída 4 canais · fone 3-4";
    std::string t = modo == AudioEngine::kDividido ? "Saída 2 canais · fone dividido" : "Saída 2 canais";
    if (mudo)
        t += " · mudo";
    else if (semPlaca)
        t += " · sem placa de som";
    return t;
}

}  // namespace zunda::engine
