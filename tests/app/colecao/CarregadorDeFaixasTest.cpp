// Loading collection records onto the decks, and the cues that come back.
#include "app/colecao/CarregadorDeFaixas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "DeckMesa.h"
#include "MesaDaColecao.h"
#include "app/AlvosDaControladora.h"
#include "controller/DeckDoMotor.h"
#include "controller/TabelaDeAcoes.h"
#include "engine/djm/LeisDjm.h"

using zunda::testing::MesaDaColecao;

namespace {

constexpr double kSr = 44100;

double frames(double ms) {
    return ms / 1000 * kSr;
}

}  // namespace

TEST(CarregadorDeFaixas, ALoadLeavesTheDeckPausedAtTheFirstBeatWithTheRecordsGridCuesAndTitle) {
    MesaDaColecao m;
    auto f = m.registro("Strobe", "deadmau5", 128, "8A");
    f.primeiroMs = 250;
    f.hotCues = {{1, 1000, "Intro"}, {3, 2500, "Drop"}};
    m.abrir({f});
    auto& A = m.booth.cabine.A;
    A.setTempo(4);  // the fader carries over
    A.setLoop(0, 44100);
    ASSERT_EQ(m.carregar(1, 0), "");

    ASSERT_TRUE(A.track());
    EXPECT_EQ(A.track()->name, "Strobe");
    EXPECT_EQ(A.track()->artist, "deadmau5");
    EXPECT_DOUBLE_EQ(A.track()->bpm, 128);
    EXPECT_TRUE(A.track()->analyzed);
    EXPECT_DOUBLE_EQ(A.track()->firstBeat, frames(250));
    EXPECT_EQ(A.track()->frames, static_cast<std::int64_t>(4 * kSr));
    EXPECT_EQ(A.track()->faixa, m.faixa(0)->chave);
    // The screen's peaks follow once the whole file is there.
    EXPECT_TRUE(MesaDaColecao::esperar([&] { return !A.track()->picos.empty(); }));
    EXPECT_FALSE(A.playing());
    EXPECT_FALSE(A.loop().active);
    EXPECT_DOUBLE_EQ(A.pos(), frames(250));
    EXPECT_DOUBLE_EQ(A.cuePoint(), frames(250));
    EXPECT_DOUBLE_EQ(A.bpm(), 128 * 1.04);
    // Hot cues 1 and 3 fill slots 0 and 2; the others stay empty.
    EXPECT_DOUBLE_EQ(A.hotCues()[0].value_or(-1), frames(1000));
    EXPECT_FALSE(A.hotCues()[1].has_value());
    EXPECT_DOUBLE_EQ(A.hotCues()[2].value_or(-1), frames(2500));
    for (std::size_t s = 3; s < 8; ++s)
        EXPECT_FALSE(A.hotCues()[s].has_value()) << s;
    EXPECT_EQ(m.booth.cabine.cdj1.tela().titulo, "Strobe · 8A");
    EXPECT_EQ(m.carregador().naMesa(1), m.faixa(0));
    EXPECT_EQ(m.carregador().ultimoCarregado(), 1);
}

// The automatic gain acts on the mixer's TRIM knob, where the DJ sees it; a
// record not measured yet, or the setting off, leaves the knob as it was.
TEST(CarregadorDeFaixas, ALoadSetsTheTrimFromTheRecordsLoudnessWhenTheAutomaticGainIsOn) {
    struct Caso {
        bool ligado;
        std::optional<double> loudness;
        double trimDb;  // where the knob ends, in dB
    };
    const double antes = 0.3;
    const double antesDb = 20 * std::log10(zunda::engine::djm::ganhoTrim(antes));
    const Caso casos[] = {
        {true, -20, 9}, {true, -8, -3}, {true, -11, 0}, {true, std::nullopt, antesDb}, {false, -20, antesDb}};
    for (const Caso& c : casos) {
        MesaDaColecao m;
        auto f = m.registro("Faixa", "", 126, "8A");
        f.loudness = c.loudness;
        m.abrir({f});
        m.carregador().definirGanhoAutomatico(c.ligado, -11);
        m.booth.cabine.djm.definir("trim", antes, 2);
        const double outro = std::get<double>(m.booth.cabine.djm.valor("trim", 1));
        ASSERT_EQ(m.carregar(2, 0), "");
        const double trim = std::get<double>(m.booth.cabine.djm.valor("trim", 2));
        EXPECT_NEAR(20 * std::log10(zunda::engine::djm::ganhoTrim(trim)), c.trimDb, 0.05)
            << c.ligado << " " << c.loudness.value_or(0);
        EXPECT_EQ(std::get<double>(m.booth.cabine.djm.valor("trim", 1)), outro) << "the other channel stays";
    }
}

