#include "controller/TabelaDeAcoes.h"

#include <algorithm>
#include <cmath>

namespace zunda::controller {
namespace {

// The loop sizes as the action names write them.
constexpr std::array<const char*, 8> kTamanhosEscritos = {"0.25", "0.5", "1", "2", "4", "8", "16", "32"};

// About 720 steps per platter turn, and a turn carries 1.8 s of music.
constexpr double kPassosPorVolta = 720;
constexpr double kSegundosPorVolta = 1.8;
constexpr double kVelocidadeMaxima = 14;
constexpr double kBendPorPasso = 0.012;
constexpr double kBendMaximo = 0.5;
constexpr double kSoltaScratchMs = 40;
constexpr double kSoltaBendMs = 120;

bool pressionado(double v) {
    return v != 0;
}

double bendDe(double valor) {
    return std::clamp(valor * kBendPorPasso, -kBendMaximo, kBendMaximo);
}

bool ligado(const ValorDeControle& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const double* d = std::get_if<double>(&v)) return *d != 0;
    return false;
}

}  // namespace

TabelaDeAcoes::TabelaDeAcoes(Lado deck1, Lado deck2, MixerControlavel& mixer, ColecaoControlavel& colecao,
                             platform::Clock& clock)
    : lados_{deck1, deck2}, mixer_(mixer), colecao_(colecao), clock_(clock) {
    registrarDeck(1);
    registrarDeck(2);
    registrarGlobais();
}

TabelaDeAcoes::~TabelaDeAcoes() {
    cancelarSolta(1);
    cancelarSolta(2);
}

Acoes TabelaDeAcoes::acoes() const {
    Acoes acoes;
    for (const auto& par : funcoes_) {
        acoes.emplace(par.first, [funcao = par.second](double valor, const Mensagem&) { funcao(valor); });
    }
    return acoes;
}

bool TabelaDeAcoes::executar(const std::string& acao, double valor) const {
    const auto it = funcoes_.find(acao);
    if (it == funcoes_.end()) return false;
    it->second(valor);
    return true;
}

void TabelaDeAcoes::registrarDeck(int n) {
    const std::string d = "deck" + std::to_string(n) + ".";
    const std::string N = std::to_string(n);
    DeckControlavel& deck = lados_[n - 1].deck;
    PainelCdjControlavel& cdj = lados_[n - 1].cdj;
    auto& f = funcoes_;

    f[d + "play"] = [&deck](double v) {
        if (pressionado(v)) deck.togglePlay();
    };
    f[d + "cue"] = [&deck](double v) { pressionado(v) ? deck.cueDown() : deck.cueUp(); };
    f[d + "sync"] = [&deck, &cdj](double v) {
        if (!pressionado(v)) return;
        deck.syncToOutro();
        cdj.mostrarTempo(deck.tempo());
    };
    f[d + "shift"] = [](double) {};  // SHIFT layers arrive as messages of their own
    f[d + "pitch"] = [&cdj](double v) {
        // The top of the slider (0) is the range's minus end.
        const double passo = cdj.passoTempo();
        const double bruto = (2 * v - 1) * cdj.tempoMaximo();
        cdj.setTempo(passo > 0 ? std::round(bruto / passo) * passo : bruto);
    };
    f[d + "jogtoque"] = [this, n, &deck](double v) {
        jog_[n - 1].toque = pressionado(v);
        deck.jogTouch(jog_[n - 1].toque, 0);
    };
    f[d + "jog"] = [this, n](double v) { prato(n, v); };
    f[d + "jogborda"] = [this, n](double v) { borda(n, v); };
    f[d + "jogbusca"] = [&deck](double v) {
        if (!deck.temFaixa()) return;
        deck.jump(deck.livePos() + v * deck.sampleRate() * 0.25, deck.playing());
    };
    f[d + "loopin"] = [&deck](double v) {
        if (pressionado(v)) deck.loopInOuAjuste();
    };
    f[d + "loopout"] = [&deck](double v) {
        if (pressionado(v)) deck.loopOutOuAjuste();
    };
    f[d + "reloop"] = [&deck](double v) {
        if (!pressionado(v)) return;
        deck.loopActive() ? deck.exitLoop() : deck.reloop();
    };
    for (int k = 1; k <= 8; ++k) {
        const std::string K = std::to_string(k);
        f[d + "hotcue" + K] = [&deck, k](double v) {
            if (pressionado(v)) deck.hotCue(k - 1, false);
        };
        f[d + "apagarcue" + K] = [&deck, k](double v) {
            if (pressionado(v)) deck.hotCue(k - 1, true);
        };
        const double tamanho = kTamanhosDeLoop[k - 1];
        const Funcao beatLoop = [&deck, tamanho](double v) {
            if (!pressionado(v)) return;
            deck.loopActive() ? deck.exitLoop() : deck.beatLoop(tamanho);
        };
        f[d + "beatloop" + K] = beatLoop;
        f[d + "beatloopN" + kTamanhosEscritos[k - 1]] = beatLoop;
    }
    for (const char* controle : {"fader", "trim", "hi", "mid", "low"}) {
        f["mix." + std::string(controle) + N] = [this, controle, n](double v) { mixer_.definir(controle, v, n); };
    }
    f["mix.cfx" + N] = [this, n](double v) {
        const ValorDeControle cor = mixer_.valor("corfx", std::nullopt);
        const std::string* efeito = std::get_if<std::string>(&cor);
        if (!efeito || *efeito != "filter") mixer_.definir("corfx", std::string("filter"), std::nullopt);
        mixer_.definir("cor", v, n);
    };
    f["mix.cue" + N] = [this, n](double v) {
        if (pressionado(v)) mixer_.definir("cue", !ligado(mixer_.valor("cue", n)), n);
    };
    f["lib.carregar" + N] = [this, n](double v) {
        if (!pressionado(v) || colecao_.quantidade() <= 0) return;
        colecao_.carregar(colecao_.selecionada(), n);
    };
}

