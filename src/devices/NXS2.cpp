#include "devices/NXS2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zunda::devices {

using nxs2::Controle;

namespace {

constexpr double kSegundosPorVoltaDoKnob = 1.5;  // VINYL SPEED ADJUST at full turn

// Nearest multiple of `passo`, halves upward.
double encaixar(double v, double passo) {
    return std::floor(v / passo + 0.5) * passo;
}

int indiceDoPad(const Controle* linha) {
    int k = 0;
    for (const Controle& c : nxs2::CONTROLES()) {
        if (&c == linha) return k;
        if (c.id == "hotcue") ++k;
    }
    return -1;
}

const Controle& linhaDe(std::string_view id) {
    for (const Controle& c : nxs2::CONTROLES())
        if (c.id == id) return c;
    return nxs2::CONTROLES().front();
}

}  // namespace

NXS2::NXS2(DeckDoPlayer& deck, platform::Clock& clock, OpcoesNXS2 opcoes)
    : deck_(deck),
      clock_(clock),
      opcoes_(std::move(opcoes)),
      fases_(nxs2::FASE_DO_CONTROLE(), opcoes_.fase),
      inicioMs_(clock.now()),
      jog_(deck, clock),
      niveis_(nxs2::CONTROLES().size(), 0.0),
      ultimoQuadroMs_(inicioMs_) {
    knobs_ = {{"jogadjust", 0.5}, {"vinyltouch", 0}, {"vinylrelease", 0}};
    tela_.titulo = opcoes_.nome;
    jog_.aoTocar = [this](const std::string& lugar) {
        if (opcoes_.aoTocar) opcoes_.aoTocar(lugar);
    };
    // Shows +0.00 and ±10; nothing reaches the deck at construction.
    mostrarTempo();
    jogEstado_ = estadoDoJog(deck_, modoJog_, ToqueJog::nenhum);
}

Aparencia NXS2::aparenciaDe(std::string_view id, Elemento e) const {
    return aparencia(Dispositivo::player, e, fases_.estado(id), clock_.now() - inicioMs_, segurado(id));
}

Aparencia NXS2::aparenciaDaSerigrafia(std::string_view texto, Ponto onde) const {
    const std::string_view dono = nxs2::donoDaSerigrafia(texto, onde);
    if (dono.empty()) return {};
    return aparencia(Dispositivo::player, Elemento::serigrafia, fases_.estado(dono), clock_.now() - inicioMs_);
}

bool NXS2::segurado(std::string_view id) const {
    for (const auto& [_, g] : gestos_)
        if (g.id == id) return true;
    return false;
}

double NXS2::valorKnob(std::string_view id) const {
    auto it = knobs_.find(id);
    return it == knobs_.end() ? 0 : it->second;
}

std::optional<NXS2::Alvo> NXS2::alvoEm(Ponto p) const {
    const auto linhas = nxs2::CONTROLES();
    for (auto it = linhas.rbegin(); it != linhas.rend(); ++it)
        if (it->contem(p)) return Alvo{it->id, &*it};
    if (nxs2::FADER_MOLDURA.contem(p)) return Alvo{"tempo", nullptr};
    if (nxs2::JOG.contem(p)) return Alvo{"jog", nullptr};
    return std::nullopt;
}