TEST(CarregadorDeFaixas, ARecordWithoutTempoGetsA120BpmGridThatIsNotAnalysed) {
    MesaDaColecao m;
    auto f = m.registro("Sem tempo", "", 0, "");
    f.primeiroMs = 100;
    m.abrir({f});
    auto& B = m.booth.cabine.B;
    ASSERT_EQ(m.carregar(2, 0), "");
    EXPECT_DOUBLE_EQ(B.track()->bpm, 120);
    EXPECT_FALSE(B.track()->analyzed);
    EXPECT_DOUBLE_EQ(B.track()->firstBeat, frames(100));
    // Beat loops have a grid; quantize does not snap to it.
    EXPECT_DOUBLE_EQ(B.beatLen(), kSr / 2);
    EXPECT_DOUBLE_EQ(B.q(frames(100) + 1000), frames(100) + 1000);
    // No key: the title alone.
    EXPECT_EQ(m.booth.cabine.cdj2.tela().titulo, "Sem tempo");
}

TEST(CarregadorDeFaixas, AMonoFileReachesTheDeckAsTwoChannels) {
    MesaDaColecao m;
    auto f = m.registro("Mono", "");
    m.musica(f.arquivo, 4, 1);
    m.abrir({f});
    ASSERT_EQ(m.carregar(1, 0), "");
    ASSERT_TRUE(m.booth.cabine.A.track()->audio);
    EXPECT_EQ(m.booth.cabine.A.track()->audio->channels.size(), 2u);
}

TEST(CarregadorDeFaixas, AFileThatIsGoneIsRefusedWithANoticeAndTheDeckKeepsItsTrack) {
    MesaDaColecao m;
    m.abrir({m.registro("Fica", "A"), m.registro("Sumiu", "B"), m.registro("Sumiu depois", "C")});
    ASSERT_EQ(m.carregar(1, 0), "");
    const auto antes = m.booth.cabine.A.track();

    // Gone before the collection opened: known as missing, refused at once.
    std::filesystem::remove(m.faixa(1)->caminho);
    m.faixa(1)->faltando = true;
    int avisos = 0;
    m.carregador().on("aviso", [&] { ++avisos; });
    const std::string erro = m.carregar(1, 1);
    EXPECT_NE(erro.find("CDJ 1: o arquivo de \"Sumiu\" não está mais em " + m.faixa(1)->caminho), std::string::npos)
        << erro;
    EXPECT_EQ(m.carregador().aviso, erro);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(m.booth.cabine.A.track(), antes);
    EXPECT_EQ(m.carregador().ultimoCarregado(), 1);

    // Gone while the program ran: found out by the decoder, said the same way.
    std::filesystem::remove(m.faixa(2)->caminho);
    EXPECT_NE(m.carregar(1, 2).find("\"Sumiu depois\" não está mais em"), std::string::npos);
    EXPECT_TRUE(m.faixa(2)->faltando);
    EXPECT_EQ(m.booth.cabine.A.track(), antes);

    // The next load that works clears the notice.
    ASSERT_EQ(m.carregar(2, 0), "");
    EXPECT_EQ(m.carregador().aviso, "");
}