void TabelaDeAcoes::registrarGlobais() {
    auto& f = funcoes_;
    f["mix.crossfader"] = [this](double v) { mixer_.definir("crossfader", v, std::nullopt); };
    f["mix.fxon"] = [this](double v) {
        if (pressionado(v)) mixer_.definir("fxon", !ligado(mixer_.valor("fxon", std::nullopt)), std::nullopt);
    };
    f["mix.fxnivel"] = [this](double v) { mixer_.definir("fxnivel", v, std::nullopt); };
    f["lib.navegar"] = [this](double v) {
        // One row per message whatever the encoder's step count.
        const int passo = v > 0 ? 1 : v < 0 ? -1 : 0;
        const int ultima = std::max(0, colecao_.quantidade() - 1);
        colecao_.selecionar(std::clamp(colecao_.selecionada() + passo, 0, ultima));
    };
    f["lib.entrar"] = [](double) {};
}

void TabelaDeAcoes::prato(int n, double valor) {
    EstadoJog& s = jog_[n - 1];
    DeckControlavel& deck = lados_[n - 1].deck;
    const double agora = clock_.now();
    const double intervalo = s.ultJog ? std::max(4.0, agora - *s.ultJog) / 1000 : 0.016;
    s.ultJog = agora;
    cancelarSolta(n);
    if (s.toque) {
        const double rate = std::clamp((valor / kPassosPorVolta) * kSegundosPorVolta / intervalo, -kVelocidadeMaxima,
                                       kVelocidadeMaxima);
        deck.jogMove(rate);
        // The record stops under the hand when the platter stops turning.
        armarSolta(n, kSoltaScratchMs, [this, n, &deck] {
            if (jog_[n - 1].toque) deck.jogMove(0);
        });
    } else {
        deck.bend(bendDe(valor));
        armarSolta(n, kSoltaBendMs, [&deck] { deck.bend(0); });
    }
}

void TabelaDeAcoes::borda(int n, double valor) {
    DeckControlavel& deck = lados_[n - 1].deck;
    cancelarSolta(n);
    deck.bend(bendDe(valor));
    armarSolta(n, kSoltaBendMs, [&deck] { deck.bend(0); });
}

void TabelaDeAcoes::armarSolta(int n, double ms, std::function<void()> aoSoltar) {
    cancelarSolta(n);
    jog_[n - 1].solta = clock_.setTimeout(ms, [this, n, aoSoltar = std::move(aoSoltar)] {
        jog_[n - 1].solta.reset();
        aoSoltar();
    });
}

void TabelaDeAcoes::cancelarSolta(int n) {
    if (auto& solta = jog_[n - 1].solta) {
        clock_.cancel(*solta);
        solta.reset();
    }
}

}  // namespace zunda::controller
