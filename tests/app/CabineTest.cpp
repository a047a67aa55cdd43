// The booth as assembled at start: what each device starts with, how the decks
// reach the master, the tempo offered to the BEAT FX, the frame loop's order,
// the command line's loads, and a teardown that stops the sound first.

#include "app/cabine/Cabine.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "ArquivosDeAudio.h"
#include "CabineDeTeste.h"
#include "Sinais.h"
#include "TempDir.h"
#include "analysis/Analyzer.h"
#include "app/CargaDeLinha.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/cabine/PaineisDaCabine.h"
#include "app/cabine/PainelDJM900.h"
#include "app/cabine/PainelNXS2.h"
#include "platform/KeyValueStore.h"

namespace zunda::app {
namespace {

using testing::CabineDeTeste;

double pico(const std::vector<float>& x, std::size_t desde) {
    double p = 0;
    for (std::size_t i = desde; i < x.size(); ++i)
        p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

TEST(Cabine, EachDeviceStartsAsTheBoothNeedsIt) {
    CabineDeTeste t;
    Cabine& c = t.cabine;
    EXPECT_EQ(c.A.letter, "A");
    EXPECT_EQ(c.B.letter, "B");
    EXPECT_EQ(c.A.range(), 16);
    EXPECT_EQ(c.B.range(), 16);
    EXPECT_EQ(c.djm.fases().fase(), 99);
    const double faders[] = {0.85, 0.85, 0, 0};
    for (int canal = 1; canal <= 4; ++canal)
        EXPECT_EQ(c.djm.valor("fader", canal), devices::Valor(faders[canal - 1])) << canal;
    EXPECT_EQ(c.djm.valor("corfx"), devices::Valor(std::string("filter")));
    EXPECT_EQ(c.cdj1.fases().fase(), 99);
    EXPECT_EQ(c.cdj1.tela().titulo, "CDJ 1 · sem faixa");
    EXPECT_EQ(c.cdj1.cor(), "#2f6bff");
    EXPECT_EQ(c.cdj2.tela().titulo, "CDJ 2 · sem faixa");
    EXPECT_EQ(c.cdj2.cor(), "#ff3b3b");
    EXPECT_FALSE(c.cdj1.travado());

    // The decks table: number → deck, player, other deck.
    ASSERT_TRUE(c.decks(1) && c.decks(2));
    EXPECT_EQ(c.decks(1)->deck, &c.A);
    EXPECT_EQ(c.decks(1)->painel, &c.cdj1);
    EXPECT_EQ(c.decks(1)->outro, &c.B);
    EXPECT_EQ(c.decks(2)->deck, &c.B);
    EXPECT_EQ(c.decks(2)->painel, &c.cdj2);
    EXPECT_EQ(c.decks(2)->outro, &c.A);
    EXPECT_EQ(c.decks(0), nullptr);
    EXPECT_EQ(c.decks(3), nullptr);
}

TEST(Cabine, DecksReachTheMasterThroughChannelsOneAndTwoOnly) {
    CabineDeTeste t;
    Cabine& c = t.cabine;
    EXPECT_EQ(c.som.faixaDoCanal(3)->fonte.pull, nullptr);
    EXPECT_EQ(c.som.faixaDoCanal(4)->fonte.pull, nullptr);
    CabineDeTeste::carregar(c.A, testing::seno(440, 3, 44100, 0.3));
    CabineDeTeste::carregar(c.B, testing::seno(1000, 3, 44100, 0.3));
    t.tocar(0.2);
    EXPECT_LT(pico(t.master, 0), 1e-6) << "nothing plays yet";

    c.A.play();
    t.tocar(0.5);
    const double soA = pico(t.master, t.master.size() / 2);
    EXPECT_GT(soA, 0.05);
    // Channel 2's fader closed: deck B is not heard even while it plays.
    c.djm.definir("fader", 0.0, 2);
    c.B.play();
    t.tocar(0.5);
    EXPECT_NEAR(pico(t.master, t.master.size() - 11025), soA, soA * 0.05);
    // Channel 1's fader closed: silence.
    c.djm.definir("fader", 0.0, 1);
    t.tocar(0.5);
    EXPECT_LT(pico(t.master, t.master.size() - 11025), 1e-3);
}

TEST(Cabine, PlayersSyncToTheOtherDeck) {
    CabineDeTeste t;
    Cabine& c = t.cabine;
    CabineDeTeste::carregar(c.A, std::vector<float>(44100, 0.f), 120);
    CabineDeTeste::carregar(c.B, std::vector<float>(44100, 0.f), 126);
    const devices::Ponto sync = [] {
        for (const auto& l : devices::nxs2::CONTROLES())
            if (l.id == "beatsync") return l.centro();
        return devices::Ponto{};
    }();
    c.cdj1.pointerDown({sync.x, sync.y});
    c.cdj1.pointerUp({sync.x, sync.y});
    EXPECT_TRUE(c.A.synced());
    EXPECT_NEAR(c.A.tempo(), 5.0, 1e-9);
    EXPECT_NEAR(c.cdj1.tempoPct, 5.0, 1e-9);
}

TEST(Cabine, BeatFxTempoFollowsThePlayingDeck) {
    CabineDeTeste t;
    Cabine& c = t.cabine;
    // No tracks: 124.
    EXPECT_DOUBLE_EQ(bpmDaCabine(c.A, c.B), 124);
    EXPECT_DOUBLE_EQ(c.djm.bpmFx(), 124);
    CabineDeTeste::carregar(c.A, std::vector<float>(44100, 0.f), 126);
    // Neither playing: deck B's, which has none yet.
    EXPECT_DOUBLE_EQ(bpmDaCabine(c.A, c.B), 124);
    CabineDeTeste::carregar(c.B, std::vector<float>(44100, 0.f), 120);
    EXPECT_DOUBLE_EQ(bpmDaCabine(c.A, c.B), 120);
    c.A.play();
    EXPECT_DOUBLE_EQ(bpmDaCabine(c.A, c.B), 126);
    EXPECT_DOUBLE_EQ(c.djm.beatAtual().bpm, 126);
    c.A.setTempo(5);
    EXPECT_NEAR(c.djm.bpmFx(), 132.3, 1e-9);
}

TEST(Cabine, TeardownStopsTheSoundFirstAndLeavesACompleteRecording) {
    testing::TempDir pasta;
    const auto arquivo = pasta.path() / "set.wav";
    engine::AudioContext ctx;
    engine::SaidaDeSom saida(ctx, CabineDeTeste::semPlaca());
    ASSERT_EQ(saida.iniciar({true, arquivo.string()}), "");
    QObject ancora;
    QtClock relogio(&ancora);
    QtDispatcher despachante(&ancora);
    const platform::DecodificadorFFmpeg decodificador(44100);
    {
        Cabine cabine(saida, relogio, despachante, decodificador);
        CabineDeTeste::carregar(cabine.A, testing::seno(440, 2, 44100, 0.3));
        cabine.A.play();
        QTest::qWait(300);
    }
    // The output is still there, but the booth stopped it and closed the file.
    const std::vector<unsigned char> b = [&] {
        std::ifstream in(arquivo, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_GT(b.size(), 44u + 4 * 4410u);
    auto u32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
    };
    EXPECT_EQ(u32(40), b.size() - 44);
    EXPECT_EQ(u32(4), b.size() - 8);
    const auto quadros = saida.context().framesRendered();
    QTest::qWait(100);
    EXPECT_EQ(saida.context().framesRendered(), quadros) << "nothing renders after the booth is gone";
}

TEST(LacoDeQuadros, DrawsPlayersThenMixerThenStrips) {
    QWidget janela;
    LacoDeQuadros laco(&janela);
    std::vector<std::string> ordem;
    laco.adicionar(LacoDeQuadros::Etapa::faixas, [&] { ordem.push_back("onda1"); });
    laco.adicionar(LacoDeQuadros::Etapa::mixer, [&] { ordem.push_back("djm"); });
    laco.adicionar(LacoDeQuadros::Etapa::players, [&] { ordem.push_back("cdj1"); });
    laco.adicionar(LacoDeQuadros::Etapa::players, [&] { ordem.push_back("cdj2"); });
    laco.adicionar(LacoDeQuadros::Etapa::faixas, [&] { ordem.push_back("onda2"); });
    laco.quadro();
    EXPECT_EQ(ordem, (std::vector<std::string>{"cdj1", "cdj2", "djm", "onda1", "onda2"}));
    // Paced by the screen: one frame per refresh.
    EXPECT_GE(laco.intervaloMs(), 2);
    EXPECT_LE(laco.intervaloMs(), 42);
    laco.iniciar();
    QTest::qWait(200);
    EXPECT_GE(laco.quadros(), 3);
    laco.parar();
}

TEST(LacoDeQuadros, EachFrameDrawsBothPlayersFromTheirDecks) {
    CabineDeTeste t;
    JanelaPrincipal janela(true);
    LacoDeQuadros laco(&janela);
    const PaineisDaCabine paineis(janela, t.cabine, laco);
    EXPECT_EQ(paineis.cdj1->parentWidget(), janela.colunaCdj1());
    EXPECT_EQ(paineis.cdj2->parentWidget(), janela.colunaCdj2());
    CabineDeTeste::carregar(t.cabine.B, std::vector<float>(44100, 0.f));
    t.cabine.B.play();
    laco.quadro();
    EXPECT_FALSE(t.cabine.cdj1.lampadas().play);
    EXPECT_TRUE(t.cabine.cdj2.lampadas().play);
    EXPECT_TRUE(t.cabine.cdj2.lampadas().usb);
}

TEST(LacoDeQuadros, TheMixerBetweenThePlayersShowsThePlayingDecksMeters) {
    CabineDeTeste t;
    JanelaPrincipal janela(true);
    LacoDeQuadros laco(&janela);
    const PaineisDaCabine paineis(janela, t.cabine, laco);
    ASSERT_TRUE(paineis.djm);
    EXPECT_EQ(paineis.djm->parentWidget(), janela.colunaDjm());
    CabineDeTeste::carregar(t.cabine.A, testing::seno(440, 1, 44100, 0.5));
    t.cabine.A.play();
    t.tocar(0.3);
    laco.quadro();
    const auto& medidores = paineis.djm->quadro().medidores;
    EXPECT_GT(medidores.canais[0], 5);  // deck A on channel 1, before its fader
    EXPECT_EQ(medidores.canais[1], 0);
    EXPECT_GT(medidores.master[0], 0);
}

class CargaDeLinhaTest : public ::testing::Test {
protected:
    testing::TempDir pasta;
    CabineDeTeste t;
    platform::MemoryKeyValueStore ajustes;
    analysis::Analyzer analisador{ajustes, t.despachante};
    std::vector<std::string> erros;
    CargaDeLinha carga{t.cabine, analisador, t.despachante, [this](const std::string& e) { erros.push_back(e); }};
    bool terminou = false;

    void esperar() {
        carga.quandoTerminar([this] { terminou = true; });
        EXPECT_TRUE(QTest::qWaitFor([this] { return terminou; }, 20000));
    }
};

TEST_F(CargaDeLinhaTest, LoadsAnalysesAndPlaysEachDeck) {
    const auto arquivo = pasta.path() / "Artista - Noite.wav";
    const auto x = testing::groove(124, 12, 44100);
    testing::gravar(arquivo, testing::wav16({x, x}, 44100));
    carga.carregar(2, arquivo, true);
    EXPECT_EQ(carga.pendentes(), 1);
    esperar();
    EXPECT_TRUE(erros.empty());
    ASSERT_TRUE(t.cabine.B.track());
    EXPECT_FALSE(t.cabine.A.track());
    EXPECT_TRUE(t.cabine.B.playing());
    EXPECT_EQ(t.cabine.cdj2.tela().titulo, "Noite");
    const auto& faixa = *t.cabine.B.track();
    EXPECT_TRUE(faixa.analyzed);
    EXPECT_NEAR(faixa.bpm, 124, 0.5);
    // The screen's peaks: 16 a beat from the first beat.
    const double colunas = (static_cast<double>(faixa.frames) - faixa.firstBeat) / (60 / faixa.bpm * 44100 / 16);
    EXPECT_NEAR(static_cast<double>(faixa.picos.size()), colunas, 1.0);
    t.cabine.cdj2.desenhar();
    EXPECT_FALSE(t.cabine.cdj2.tela().onda.barras.empty());
    EXPECT_EQ(t.cabine.cdj2.tela().bpm, "124.0");
}

TEST_F(CargaDeLinhaTest, AFileThatFailsIsReportedAndLeavesTheDeckEmpty) {
    const auto quebrado = pasta.path() / "quebrado.mp3";
    testing::gravar(quebrado, std::vector<std::uint8_t>(4000, 0x55));
    carga.carregar(1, quebrado, true);
    carga.carregar(2, pasta.path() / "nao-existe.wav", false);
    esperar();
    ASSERT_EQ(erros.size(), 2u);
    // Each deck decodes on its own worker: the failures come in either order.
    std::sort(erros.begin(), erros.end());
    EXPECT_EQ(erros[0].rfind("CDJ 1: ", 0), 0u) << erros[0];
    EXPECT_NE(erros[0].find("quebrado.mp3"), std::string::npos) << erros[0];
    EXPECT_EQ(erros[1].rfind("CDJ 2: ", 0), 0u) << erros[1];
    EXPECT_FALSE(t.cabine.A.track());
    EXPECT_FALSE(t.cabine.B.track());
    EXPECT_FALSE(t.cabine.A.playing());
    EXPECT_EQ(t.cabine.cdj1.tela().titulo, "CDJ 1 · sem faixa");
}

TEST_F(CargaDeLinhaTest, NothingToLoadFinishesAtOnce) {
    bool agora = false;
    carga.quandoTerminar([&] { agora = true; });
    EXPECT_TRUE(agora);
}

}  // namespace
}  // namespace zunda::app