TEST(CarregadorDeFaixas, HotCuesGoBackIntoTheRecordKeepingANameWithin60Ms) {
    MesaDaColecao m;
    auto f = m.registro("Cues", "X");
    f.hotCues = {{1, 1000, "Intro"}, {2, 2000, "Drop"}, {4, 3000, "Break"}};
    m.abrir({f});
    ASSERT_EQ(m.carregar(1, 0), "");
    auto& A = m.booth.cabine.A;
    const int gravacoes = m.banco->gravacoes;

    // Slot 0 moved 59 ms, slot 1 moved 60 ms, slot 3 cleared, slot 5 set.
    A.definirHotCue(0, frames(1059));
    A.definirHotCue(1, frames(2060));
    A.setQuantize(false);
    A.hotCue(3, true);  // clears slot 3 and announces the change
    A.jump(frames(3500), false);
    A.hotCue(5);

    const auto& r = *m.faixa(0);
    ASSERT_EQ(r.hotCues.size(), 3u);
    EXPECT_EQ(r.hotCues[0].hot, 1);
    EXPECT_NEAR(r.hotCues[0].ms, 1059, 1e-6);
    EXPECT_EQ(r.hotCues[0].nome, "Intro");
    EXPECT_EQ(r.hotCues[1].hot, 2);
    EXPECT_EQ(r.hotCues[1].nome, "");
    EXPECT_EQ(r.hotCues[2].hot, 6);
    EXPECT_NEAR(r.hotCues[2].ms, 3500, 1e-6);
    EXPECT_EQ(r.hotCues[2].nome, "");
    EXPECT_EQ(r.cuesAuto, std::optional<bool>(false));
    // Stored each time (on the store's thread).
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->gravacoes, gravacoes + 2);
    EXPECT_EQ(m.banco->faixas.at(r.chave).hotCues.size(), 3u);
}

TEST(CarregadorDeFaixas, SettingTheCuePointWritesOneMemoryCueAndMarksTheCuesAsSetByHand) {
    MesaDaColecao m;
    auto f = m.registro("Memória", "X");
    f.memoria = {{500}, {1500}};
    m.abrir({f});
    ASSERT_EQ(m.carregar(2, 0), "");
    auto& B = m.booth.cabine.B;
    B.setQuantize(false);
    B.jump(frames(2000), false);
    B.setCueHere();
    const auto& r = *m.faixa(0);
    ASSERT_EQ(r.memoria.size(), 1u);
    EXPECT_NEAR(r.memoria[0].ms, 2000, 1e-6);
    EXPECT_EQ(r.cuesAuto, std::optional<bool>(false));
    // The hot cues are unchanged, only marked.
    ASSERT_EQ(r.hotCues.size(), 1u);
    EXPECT_EQ(r.hotCues[0].nome, "Intro");
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->faixas.at(r.chave).memoria.size(), 1u);
}

TEST(CarregadorDeFaixas, ADeckHoldingAnotherTrackWritesNothingBack) {
    MesaDaColecao m;
    m.abrir({m.registro("Da coleção", "X")});
    ASSERT_EQ(m.carregar(1, 0), "");
    // A file from the command line replaces it on the deck.
    zunda::testing::CabineDeTeste::carregar(m.booth.cabine.A, std::vector<float>(44100, 0.1f));
    const int gravacoes = m.banco->gravacoes;
    m.booth.cabine.A.setCueHere();
    m.bib().esperarOBanco();
    EXPECT_EQ(m.banco->gravacoes, gravacoes);
    EXPECT_EQ(m.carregador().naMesa(1), nullptr);
    EXPECT_EQ(m.carregador().onda(1).faixa, nullptr);
}

TEST(CarregadorDeFaixas, TheReferenceIsThePlayingDeckAFirstElseTheLastLoaded) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y")});
    EXPECT_EQ(m.carregador().faixaRef(), nullptr);
    ASSERT_EQ(m.carregar(1, 0), "");
    ASSERT_EQ(m.carregar(2, 1), "");
    auto& A = m.booth.cabine.A;
    auto& B = m.booth.cabine.B;
    struct Caso {
        bool a, b;
        int esperado;
    };
    // ultimoCarregado is deck 2 here.
    for (const Caso c : {Caso{false, false, 1}, Caso{true, false, 0}, Caso{false, true, 1}, Caso{true, true, 0}}) {
        c.a ? A.play() : A.pause();
        c.b ? B.play() : B.pause();
        EXPECT_EQ(m.carregador().faixaRef(), m.faixa(c.esperado)) << c.a << c.b;
    }
}