std::optional<NXS2::Alvo> NXS2::alvoDoPonteiro(const Ponteiro& p) const {
    if (auto alvo = alvoEm(p.ponto())) return alvo;
    const double meio = kMeioAlvoMinimoPx / std::max(p.pxPorUnidade, 1e-9);
    const Controle* melhor = nullptr;
    double menor = 0;
    for (const Controle& c : nxs2::CONTROLES()) {
        // Knobs are dragged from where they are drawn; PLAY and CUE are large,
        // and CUE's release is judged on its own shape.
        if (c.tipo == nxs2::Tipo::knob || c.id == "play" || c.id == "cue") continue;
        const Ponto m = c.centro();
        // The control's own extent, grown to the minimum target on each side.
        const double rx = std::max(meio, c.circular ? c.circulo.r : (c.caixa.x1 - c.caixa.x0) / 2);
        const double ry = std::max(meio, c.circular ? c.circulo.r : (c.caixa.y1 - c.caixa.y0) / 2);
        if (std::abs(p.x - m.x) > rx || std::abs(p.y - m.y) > ry) continue;
        const double d = distancia(p.ponto(), m);
        if (!melhor || d < menor) {
            melhor = &c;
            menor = d;
        }
    }
    if (!melhor) return std::nullopt;
    return Alvo{melhor->id, melhor};
}

void NXS2::pointerDown(const Ponteiro& p) {
    if (opcoes_.travado) return;
    pointerCancel(p.id);  // a press whose release never came
    Gesto g;
    const auto alvo = alvoDoPonteiro(p);
    if (!alvo) {
        g.tipo = Tipo::vazio;
        gestos_[p.id] = g;
        return;
    }
    // Controls of later phases are on the panel but dead.
    if (fases_.fechado(alvo->id)) return;
    g.id = alvo->id;
    g.linha = alvo->linha;
    if (alvo->id == "play") {
        g.tipo = Tipo::play;
        deck_.togglePlay();
    } else if (alvo->id == "cue") {
        g.tipo = Tipo::cue;
        deck_.cueDown();
    } else if (alvo->id == "tempo") {
        g.tipo = Tipo::fader;
        tempoPeloPonteiro(p.y);
    } else if (alvo->id == "jog") {
        if (jog_.apertar(p.ponto(), modoJog_)) {
            g.tipo = Tipo::jog;
        } else {
            g = {};
        }
    } else if (alvo->linha && alvo->linha->tipo == nxs2::Tipo::knob) {
        g.tipo = Tipo::knob;
        g.yInicial = p.y;
        g.valorInicial = valorKnob(alvo->id);
    } else {
        g.tipo = Tipo::botao;
    }
    if (g.tipo != Tipo::nenhum) gestos_[p.id] = g;
}

void NXS2::pointerMove(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    Gesto& g = it->second;
    switch (g.tipo) {
        case Tipo::cue:
            // Leaving the button ends a held preview, as a release would.
            if (!g.linha->contem(p.ponto()) && deck_.cueHeld()) deck_.cueUp();
            break;
        case Tipo::knob: {
            const double px = (g.yInicial - p.y) * p.pxPorUnidade;
            mudarKnob(g.id, limitar(g.valorInicial + px / kPxKnobPlayer, 0, 1));
            break;
        }
        case Tipo::fader:
            tempoPeloPonteiro(p.y);
            break;
        case Tipo::jog:
            jog_.mover(p.ponto(), valorKnob("jogadjust"));
            break;
        default:
            break;
    }
}

void NXS2::pointerUp(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    const Gesto g = it->second;
    gestos_.erase(it);
    switch (g.tipo) {
        case Tipo::cue:
            if (g.linha->contem(p.ponto())) deck_.cueUp();
            break;
        case Tipo::botao: {
            // A click: pressed and released on the same part.
            const auto alvo = alvoDoPonteiro(p);
            if (alvo && alvo->linha == g.linha) clique(*alvo, p.shift);
            break;
        }
        case Tipo::vazio: {
            // TIME MODE is small: a click on empty case near it is for it.
            if (alvoEm(p.ponto()) || fases_.fechado("timemode")) break;
            const Controle& tm = linhaDe("timemode");
            if (distancia(p.ponto(), tm.centro()) * p.pxPorUnidade <= kAlcanceTimeModePx)
                clique({"timemode", &tm}, p.shift);
            break;
        }
        case Tipo::jog:
            jog_.soltar();
            break;
        default:
            break;
    }
}

