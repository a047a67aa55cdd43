#include "controller/TabelaDeAcoes.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "SistemaMidiFalso.h"

using namespace zunda::controller;
namespace platform = zunda::platform;

namespace {

// Recording fakes: each call becomes one line of text.
class DeckGravador final : public DeckControlavel {
public:
    explicit DeckGravador(std::vector<std::string>& registro, std::string nome)
        : r_(registro), nome_(std::move(nome)) {}
    void togglePlay() override { anotar("togglePlay"); }
    void cueDown() override { anotar("cueDown"); }
    void cueUp() override { anotar("cueUp"); }
    void syncToOutro() override {
        anotar("syncToOutro");
        tempo_ = 3.25;
    }
    double tempo() const override { return tempo_; }
    void jogTouch(bool on, double rate) override { anotar("jogTouch", on, rate); }
    void jogMove(double rate) override { anotar("jogMove", rate); }
    void bend(double rate) override { anotar("bend", rate); }
    bool temFaixa() const override { return faixa; }
    double sampleRate() const override { return faixa ? 44100 : 0; }
    double livePos() const override { return 100000; }
    bool playing() const override { return tocando; }
    void jump(double pos, bool play) override { anotar("jump", pos, play); }
    void loopInOuAjuste() override { anotar("loopInOuAjuste"); }
    void loopOutOuAjuste() override { anotar("loopOutOuAjuste"); }
    bool loopActive() const override { return loop; }
    void exitLoop() override { anotar("exitLoop"); }
    void reloop() override { anotar("reloop"); }
    void hotCue(int slot, bool shift) override { anotar("hotCue", slot, shift); }
    void beatLoop(double beats) override { anotar("beatLoop", beats); }

    bool faixa = true, tocando = true, loop = false;

private:
    template <typename... T>
    void anotar(const char* op, T... args) {
        std::ostringstream s;
        s << nome_ << "." << op;
        ((s << " " << args), ...);
        r_.push_back(s.str());
    }
    std::vector<std::string>& r_;
    std::string nome_;
    double tempo_ = 0;
};

class CdjGravador final : public PainelCdjControlavel {
public:
    CdjGravador(std::vector<std::string>& registro, std::string nome) : r_(registro), nome_(std::move(nome)) {}
    double tempoMaximo() const override { return maximo; }
    double passoTempo() const override { return passo; }
    void setTempo(double pct) override {
        tempo = pct;
        r_.push_back(nome_ + ".setTempo");
    }
    void mostrarTempo(double pct) override {
        mostrado = pct;
        r_.push_back(nome_ + ".mostrarTempo");
    }
    double maximo = 10, passo = 0.05, tempo = 0, mostrado = 0;

private:
    std::vector<std::string>& r_;
    std::string nome_;
};

class MixerGravador final : public MixerControlavel {
public:
    explicit MixerGravador(std::vector<std::string>& registro) : r_(registro) {}
    void definir(const std::string& controle, const ValorDeControle& valor, std::optional<int> canal) override {
        std::ostringstream s;
        s << "mixer." << controle << (canal ? std::to_string(*canal) : "") << "=";
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    s << "nada";
                else
                    s << v;
            },
            valor);
        r_.push_back(s.str());
        valores[controle + (canal ? std::to_string(*canal) : "")] = valor;
    }
    ValorDeControle valor(const std::string& controle, std::optional<int> canal) const override {
        const auto it = valores.find(controle + (canal ? std::to_string(*canal) : ""));
        return it == valores.end() ? ValorDeControle{} : it->second;
    }
    std::map<std::string, ValorDeControle> valores;

private:
    std::vector<std::string>& r_;
};

