#include "devices/BeatFxDJM900.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace zunda::devices {

namespace {
constexpr double kTapAcesoMs = 90;
constexpr size_t kTapsGuardados = 5;
}  // namespace

TelaFx telaFxInicial() {
    return {"ECHO", false, "MASTER", "128.0", "AUTO", "1", "469 ms"};
}

BeatFxDJM900::BeatFxDJM900(const ValoresDJM900& valores, platform::Clock& clock,
                           std::function<double(const std::string& canal)> bpmDe)
    : valores_(valores), clock_(clock), bpmDe_(std::move(bpmDe)) {
    for (const EfeitoBeat& e : EFEITOS_BEAT())
        passoFx_.push_back(e.inicial);
}

const EfeitoBeat& BeatFxDJM900::efeitoAtual() const {
    const EfeitoBeat* e = efeitoBeat(valores_.texto("beatfx"));
    return e ? *e : EFEITOS_BEAT()[1];
}

int BeatFxDJM900::indiceAtual() const {
    return static_cast<int>(&efeitoAtual() - EFEITOS_BEAT().data());
}

Valor BeatFxDJM900::passo() const {
    return rotuloPasso(efeitoAtual(), passoFx_[static_cast<size_t>(indiceAtual())]);
}

std::optional<Valor> BeatFxDJM900::escolherPasso(const Valor& v) {
    const auto i = indicePasso(efeitoAtual(), v);
    if (!i) return std::nullopt;
    passoFx_[static_cast<size_t>(indiceAtual())] = *i;
    return rotuloPasso(efeitoAtual(), *i);
}

Valor BeatFxDJM900::passoVizinho(int seta) const {
    return rotuloPasso(efeitoAtual(), passoFx_[static_cast<size_t>(indiceAtual())] + seta);
}

double BeatFxDJM900::bpmFx() const {
    if (valores_.texto("autotap") == "TAP" && valores_.numero("tap") > 0) return valores_.numero("tap");
    double bpm = bpmAuto_;
    if (bpmDe_) {
        const double daMusica = bpmDe_(valores_.texto("fxcanal"));
        if (daMusica != 0) bpm = daMusica;
    }
    return bpm > 0 ? bpm : kBpmFxPadrao;
}

BeatAtual BeatFxDJM900::beatAtual() const {
    const EfeitoBeat& e = efeitoAtual();
    const int i = passoFx_[static_cast<size_t>(indiceAtual())];
    BeatAtual b;
    b.efeito = std::string(e.id);
    b.nome = std::string(e.nome);
    b.beat = rotuloPasso(e, i);
    b.fracao = fracaoPasso(e, i);
    b.bpm = bpmFx();
    if (b.fracao) b.ms = std::round(60000 / b.bpm * *b.fracao);
    b.canal = valores_.texto("fxcanal");
    b.ligado = valores_.ligado("fxon");
    b.nivel = valores_.numero("fxnivel");
    b.modo = valores_.texto("autotap");
    b.freq = valores_.bandas();
    return b;
}

double BeatFxDJM900::baterTap() {
    const double agora = clock_.now();
    while (!taps_.empty() && agora - taps_.front() > kTapJanelaMs)
        taps_.pop_front();
    taps_.push_back(agora);
    while (taps_.size() > kTapsGuardados)
        taps_.pop_front();
    if (taps_.size() >= 2) {
        const double media = (taps_.back() - taps_.front()) / static_cast<double>(taps_.size() - 1);
        tapBpm_ = std::round(60000 / media * 10) / 10;
    }
    ultimoTapMs_ = agora;
    return tapBpm_;
}

bool BeatFxDJM900::tapRecente() const {
    return ultimoTapMs_ && clock_.now() - *ultimoTapMs_ <= kTapAcesoMs;
}

double BeatFxDJM900::faseDaBatida() const {
    const double periodo = 60000 / bpmFx();
    return std::fmod(clock_.now(), periodo) / periodo;
}

TelaFx BeatFxDJM900::telaFx(bool ligado) const {
    TelaFx t;
    if (!ligado) return t;  // without power every field is empty
    const BeatAtual b = beatAtual();
    t.efeito = b.nome;
    t.efeitoAceso = b.ligado;
    t.canal = b.canal == "MASTER" ? "MST" : b.canal;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", b.bpm);
    t.bpm = buf;
    t.modo = b.modo;
    if (const double* pct = comoNumero(b.beat)) {
        std::snprintf(buf, sizeof buf, "%s%g%%", *pct > 0 ? "+" : "", *pct);
        t.passo = buf;
        std::snprintf(buf, sizeof buf, "LEVEL %.0f", std::round(b.nivel * 100));
        t.parametro = buf;
    } else {
        t.passo = *comoTexto(b.beat);
        std::snprintf(buf, sizeof buf, "%.0f ms", b.ms.value_or(0));
        t.parametro = buf;
    }
    return t;
}

void BeatFxDJM900::recusar(const djm::Entrada& botao) {
    recusaMs_[&botao] = clock_.now();
}

double BeatFxDJM900::brilhoDoBotao(const djm::Entrada& botao) const {
    auto it = recusaMs_.find(&botao);
    if (it == recusaMs_.end()) return 1;
    const double t = (clock_.now() - it->second) / kRecusaMs;
    if (t < 0 || t >= 1) return 1;
    return 1 - 0.5 * std::sin(std::numbers::pi * t);
}

engine::djm::RotaFx BeatFxDJM900::rotaFx() const {
    engine::djm::RotaFx r;
    const std::string canal = valores_.texto("fxcanal");
    for (int c = 1; c <= 4; ++c) {
        const std::string lado = valores_.texto("assign", c);
        r.canais[static_cast<std::size_t>(c - 1)] =
            canal == std::to_string(c) || (canal == "XF-A" && lado == "A") || (canal == "XF-B" && lado == "B");
    }
    r.mic = canal == "MIC";
    r.master = canal == "MASTER";
    return r;
}

engine::djm::ConfiguracaoBeat BeatFxDJM900::configuracaoFx(bool ligado, bool reiniciar) const {
    const BeatAtual b = beatAtual();
    engine::djm::ConfiguracaoBeat e;
    e.efeito = b.efeito;
    e.bpm = b.bpm;
    e.beats = b.fracao.value_or(1);  // the percentage effects run on one beat
    e.T = 60 / e.bpm * e.beats;
    if (const double* pct = comoNumero(b.beat)) e.pct = *pct;
    e.nivel = b.nivel;
    e.on = b.ligado && ligado;
    e.bandas = {b.freq.low, b.freq.mid, b.freq.hi};
    e.reiniciar = reiniciar;
    return e;
}

}  // namespace zunda::devices