void NXS2::pointerCancel(int id) {
    auto it = gestos_.find(id);
    if (it == gestos_.end()) return;
    const Gesto g = it->second;
    gestos_.erase(it);
    if (g.tipo == Tipo::jog) jog_.soltar();
    // A cancelled press must not leave the cue preview playing.
    if (g.tipo == Tipo::cue && deck_.cueHeld()) deck_.cueUp();
}

void NXS2::clique(const Alvo& alvo, bool shift) {
    const std::string_view id = alvo.id;
    if (id == "timemode") {
        restante_ = !restante_;
    } else if (id == "range") {
        trocarRange();
    } else if (id == "mastertempo") {
        deck_.setKeylock(!deck_.keylock());
    } else if (id == "temporeset") {
        reset_ = !reset_;
        aplicarTempo();
    } else if (id == "jogmode") {
        modoJog_ = modoJog_ == ModoJog::vinyl ? ModoJog::cdj : ModoJog::vinyl;
        deck_.setVinyl(modoJog_ == ModoJog::vinyl);
    } else if (id == "hotcue") {
        const int k = indiceDoPad(alvo.linha);
        deck_.hotCue(k, shift);
        avisar("hotcue", k);
    } else if (id == "loopin") {
        deck_.loopInOuAjuste();
        avisar("loopin");
    } else if (id == "loopout") {
        deck_.loopOutOuAjuste();
        avisar("loopout");
    } else if (id == "reloop") {
        if (deck_.loopActive()) {
            deck_.exitLoop();
        } else {
            deck_.reloop();
        }
        avisar("reloop", deck_.loopActive() ? 1 : 0);
    } else if (id == "beatloop") {
        const double beats = shift ? 8 : 4;
        deck_.beatLoop(beats);
        avisar("beatloop", beats);
    } else if (id == "metade") {
        deck_.loopScale(0.5);
        avisar("metade");
    } else if (id == "dobro") {
        deck_.loopScale(2);
        avisar("dobro");
    } else if (id == "quantize") {
        const bool novo = !deck_.quantize();
        deck_.setQuantize(novo);
        avisar("quantize", novo ? 1 : 0);
    } else if (id == "slip") {
        const bool novo = !deck_.slip();
        deck_.setSlip(novo);
        avisar("slip", novo ? 1 : 0);
    } else if (id == "beatsync") {
        sincronizar();
        avisar("beatsync");
    } else if (id == "master") {
        const bool novo = !deck_.isMaster();
        deck_.setMaster(novo);
        avisar("master", novo ? 1 : 0);
    }
    // The rest are drawn and open in their phase but have no action.
}

