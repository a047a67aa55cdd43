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
    engine_.usarCopia(gravador_.get());
    mudo_ = opcoes.mudo;
    opcoesDaPlaca_ = opcoes.placa;
    semPlaca_ = false;
    erroDaPlaca_.clear();
    abrirDispositivo();
    if (!dispositivo_) {
        if (gravador_) gravador_->fechar();
        engine_.usarCopia(nullptr);
        gravador_.reset();
        return "nenhum dispositivo de som abriu";
    }
    rodando_ = true;
    rotear(2);
    return {};
}

// The card with the chosen options, else the null device.
void SaidaDeSom::abrirDispositivo() {
    const double taxa = context().sampleRate();
    // The plain opening serves the default options (and is what a caller
    // that replaces it means).
    const bool comOpcoes =
        dispositivos_.abrirPlacaCom && (!dispositivos_.abrirPlaca || opcoesDaPlaca_ != platform::OpcoesDaPlaca{});
    if (!mudo_ && (comOpcoes || dispositivos_.abrirPlaca)) {
        dispositivo_ = comOpcoes ? dispositivos_.abrirPlacaCom(taxa, opcoesDaPlaca_, erroDaPlaca_)
                                 : dispositivos_.abrirPlaca(taxa, erroDaPlaca_);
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
}

std::string SaidaDeSom::trocarPlaca(const platform::OpcoesDaPlaca& opcoes) {
    opcoesDaPlaca_ = opcoes;
    if (!rodando_ || mudo_) return {};
    // The old device stops before the new one pulls from the same engine.
    if (dispositivo_) dispositivo_->stop();
    dispositivo_.reset();
    erroDaPlaca_.clear();
    semPlaca_ = false;
    abrirDispositivo();
    rotear(modo_);
    return erroDaPlaca_;
}

void SaidaDeSom::parar() {
    if (dispositivo_) dispositivo_->stop();
    engine_.usarCopia(nullptr);
    if (gravador_) gravador_->fechar();
    rodando_ = false;
}

int SaidaDeSom::rotear(int modo) {
    if (modo == 4 && canaisDoDispositivo() >= 4) {
        modo_ = 4;
    } else if (modo == MotorDeAudio::kDividido && canaisDoDispositivo() >= 2) {
        modo_ = MotorDeAudio::kDividido;
    } else {
        modo_ = 2;
    }
    engine_.definirRoteamento(modo_);
    return modo_;
}

std::string SaidaDeSom::textoDaPilula() const {
    std::string t = textoDaPilula(modo_, mudo_, semPlaca_);
    if (!mudo_ && dispositivo_ && dispositivo_->contaFalhas()) {
        const std::uint64_t n = dispositivo_->falhas();
        t += " · " + std::to_string(n) + (n == 1 ? " falha" : " falhas");
    }
    return t;
}

std::string SaidaDeSom::textoDaPilula(int modo, bool mudo, bool semPlaca) {
    std::string t = modo == 4                         ? "Saída 4 canais · fone 3-4"
                    : modo == MotorDeAudio::kDividido ? "Saída 2 canais · fone dividido"
                                                      : "Saída 2 canais";
    if (mudo)
        t += " · mudo";
    else if (semPlaca)
        t += " · sem placa de som";
    return t;
}

}  // namespace zunda::engine
