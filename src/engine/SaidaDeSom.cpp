#include "engine/SaidaDeSom.h"

#include <cmath>

#include "platform/AudioNullDevice.h"
#include "platform/AudioRtDevice.h"

namespace zunda::engine {

std::unique_ptr<platform::AudioDevice> SaidaDeSom::abrirPlacaDoSistema(double sampleRate, std::string& erro) {
    return platform::AudioRtDevice::abrir(sampleRate, erro);
}

SaidaDeSom::SaidaDeSom(AudioContext& ctx, AbrirPlaca abrirPlaca) : engine_(ctx), abrirPlaca_(std::move(abrirPlaca)) {}

SaidaDeSom::~SaidaDeSom() {
    parar();
}

std::string SaidaDeSom::iniciar(const OpcoesDeSaida& opcoes) {
    if (rodando_) return {};
    const double taxa = context().sampleRate();
    if (!opcoes.gravar.empty()) {
        std::string erro;
        gravador_ = platform::AudioWavRecorder::abrir(opcoes.gravar, static_cast<int>(std::lround(taxa)), erro);
        if (!gravador_) return erro;
    }
    engine_.setTap(gravador_.get());
    mudo_ = opcoes.mudo;
    semPlaca_ = false;
    erroDaPlaca_.clear();
    if (!mudo_ && abrirPlaca_) {
        dispositivo_ = abrirPlaca_(taxa, erroDaPlaca_);
        if (dispositivo_ && !dispositivo_->start(engine_)) {
            erroDaPlaca_ = dispositivo_->erro();
            dispositivo_.reset();
        }
        semPlaca_ = !dispositivo_;
    }
    if (!dispositivo_) {
        dispositivo_ = std::make_unique<platform::AudioNullDevice>(2, taxa);
        dispositivo_->start(engine_);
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
    modo_ = (modo == 4 && canaisDoDispositivo() >= 4) ? 4 : 2;
    engine_.setRouting(modo_);
    return modo_;
}

std::string SaidaDeSom::textoDaPilula(int modo, bool mudo, bool semPlaca) {
    if (modo == 4) return "Saída 4 canais · fone 3-4";
    std::string t = "Saída 2 canais";
    if (mudo)
        t += " · mudo";
    else if (semPlaca)
        t += " · sem placa de som";
    return t;
}

}  // namespace zunda::engine