std::string NXS2::dicaEm(const Ponteiro& p) const {
    const auto alvo = alvoDoPonteiro(p);
    if (!alvo) return {};
    const std::string_view id = alvo->id;
    const auto simNao = [](bool v) { return std::string(v ? "ligado" : "desligado"); };
    const auto pct = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; };
    if (id == "play") return std::string("PLAY/PAUSE: ") + (deck_.playing() ? "tocando" : "parado");
    if (id == "cue") return "CUE (segure para ouvir do ponto de cue)";
    if (id == "tempo") return "TEMPO " + tela_.tempoPct + " % (faixa " + tela_.range + ")";
    if (id == "jog") return std::string("Prato (JOG), modo ") + (modoJog_ == ModoJog::vinyl ? "VINYL" : "CDJ");
    if (id == "mastertempo") return "MASTER TEMPO: " + simNao(deck_.keylock());
    if (id == "temporeset") return "TEMPO RESET: " + simNao(reset_);
    if (id == "quantize") return "QUANTIZE: " + simNao(deck_.quantize());
    if (id == "slip") return "SLIP: " + simNao(deck_.slip());
    if (id == "beatsync") return std::string("BEAT SYNC: ") + (deck_.synced() ? "sincronizado" : "não sincronizado");
    if (id == "master") return "MASTER: " + simNao(deck_.isMaster());
    if (id == "range") return "TEMPO RANGE: " + std::string(range().nome);
    if (id == "timemode") return std::string("TIME MODE: ") + (restante_ ? "tempo restante" : "tempo decorrido");
    if (id == "loopin" || id == "loopout" || id == "reloop") {
        const char* nome = id == "loopin" ? "LOOP IN" : id == "loopout" ? "LOOP OUT" : "RELOOP/EXIT";
        return std::string(nome) + ": loop " + (deck_.loopActive() ? "ligado" : "desligado");
    }
    if (id == "hotcue") {
        const int k = indiceDoPad(alvo->linha);
        const auto cues = deck_.hotCues();
        const std::string nome = std::string("HOT CUE ") + static_cast<char>('A' + k);
        if (k < 0 || k >= static_cast<int>(cues.size()) || !cues[static_cast<std::size_t>(k)])
            return nome + ": vazio (aperte para marcar)";
        const auto faixa = deck_.track();
        const double s = *cues[static_cast<std::size_t>(k)] / (faixa ? faixa->sr : 44100);
        char buf[48];
        std::snprintf(buf, sizeof buf, ": em %d:%04.1f (Shift apaga)", static_cast<int>(s) / 60, std::fmod(s, 60));
        return nome + buf;
    }
    if (alvo->linha && alvo->linha->tipo == nxs2::Tipo::knob) {
        std::string nome(alvo->linha->rotulo.empty() ? id : alvo->linha->rotulo);
        std::replace(nome.begin(), nome.end(), '\n', ' ');
        return nome + ": " + pct(valorKnob(id));
    }
    std::string nome(alvo->linha && !alvo->linha->rotulo.empty() ? alvo->linha->rotulo : id);
    std::replace(nome.begin(), nome.end(), '\n', ' ');
    return nome;
}

void NXS2::sincronizar() {
    if (!opcoes_.outro) return;
    deck_.syncTo(*opcoes_.outro);
    if (!deck_.synced()) {
        recusaDoSyncMs_ = clock_.now();
        return;
    }
    recusaDoSyncMs_.reset();
    // Shown, not applied again: applying would end the sync.
    tempoPct = deck_.tempo();
    mostrarTempo();
}

void NXS2::avisar(const std::string& controle, std::optional<double> valor) {
    if (opcoes_.aoMexer) opcoes_.aoMexer(controle, valor);
}

void NXS2::mudarKnob(std::string_view id, double valor) {
    auto it = knobs_.find(id);
    if (it == knobs_.end()) return;
    it->second = valor;
    if (id == "vinyltouch") deck_.send(ConfigDoPrato{valor * kSegundosPorVoltaDoKnob, std::nullopt});
    if (id == "vinylrelease") deck_.send(ConfigDoPrato{std::nullopt, valor * kSegundosPorVoltaDoKnob});
}

void NXS2::tempoPeloPonteiro(double y) {
    const double t = limitar((y - nxs2::kFaderTopo) / nxs2::kFaderCurso, 0, 1);
    setTempo(encaixar((2 * t - 1) * range().max, range().passo));
}

void NXS2::setTempo(double pct) {
    tempoPct = std::round(pct * 100) / 100;
    aplicarTempo();
}

void NXS2::passoTempo(int dir) {
    const double passo = dir < 0 ? -range().passo : range().passo;
    setTempo(limitar(tempoPct + passo, -range().max, range().max));
}

void NXS2::trocarRange() {
    indiceRange_ = (indiceRange_ + 1) % static_cast<int>(nxs2::RANGES.size());
    setTempo(limitar(encaixar(tempoPct, range().passo), -range().max, range().max));
}

void NXS2::aplicarTempo() {
    const double aplicado = tempoAplicado();
    deck_.setTempo(aplicado);
    mostrarTempo();
    if (opcoes_.aoMudarTempo) opcoes_.aoMudarTempo(aplicado);
}