class ColecaoGravadora final : public ColecaoControlavel {
public:
    explicit ColecaoGravadora(std::vector<std::string>& registro) : r_(registro) {}
    int quantidade() const override { return n; }
    int selecionada() const override { return sel; }
    void selecionar(int indice) override {
        sel = indice;
        r_.push_back("colecao.selecionar " + std::to_string(indice));
    }
    void carregar(int indice, int deck) override {
        r_.push_back("colecao.carregar " + std::to_string(indice) + " " + std::to_string(deck));
    }
    int n = 3, sel = 0;

private:
    std::vector<std::string>& r_;
};

class TabelaDeAcoesTest : public ::testing::Test {
protected:
    std::vector<std::string> registro;
    DeckGravador a{registro, "A"}, b{registro, "B"};
    CdjGravador cdj1{registro, "cdj1"}, cdj2{registro, "cdj2"};
    MixerGravador mixer{registro};
    ColecaoGravadora colecao{registro};
    platform::ManualClock relogio{1000};
    TabelaDeAcoes tabela{{a, cdj1}, {b, cdj2}, mixer, colecao, relogio};

    std::vector<std::string> apos(const std::string& acao, double valor) {
        registro.clear();
        EXPECT_TRUE(tabela.executar(acao, valor)) << acao;
        return registro;
    }
    using L = std::vector<std::string>;
};

TEST_F(TabelaDeAcoesTest, ButtonsActOnPressAndCueAlsoOnRelease) {
    EXPECT_EQ(apos("deck1.play", 1), L{"A.togglePlay"});
    EXPECT_EQ(apos("deck1.play", 0), L{});
    EXPECT_EQ(apos("deck2.cue", 1), L{"B.cueDown"});
    EXPECT_EQ(apos("deck2.cue", 0), L{"B.cueUp"});
    EXPECT_EQ(apos("deck1.loopin", 1), L{"A.loopInOuAjuste"});
    EXPECT_EQ(apos("deck1.loopout", 1), L{"A.loopOutOuAjuste"});
    EXPECT_EQ(apos("deck1.loopout", 0), L{});
    EXPECT_EQ(apos("deck2.hotcue8", 1), L{"B.hotCue 7 0"});
    EXPECT_EQ(apos("deck1.apagarcue3", 1), L{"A.hotCue 2 1"});
    EXPECT_EQ(apos("deck1.shift", 1), L{});
    EXPECT_EQ(apos("lib.entrar", 1), L{});
}

TEST_F(TabelaDeAcoesTest, LoopPadsExitAnActiveLoopOrStartOneOfTheirSize) {
    EXPECT_EQ(apos("deck1.beatloop1", 1), L{"A.beatLoop 0.25"});
    EXPECT_EQ(apos("deck1.beatloop8", 1), L{"A.beatLoop 32"});
    EXPECT_EQ(apos("deck2.beatloopN0.5", 1), L{"B.beatLoop 0.5"});
    EXPECT_EQ(apos("deck2.beatloopN16", 1), L{"B.beatLoop 16"});
    EXPECT_FALSE(tabela.executar("deck2.beatloopN0.125", 1));
    EXPECT_FALSE(tabela.executar("deck1.hotcue9", 1));
    EXPECT_EQ(apos("deck1.reloop", 1), L{"A.reloop"});
    a.loop = true;
    EXPECT_EQ(apos("deck1.beatloop4", 1), L{"A.exitLoop"});
    EXPECT_EQ(apos("deck1.reloop", 1), L{"A.exitLoop"});
}

TEST_F(TabelaDeAcoesTest, PitchSnapsToTheRangeStepAndSyncCopiesTheTempoToThePanel) {
    struct Caso {
        double valor, maximo, passo, tempo;
    };
    for (const Caso& c :
         {Caso{0.5, 10, 0.05, 0}, Caso{1, 10, 0.05, 10}, Caso{0, 10, 0.05, -10}, Caso{0.2, 10, 0.05, -6},
          Caso{0.7, 6, 0.02, 2.4}, Caso{0.5003, 100, 0.5, 0}, Caso{0.61, 16, 0.05, 3.5}}) {
        cdj2.maximo = c.maximo;
        cdj2.passo = c.passo;
        EXPECT_EQ(apos("deck2.pitch", c.valor), L{"cdj2.setTempo"});
        EXPECT_NEAR(cdj2.tempo, c.tempo, 1e-9) << c.valor << " ±" << c.maximo;
    }
    EXPECT_EQ(apos("deck1.sync", 1), (L{"A.syncToOutro", "cdj1.mostrarTempo"}));
    EXPECT_DOUBLE_EQ(cdj1.mostrado, 3.25);
    EXPECT_EQ(apos("deck1.sync", 0), L{});
}

