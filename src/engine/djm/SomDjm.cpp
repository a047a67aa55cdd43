#include "engine/djm/SomDjm.h"

#include <algorithm>
#include <cmath>

#include "engine/djm/Ajustes.h"
#include "platform/Texto.h"

namespace zunda::engine::djm {

namespace {

using platform::minusculas;

// The bass meters listen below this, through low-passes with no peak.
constexpr double kGraveHz = 150;
constexpr double kQButterworth = 0.707;

}  // namespace

SomDjm::Faixa::Faixa(AudioContext& c, const SomDjm& som)
    : portao(c, 0.0f),
      cor(c, som.sala, som.ruido_),
      nivel(c, 2048),
      grave1(c),
      grave2(c),
      grave(c, 2048),
      seco(c, 1.0f),
      envio(c, 0.0f) {
    afinar(grave1, kGraveHz, kQButterworth);
    afinar(grave2, kGraveHz, kQButterworth);
}

SomDjm::SomDjm(AudioContext& context, std::array<FonteDoCanal, kCanais> fontes,
               std::array<std::string, kCanais> ligacoes, bool comBooth, std::array<FonteDoCanal, 2> mics)
    : ctx(context),
      mixer(context),
      sala(CorCanal::salaDeEco(context, 2.2)),
      ruido_(CorCanal::ruidoBranco(context, 2)),
      barraCanais(context, 1.0f),
      micFontes(mics),
      mic1(context, 0.0f),
      mic2(context, 0.0f),
      micHi(context, Biquad::Type::Highshelf),
      micLow(context, Biquad::Type::Lowshelf),
      micOn(context, 0.0f),
      micSeco(context, 1.0f),
      micEnvio(context, 0.0f),
      micNivel(context, 1024),
      secoMaster(context, 1.0f),
      envioMaster(context, 0.0f),
      portaoEnergia(context, 0.0f),
      medL(context, 2048),
      medR(context, 2048),
      graveMaster1(context),
      graveMasterA(context, 2048),
      margem(context, static_cast<float>(kEstagioMaster)),
      saidaMaster(context, 0.0f),
      booth(context, 0.0f),
      masterCue(context, 0.0f),
      fone(context, 0.5f),
      beatFx_(context, mixer.fx),
      janela_(2048) {
    afinar(graveMaster1, kGraveHz, kQButterworth);
    for (const char* j : {"ac", "power", "master1"})
        cabos_[j] = true;
    for (const char* j : {"master2", "rec", "digout", "send", "return", "gnd", "link", "usb"})
        cabos_[j] = false;
    cabos_["mic1"] = mics[0].pull != nullptr;
    cabos_["mic2"] = mics[0].pull != nullptr && mics[1].pull != nullptr;
    micHi.frequency.setValueAtTime(10000, ctx.currentTime());
    micLow.frequency.setValueAtTime(100, ctx.currentTime());
    cabos_["booth"] = comBooth;
    for (int i = 0; i < kCanais; ++i) {
        auto f = std::make_unique<Faixa>(ctx, *this);
        f->fonte = fontes[i];
        f->ligacao = minusculas(ligacoes[i]);
        f->seletor = ligacoes[i];
        // The engine channel reads from our input gate's block, handed over at render time.
        f->ch = &mixer.addChannel(FonteDoCanal{}, i);
        const std::string n = "ch" + std::to_string(i + 1) + "-";
        const char* analogica = (i == 0 || i == 3) ? "line" : "phono";
        for (const std::string& jack : {std::string("digital"), std::string("cd"), std::string(analogica)})
            cabos_[n + jack] = jack == f->ligacao;
        faixas[i] = std::move(f);
    }
    // Every law once, from the panel's rest positions.
    for (int c = 1; c <= kCanais; ++c) {
        setTrim(c, 0.5);
        for (const char* b : {"hi", "mid", "low"})
            setEq(c, b, 0.5);
        setCue(c, false);
        setFader(c, 1);
    }
    setMaster(0.8);
    setBooth(0);
    setMasterCue(false);
    setPhones(0.5);
    setMonitor(0.5, false);
    setMic(1, 0);
    setMic(2, 0);
    setMicEq("hi", 0.5);
    setMicEq("low", 0.5);
    setMicOn("OFF");
    aplicarCross();
    for (int c = 1; c <= kCanais; ++c)
        aplicarCor(c);
    aplicarCabos();
}

SomDjm::~SomDjm() = default;

// ---- controls ---------------------------------------------------------------------

void SomDjm::setTrim(int canal, double v) {
    if (Faixa* f = faixa(canal)) alvo(f->ch->input.gain, ganhoTrim(v), kTcTrimEq);
}

void SomDjm::setEq(int canal, const std::string& banda, double v) {
    Faixa* f = faixa(canal);
    if (!f) return;
    Biquad* b = banda == "hi" ? &f->ch->high : banda == "mid" ? &f->ch->mid : banda == "low" ? &f->ch->low : nullptr;
    if (b) alvo(b->gain, eqDb(v), kTcTrimEq);
}

void SomDjm::setCue(int canal, bool on) {
    if (Faixa* f = faixa(canal)) f->ch->setCue(on);
}

void SomDjm::setFader(int canal, double v) {
    Faixa* f = faixa(canal);
    if (!f) return;
    f->fader = v;
    alvo(f->ch->fader.gain, ganhoFader(v, curvaFader_), kTcFader);
}

void SomDjm::setCurvaFader(int curva) {
    curvaFader_ = curva;
    for (int c = 1; c <= kCanais; ++c)
        setFader(c, faixa(c)->fader);
}

void SomDjm::setCrossfader(double x) {
    cross_ = x;
    aplicarCross();
}

void SomDjm::setCurvaCross(int curva) {
    curvaCross_ = curva;
    aplicarCross();
}

void SomDjm::setAssign(int canal, const std::string& assign) {
    if (Faixa* f = faixa(canal)) {
        f->assign = assign;
        aplicarCross();
    }
}

void SomDjm::aplicarCross() {
    const LadosCross l = ladosCross(cross_, curvaCross_);
    for (auto& f : faixas) {
        f->ch->xfAssign = std::string(xfAssignDe(f->assign));
        alvo(f->ch->xf.gain, ganhoPorAssign(l, f->assign), kTcFader);
    }
}

void SomDjm::setInputSelect(int canal, const std::string& sel) {
    if (Faixa* f = faixa(canal)) {
        f->seletor = sel;
        aplicarCabos();
    }
}

void SomDjm::setMaster(double v) {
    mixer.setMasterLevel(v);
}

void SomDjm::setBooth(double v) {
    boothV_ = std::clamp(v, 0.0, 1.0);
    aplicarSaidas();
}

void SomDjm::setMasterCue(bool on) {
    alvo(masterCue.gain, on ? 1 : 0, kTcMasterCue);
}

void SomDjm::setPhones(double v) {
    phonesV_ = std::clamp(v, 0.0, 1.0);
    aplicarSaidas();
}

void SomDjm::setMonitor(double mixing, bool monoSplit) {
    if (monoSplit) {
        mixer.setMonitor("split");
    } else {
        mixer.setMonitor("master");
        mixer.setCueMix(mixing);
    }
}

void SomDjm::setMic(int qual, double v) {
    if (qual != 1 && qual != 2) return;
    micV_[qual - 1] = std::clamp(v, 0.0, 1.0);
    aplicarSaidas();
}

void SomDjm::setMicEq(const std::string& banda, double v) {
    Biquad* b = banda == "hi" ? &micHi : banda == "low" ? &micLow : nullptr;
    if (b) alvo(b->gain, (std::clamp(v, 0.0, 1.0) - 0.5) * 24, kTcMic);
}

void SomDjm::setMicOn(const std::string& modo) {
    micModo_ = modo;
    alvo(micOn.gain, modo == "OFF" ? 0 : 1, kTcMic);
}

void SomDjm::setCor(int canal, double v) {
    if (Faixa* f = faixa(canal)) {
        f->corV = std::clamp(v, 0.0, 1.0);
        aplicarCor(canal);
    }
}

void SomDjm::setCorFx(const std::string& tipo) {
    corFx_ = tipo;
    for (int c = 1; c <= kCanais; ++c)
        aplicarCor(c);
}

void SomDjm::setParametro(double p) {
    parametro_ = std::clamp(p, 0.0, 1.0);
    for (int c = 1; c <= kCanais; ++c)
        aplicarCor(c);
}

void SomDjm::setBpmFx(double bpm) {
    if (!(bpm > 0) || !std::isfinite(bpm)) return;
    bpmFx_ = bpm;
    if (corFx_ == "dubecho")
        for (int c = 1; c <= kCanais; ++c)
            aplicarCor(c);
}

void SomDjm::aplicarCor(int canal) {
    Faixa* f = faixa(canal);
    if (!f) return;
    f->cor.aplicar(corFx_, f->corV, parametro_, bpmFx_);
    // FILTER: the channel's colour pair, its resonance set by PARAMETER; neutral
    // under any other effect and within the knob's dead centre.
    Channel& ch = *f->ch;
    if (corFx_ == "filter" && corAtiva(quantoCor(f->corV))) {
        ch.setColor(f->corV);
        alvo(f->corV < 0.5 ? ch.cLow.Q : ch.cHigh.Q, qFiltroCor(f->corV, parametro_), kTcQFiltro);
    } else {
        ch.setColor(0.5);
    }
}

void SomDjm::setCabo(const std::string& jack, bool plugado) {
    cabos_[jack] = plugado;
    aplicarCabos();
}

bool SomDjm::cabo(const std::string& jack) const {
    const auto it = cabos_.find(jack);
    return it != cabos_.end() && it->second;
}

bool SomDjm::soa(int canal) const {
    const Faixa* f = faixa(canal);
    if (!f || !ligado() || !f->fonte.pull) return false;
    const std::string sel = minusculas(f->seletor);
    if (sel != f->ligacao) return false;
    return cabo("ch" + std::to_string(canal) + "-" + sel);
}

void SomDjm::aplicarSaidas() {
    const bool on = ligado();
    alvo(booth.gain, on && cabo("booth") ? boothV_ * boothV_ : 0, kTcSaida);
    alvo(fone.gain, on ? 1.6 * phonesV_ * phonesV_ : 0, kTcSaida);
    alvo(mic1.gain, on && cabo("mic1") ? 3 * micV_[0] * micV_[0] : 0, kTcMic);
    alvo(mic2.gain, on && cabo("mic2") ? 3 * micV_[1] * micV_[1] : 0, kTcMic);
}

void SomDjm::aplicarCabos() {
    const bool on = ligado();
    for (int c = 1; c <= kCanais; ++c)
        alvo(faixa(c)->portao.gain, soa(c) ? 1 : 0, kTcCabos);
    alvo(portaoEnergia.gain, on ? 1 : 0, kTcCabos);
    alvo(saidaMaster.gain, on && (cabo("master1") || cabo("master2")) ? 1 : 0, kTcCabos);
    aplicarSaidas();
}

// ---- audio thread -----------------------------------------------------------------

void SomDjm::render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& foneBus) noexcept {
    canaisIn_.clear(2);
    fxIn_.clear(2);
    cueIn_.clear(2);
    for (auto& fp : faixas) {
        Faixa& f = *fp;
        Channel& ch = *f.ch;
        f.portao.process(f.fonte.render(q), a_);
        const BlocoDeAudio& cor = ch.renderColor(f.cor.process(ch.renderEq(a_)));
        f.nivel.process(cor);
        cueIn_.mixFrom(ch.cueBlock());
        const BlocoDeAudio& out = ch.renderFader();
        f.grave1.process(out, b_);
        f.grave2.process(b_, c_);
        f.grave.process(c_);
        f.seco.process(out, b_);
        canaisIn_.mixFrom(b_);
        f.envio.process(out, b_);
        fxIn_.mixFrom(b_);
    }
    barraCanais.process(canaisIn_, soma_);
    mic1.process(micFontes[0].render(q), a_);
    mic2.process(micFontes[1].render(q), b_);
    a_.mixFrom(b_);
    micHi.process(a_, b_);
    micLow.process(b_, a_);
    micOn.process(a_, b_);
    micNivel.process(b_);
    micSeco.process(b_, a_);
    soma_.mixFrom(a_);
    micEnvio.process(b_, a_);
    fxIn_.mixFrom(a_);
    mixer.sum.process(soma_, a_);
    secoMaster.process(a_, b_);
    envioMaster.process(a_, c_);
    fxIn_.mixFrom(c_);
    // The BEAT FX insert's output passes the power gate, so no tail outlives the power.
    beatFx_.process(fxIn_, c_);
    b_.mixFrom(c_);
    portaoEnergia.process(b_, a_);
    mixer.masterGain.process(a_, b_);
    margem.process(b_, pre_);  // the master's gain staging, which its meters read
    ChannelSplitter::process(pre_, t1_, t2_);
    medL.process(t1_);
    medR.process(t2_);
    graveMaster1.process(pre_, t1_);
    graveMasterA.process(t1_);
    mixer.limiter.process(pre_, limitado_);
    saidaMaster.process(limitado_, b_);
    master.mixFrom(b_);
    booth.process(limitado_, boothOut_);
    masterCue.process(limitado_, b_);
    cueIn_.mixFrom(b_);
    fone.process(mixer.renderMonitor(limitado_, cueIn_), b_);
    foneBus.mixFrom(b_);
}

}  // namespace zunda::engine::djm