void NXS2::mostrarTempo() {
    // The cap follows the panel's value even while TEMPO RESET holds the deck at 0.
    capaY_ = nxs2::kFaderTopo + ((tempoPct / range().max + 1) / 2) * nxs2::kFaderCurso;
    tela_.tempoPct = formatarTempoPct(tempoAplicado());
    tela_.range = std::string(range().nome);
}

void NXS2::desenhar() {
    LampadasNXS2 l;
    const bool pisca = static_cast<long long>(std::floor(clock_.now() / kPiscaMs)) % 2 == 0;
    const bool tocando = deck_.playing();
    const auto faixa = deck_.track();
    l.play = tocando;
    if (!tocando) l.cue = std::abs(deck_.livePos() - deck_.cuePoint()) <= kCueProximo || pisca;
    l.mastertempo = deck_.keylock();
    l.temporeset = reset_;
    l.usb = faixa.has_value();
    if (fases_.aberto("hotcue")) {
        const auto cues = deck_.hotCues();
        for (int k = 0; k < 4; ++k)
            l.hotcue[k] = cues[k].has_value();
        l.quantize = deck_.quantize();
        l.slip = deck_.slip();
        l.beatsync = deck_.synced();
        if (recusaDoSyncMs_) {
            const double desde = clock_.now() - *recusaDoSyncMs_;
            if (desde < kRecusaDoSyncMs) {
                l.beatsync = static_cast<long long>(std::floor(desde / kPiscaDaRecusaMs)) % 2 == 0;
            } else {
                recusaDoSyncMs_.reset();
            }
        }
        l.master = deck_.isMaster();
        l.loopin = l.loopout = l.reloop = deck_.loopActive();
    }
    lampadas_ = l;
    const double agora = clock_.now();
    const auto linhas = nxs2::CONTROLES();
    for (size_t i = 0; i < linhas.size(); ++i)
        niveis_[i] =
            aproximarLampada(niveis_[i], lampadaAcesa(linhas[i]), agora - ultimoQuadroMs_, kTransicaoLampadaPlayerMs);
    ultimoQuadroMs_ = agora;
    atualizarTela();
    jogEstado_ = estadoDoJog(deck_, modoJog_, jog_.toque());
}

void NXS2::atualizarTela() {
    tela_.mt = deck_.keylock();
    const auto faixa = deck_.track();
    // Without a track the screen keeps what it last showed.
    if (!faixa || faixa->sr <= 0) return;
    const double s = deck_.livePos() / faixa->sr;
    tela_.tempo = formatarTempoDaTela(restante_ ? faixa->duration - s : s, restante_);
    tela_.bpm = formatarBpm(deck_.bpm());
    montarOnda(faixa->picos, deck_.beatIndex(), tela_.onda);
}

double NXS2::nivelDaLampada(const Controle& linha) const {
    const auto linhas = nxs2::CONTROLES();
    if (&linha < linhas.data() || &linha >= linhas.data() + linhas.size()) return 0;
    return niveis_[static_cast<size_t>(&linha - linhas.data())];
}

bool NXS2::lampadaAcesa(const Controle& linha) const {
    const std::string_view id = linha.id;
    const LampadasNXS2& l = lampadas_;
    if (id == "play") return l.play;
    if (id == "cue") return l.cue;
    if (id == "mastertempo") return l.mastertempo;
    if (id == "temporeset") return l.temporeset;
    if (id == "usb") return linha.tipo == nxs2::Tipo::moldura && l.usb;
    if (id == "hotcue") {
        const int k = indiceDoPad(&linha);
        return k >= 0 && k < 4 && l.hotcue[k];
    }
    if (id == "quantize") return l.quantize;
    if (id == "slip") return l.slip;
    if (id == "beatsync") return l.beatsync;
    if (id == "master") return l.master;
    if (id == "loopin") return l.loopin;
    if (id == "loopout") return l.loopout;
    if (id == "reloop") return l.reloop;
    return false;
}

}  // namespace zunda::devices