TEST_F(TabelaDeAcoesTest, SearchJumpsAQuarterSecondPerStepKeepingThePlayState) {
    EXPECT_EQ(apos("deck1.jogbusca", 4), L{"A.jump 144100 1"});
    a.tocando = false;
    EXPECT_EQ(apos("deck1.jogbusca", -2), L{"A.jump 77950 0"});
    a.faixa = false;
    EXPECT_EQ(apos("deck1.jogbusca", 3), L{});
}

TEST_F(TabelaDeAcoesTest, MixerControlsAreSetOnTheirChannel) {
    EXPECT_EQ(apos("mix.fader2", 0.75), L{"mixer.fader2=0.75"});
    EXPECT_EQ(apos("mix.trim1", 0.5), L{"mixer.trim1=0.5"});
    EXPECT_EQ(apos("mix.hi1", 0.25), L{"mixer.hi1=0.25"});
    EXPECT_EQ(apos("mix.mid2", 1), L{"mixer.mid2=1"});
    EXPECT_EQ(apos("mix.low2", 0), L{"mixer.low2=0"});
    EXPECT_EQ(apos("mix.crossfader", 0.1), L{"mixer.crossfader=0.1"});
    EXPECT_EQ(apos("mix.fxnivel", 0.9), L{"mixer.fxnivel=0.9"});
    // Toggles read the mixer's current state.
    EXPECT_EQ(apos("mix.cue1", 1), L{"mixer.cue1=1"});
    EXPECT_EQ(apos("mix.cue1", 0), L{});
    EXPECT_EQ(apos("mix.cue1", 1), L{"mixer.cue1=0"});
    EXPECT_EQ(apos("mix.fxon", 1), L{"mixer.fxon=1"});
    EXPECT_EQ(apos("mix.fxon", 1), L{"mixer.fxon=0"});
}

TEST_F(TabelaDeAcoesTest, ColorFilterSwitchesTheColorFxToFilterFirst) {
    EXPECT_EQ(apos("mix.cfx1", 0.3), (L{"mixer.corfx=filter", "mixer.cor1=0.3"}));  // none selected
    EXPECT_EQ(apos("mix.cfx2", 0.6), (L{"mixer.cor2=0.6"}));
    mixer.valores["corfx"] = std::string("space");
    EXPECT_EQ(apos("mix.cfx2", 0.4), (L{"mixer.corfx=filter", "mixer.cor2=0.4"}));
}

TEST_F(TabelaDeAcoesTest, NavigationMovesOneRowByTheSignAndLoadsTheSelection) {
    EXPECT_EQ(apos("lib.navegar", 5), L{"colecao.selecionar 1"});
    EXPECT_EQ(apos("lib.navegar", 1), L{"colecao.selecionar 2"});
    EXPECT_EQ(apos("lib.navegar", 1), L{"colecao.selecionar 2"}) << "stays on the last track";
    EXPECT_EQ(apos("lib.navegar", -64), L{"colecao.selecionar 1"});
    EXPECT_EQ(apos("lib.carregar2", 1), L{"colecao.carregar 1 2"});
    EXPECT_EQ(apos("lib.carregar1", 0), L{});
    colecao.n = 0;
    colecao.sel = 0;
    EXPECT_EQ(apos("lib.carregar1", 1), L{});
    EXPECT_EQ(apos("lib.navegar", -1), L{"colecao.selecionar 0"});
}