TEST(CarregadorDeFaixas, ARecordAnalysedWhileOnADeckGivesTheDeckItsGridAndTheStripItsWaveforms) {
    MesaDaColecao m;
    auto f = m.registro("Na fila", "X", 0, "");
    f.estado = zunda::library::kNaFila;
    f.temOndas = false;
    zunda::library::AnaliseDoArquivo resultado;
    resultado.duracao = 4;
    resultado.resposta.bpm = 124;
    resultado.resposta.primeiroMs = 40;
    resultado.resposta.tom = zunda::library::Tom{"C", 0, false, "8B", 0.9};
    resultado.resposta.energia = 7;
    resultado.resposta.ondas = zunda::analysis::ondasCdj(zunda::testing::clickTrack(120, 4, kSr, 0.5), kSr);
    std::atomic<bool> solta{false};
    m.abrir({f}, nullptr, [&](const std::filesystem::path&) {
        while (!solta)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return resultado;
    });
    ASSERT_EQ(m.carregar(1, 0), "");
    auto& A = m.booth.cabine.A;
    const auto carregada = A.track();
    EXPECT_FALSE(A.track()->analyzed);
    EXPECT_EQ(m.carregador().onda(1).faixa, m.faixa(0));
    EXPECT_EQ(m.carregador().onda(1).ondas, nullptr);

    solta = true;
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return A.track()->analyzed; }));
    EXPECT_EQ(A.track(), carregada);  // the same track, not loaded again
    EXPECT_DOUBLE_EQ(A.track()->bpm, 124);
    EXPECT_DOUBLE_EQ(A.track()->firstBeat, frames(40));
    EXPECT_NE(m.carregador().onda(1).ondas, nullptr);
    EXPECT_DOUBLE_EQ(m.carregador().onda(1).bpm, 124);
    EXPECT_EQ(m.booth.cabine.cdj1.tela().titulo, "Na fila · 8B");
}

TEST(CarregadorDeFaixas, TheControllersNavigationAndLoadsReachTheBrowsersSelectionAndLoader) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    auto& c = m.booth.cabine;
    zunda::controller::DeckDoMotor d1(c.A, c.B), d2(c.B, c.A);
    zunda::app::CdjDaControladora p1(c.cdj1), p2(c.cdj2);
    zunda::app::MixerDaControladora mixer(c.djm);
    zunda::controller::TabelaDeAcoes acoes({d1, p1}, {d2, p2}, mixer, m.colecao->controlavel, m.booth.relogio);

    int pinturas = 0;
    QObject::connect(&m.colecao->modelo, &zunda::app::ModeloDaColecao::pintada, [&] { ++pinturas; });
    ASSERT_TRUE(acoes.executar("lib.navegar", 5));
    EXPECT_EQ(m.colecao->modelo.selecionada(), 1);
    EXPECT_EQ(pinturas, 1);
    acoes.executar("lib.navegar", 1);
    acoes.executar("lib.navegar", 1);
    EXPECT_EQ(m.colecao->modelo.selecionada(), 2);
    acoes.executar("lib.carregar2", 1);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return c.B.track() != nullptr; }));
    EXPECT_EQ(c.B.track()->name, "Três");
    EXPECT_EQ(m.carregador().ultimoCarregado(), 2);
}

TEST(CarregadorDeFaixas, AHotCueDeletedOnATrackFromOutsideTheCollectionCanBeUndone) {
    MesaDaColecao m;
    m.abrir({m.registro("Na coleção", "X")});
    auto& A = m.booth.cabine.A;
    zunda::testing::AnalisadorFalso analisador;
    // Twice: onto an empty deck, then over a record the loader put there.
    for (int vez = 0; vez < 2; ++vez) {
        if (vez == 1) {
            ASSERT_EQ(m.carregar(1, 0), "");
        }
        bool carregou = false;
        A.load(m.musica("de fora " + std::to_string(vez) + ".wav"), analisador,
               [&](const std::string& erro) { carregou = erro.empty(); });
        ASSERT_TRUE(MesaDaColecao::esperar([&] { return carregou; })) << vez;
        A.setQuantize(false);
        A.jump(frames(1200), false);
        A.hotCue(2);
        A.jump(frames(2400), false);
        A.hotCue(3);
        ASSERT_TRUE(A.hotCues()[2] && A.hotCues()[3]);
        const double onde = *A.hotCues()[2];
        A.hotCue(2, true);
        ASSERT_FALSE(A.hotCues()[2]);
        ASSERT_TRUE(m.colecao->desfazer.desfazer()) << vez;
        ASSERT_TRUE(A.hotCues()[2]) << vez;
        EXPECT_DOUBLE_EQ(*A.hotCues()[2], onde);
        EXPECT_TRUE(A.hotCues()[3]);
    }
}