TEST_F(TabelaDeAcoesTest, ATouchedPlatterScratchesAndStopsUnderTheHand) {
    EXPECT_EQ(apos("deck1.jogtoque", 1), L{"A.jogTouch 1 0"});
    EXPECT_TRUE(tabela.jog(1).toque);
    // First step: no earlier message, so 16 ms. 8 steps → 8/720 × 1.8 / 0.016 = 1.25.
    EXPECT_EQ(apos("deck1.jog", 8), L{"A.jogMove 1.25"});
    relogio.advance(10);
    EXPECT_EQ(apos("deck1.jog", 4), L{"A.jogMove 1"});  // 4/720 × 1.8 / 0.010
    relogio.advance(1);
    EXPECT_EQ(apos("deck1.jog", 1), L{"A.jogMove 0.625"}) << "intervals under 4 ms count as 4";
    relogio.advance(5);
    EXPECT_EQ(apos("deck1.jog", 500), L{"A.jogMove 14"}) << "clamped to ±14";
    registro.clear();
    relogio.advance(39);
    EXPECT_EQ(registro, L{});
    relogio.advance(1);
    EXPECT_EQ(registro, L{"A.jogMove 0"}) << "40 ms after the last step the record stops";
    EXPECT_TRUE(tabela.jog(1).toque);
    EXPECT_FALSE(tabela.jog(1).solta);
    EXPECT_EQ(apos("deck1.jogtoque", 0), L{"A.jogTouch 0 0"});
}

TEST_F(TabelaDeAcoesTest, AReleasedPlatterBeforeItsTimerDoesNotStopAgain) {
    tabela.executar("deck2.jogtoque", 1);
    tabela.executar("deck2.jog", 3);
    tabela.executar("deck2.jogtoque", 0);
    registro.clear();
    relogio.advance(50);
    EXPECT_EQ(registro, L{});
}

TEST_F(TabelaDeAcoesTest, AnUntouchedPlatterOrItsEdgeBendsUntil120MsAfterTheLastStep) {
    EXPECT_EQ(apos("deck2.jog", 10), L{"B.bend 0.12"});
    relogio.advance(100);
    EXPECT_EQ(apos("deck2.jogborda", -100), L{"B.bend -0.5"});
    registro.clear();
    relogio.advance(119);
    EXPECT_EQ(registro, L{}) << "each step moves the end";
    relogio.advance(1);
    EXPECT_EQ(registro, L{"B.bend 0"});
    EXPECT_EQ(apos("deck1.jogborda", 1), L{"A.bend 0.012"});
    registro.clear();
    relogio.advance(200);
    EXPECT_EQ(registro, L{"A.bend 0"});
    EXPECT_EQ(relogio.pendingTimers(), 0);
}

TEST_F(TabelaDeAcoesTest, TheControllerDrivesTheTableThroughItsActionMap) {
    platform::ManualDispatcher ui;
    platform::CentralMidi host(std::make_unique<zunda::testing::SistemaMidiFalso>(
                                   std::make_shared<zunda::testing::SistemaMidiFalso::Estado>()),
                               ui);
    platform::MemoryKeyValueStore loja;
    Controladora ctrl(tabela.acoes(), {}, loja, host);
    Mapa m;
    m.controles = {{.st = 0xB0, .ch = 0, .d1 = 0x13, .lsb = 0x33, .acao = "mix.fader1", .tipo = kAbs14},
                   {.st = 0x90, .ch = 0, .d1 = 0x0B, .acao = "deck1.play", .tipo = kBotao}};
    ctrl.usar(ctrl.adicionarImportado(m));
    registro.clear();
    const std::vector<std::uint8_t> fader{0xB0, 0x33, 127}, play{0x90, 0x0B, 127};
    ctrl.receber(std::nullopt, fader);
    ctrl.receber(std::nullopt, play);
    EXPECT_EQ(registro, (L{"mixer.fader1=0.00775194", "A.togglePlay"}));
}

}  // namespace
