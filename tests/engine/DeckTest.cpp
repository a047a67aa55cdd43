// Deck on a manual clock, its processor rendered offline.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ArquivosDeAudio.h"
#include "DeckMesa.h"
#include "TempDir.h"

using namespace zunda::testing;
using zunda::engine::AjusteDeLoop;
using zunda::engine::parseName;

namespace {
constexpr double BEAT_120 = 22050;  // frames per beat at 120 BPM, 44.1 kHz
}

TEST(Deck, ParseNameSplitsArtistAtSpacedHyphens) {
    struct Caso {
        const char* arquivo;
        const char* artista;
        const char* nome;
    };
    for (const Caso c :
         {Caso{"Artist - Title - Remix.mp3", "Artist", "Title - Remix"}, Caso{"A - B - C.mp3", "A", "B - C"},
          Caso{"Title-Remix.wav", "", "Title-Remix"}, Caso{"  DJ X \t-  Faixa .flac", "DJ X", "Faixa"},
          Caso{"sem.ponto.final", "", "sem.ponto"}, Caso{"Nome - ", "Nome", ""}}) {
        const auto n = parseName(c.arquivo);
        EXPECT_EQ(n.artist, c.artista) << c.arquivo;
        EXPECT_EQ(n.name, c.nome) << c.arquivo;
    }
}

TEST(Deck, CueBacksUpWhilePlayingPreviewsNearTheCueAndSetsANewOneFurther) {
    Mesa m;
    Mesa::carregar(m.a, 44100 * 10, 120, 0, false);
    m.quanta(8);

    // Playing: back to the cue point, paused, no cue event; the release does nothing.
    m.a.play();
    m.quanta(40);
    ASSERT_GT(m.a.livePos(), 4000);
    m.eventos.clear();
    m.a.cueDown();
    EXPECT_FALSE(m.a.playing());
    EXPECT_EQ(m.a.pos(), 0);
    EXPECT_EQ(m.conta("cue"), 0);
    EXPECT_EQ(m.conta("transport"), 1);
    m.a.cueUp();
    EXPECT_EQ(m.conta("transport"), 1);
    m.quanta(8);
    EXPECT_EQ(m.a.pos(), 0);
    EXPECT_FALSE(m.a.playing());

    // Paused 63 frames away: the press plays from there while held, the release returns.
    m.a.jump(63, false);
    m.quanta(8);
    m.a.cueDown();
    EXPECT_TRUE(m.a.cueHeld());
    m.quanta(16);
    EXPECT_TRUE(m.a.playing());
    EXPECT_NEAR(m.a.pos(), 63 + 16 * 128, 128);
    m.a.cueUp();
    m.quanta(8);
    EXPECT_FALSE(m.a.playing());
    EXPECT_EQ(m.a.pos(), 0);
    EXPECT_EQ(m.a.cuePoint(), 0);

    // Paused 64 frames away: a new cue point there.
    m.eventos.clear();
    m.a.jump(64, false);
    m.quanta(8);
    m.a.cueDown();
    EXPECT_FALSE(m.a.cueHeld());
    EXPECT_EQ(m.a.cuePoint(), 64);
    EXPECT_EQ(m.conta("cue"), 1);
    m.quanta(8);
    EXPECT_EQ(m.a.pos(), 64);
    EXPECT_FALSE(m.a.playing());
}

TEST(Deck, SetPointsSnapToTheNearestBeatOnlyOnAnAnalysedGridWithQuantizeOn) {
    struct Caso {
        bool analisada, quantize;
        double esperado;
    };
    // 11,025 frames after beat 1 is half way: halves go to the later beat.
    for (const Caso c : {Caso{true, true, 2 * BEAT_120}, Caso{false, true, 33075}, Caso{true, false, 33075}}) {
        Mesa m;
        Mesa::carregar(m.a, 44100 * 10, 120, 0, c.analisada);
        m.a.setQuantize(c.quantize);
        m.a.jump(BEAT_120 + 11025, false);
        m.quanta(8);
        m.a.cueDown();
        EXPECT_EQ(m.a.cuePoint(), c.esperado);
        m.a.hotCue(3);
        EXPECT_EQ(m.a.hotCues()[3], c.esperado);
        m.a.loopIn();
        EXPECT_EQ(m.a.loop().start, c.esperado);
    }
    // A grid that starts late still snaps onto its own beats.
    Mesa m;
    Mesa::carregar(m.a, 44100 * 10, 120, 1000, true);
    m.a.jump(1000 + 3 * BEAT_120 - 5000, false);
    m.a.setCueHere();
    EXPECT_EQ(m.a.cuePoint(), 1000 + 3 * BEAT_120);
}

TEST(Deck, HotCuesStoreRecallAndClear) {
    Mesa m;
    m.b.hotCue(0);  // without a track nothing happens
    EXPECT_FALSE(m.b.hotCues()[0]);

    Mesa::carregar(m.a, 44100 * 10, 120, 0, true);
    m.a.jump(BEAT_120 + 10, false);
    m.quanta(8);
    m.eventos.clear();
    m.a.hotCue(0);
    EXPECT_EQ(m.a.hotCues()[0], BEAT_120);
    EXPECT_EQ(m.conta("cue"), 1);

    m.a.jump(200000, false);
    m.quanta(8);
    m.eventos.clear();
    m.a.hotCue(0);  // filled and paused: plays from the point
    EXPECT_TRUE(m.a.playing());
    EXPECT_EQ(m.conta("transport"), 1);
    EXPECT_EQ(m.conta("cue"), 0);
    m.quanta(8);
    EXPECT_TRUE(m.a.playing());
    EXPECT_NEAR(m.a.pos(), BEAT_120 + 1024, 1e-6);

    m.a.hotCue(0, true);
    EXPECT_FALSE(m.a.hotCues()[0]);
    EXPECT_EQ(m.conta("cue"), 1);
    m.a.hotCue(8);  // out of range: ignored
}

TEST(Deck, LoopInOutAndScaleLimits) {
    Mesa m;
    Mesa::carregar(m.a, 44100 * 20, 120, 0, false);
    m.a.jump(5000, false);
    m.a.loopIn();
    EXPECT_EQ(m.a.loop().start, 5000);
    m.a.loopOut();  // at the loop-in point
    m.a.jump(4000, false);
    m.a.loopOut();  // before it
    EXPECT_FALSE(m.a.loop().active);
    m.a.jump(9000, false);
    m.a.loopOut();
    EXPECT_TRUE(m.a.loop().active);
    EXPECT_EQ(m.a.loop().end, 9000);
    m.quanta(1);
    EXPECT_EQ(m.a.processador().state().loopStart, 5000);
    EXPECT_EQ(m.a.processador().state().loopEnd, 9000);

    // Halving a 1,000-frame loop would go below 20 ms (882 frames): refused.
    m.a.setLoop(10000, 11000, 4);
    m.a.loopScale(0.5);
    EXPECT_EQ(m.a.loop().end, 11000);
    EXPECT_EQ(m.a.loop().beats, 4);
    m.a.loopScale(2);
    EXPECT_EQ(m.a.loop().end, 12000);
    EXPECT_EQ(m.a.loop().beats, 8);

    // Doubling a 32-beat loop: no upper limit.
    Mesa::carregar(m.b, 44100 * 20, 120, 0, true);
    m.b.beatLoop(32);
    m.b.loopScale(2);
    EXPECT_EQ(m.b.loop().beats, 64);
    EXPECT_EQ(m.b.loop().end - m.b.loop().start, 64 * BEAT_120);

    // No loop active: only the size for the next loop, between 1/8 and 32 beats.
    m.a.exitLoop();
    for (int i = 0; i < 8; ++i)
        m.a.loopScale(0.5);
    EXPECT_EQ(m.a.loop().beats, 0.125);
    for (int i = 0; i < 12; ++i)
        m.a.loopScale(2);
    EXPECT_EQ(m.a.loop().beats, 32);
}

TEST(Deck, ReloopPlaysTheRememberedLoopFromPause) {
    Mesa m;
    Mesa::carregar(m.a, 44100 * 10, 120, 0, true);
    m.a.reloop();  // nothing remembered
    EXPECT_FALSE(m.a.loop().active);
    EXPECT_FALSE(m.a.playing());

    m.a.jump(3 * BEAT_120, false);
    m.a.beatLoop(4);
    m.a.exitLoop();
    m.a.jump(300000, false);
    m.quanta(8);
    m.a.reloop();
    EXPECT_TRUE(m.a.loop().active);
    EXPECT_TRUE(m.a.playing());
    m.quanta(400);  // 51,200 frames: wrapped inside the 88,200-frame loop
    EXPECT_TRUE(m.a.playing());
    EXPECT_GE(m.a.pos(), 3 * BEAT_120);
    EXPECT_LT(m.a.pos(), 7 * BEAT_120);
    EXPECT_NEAR(m.a.pos(), 3 * BEAT_120 + 51200, 1e-6);
}

TEST(Deck, AJumpOutOfAPlayingLoopLeavesItAJumpInsideKeepsIt) {
    // The loop plays beats 3 to 7; the CUE point is 0 and hot cue A sits at beat 12.
    struct Caso {
        const char* nome;
        void (*acao)(zunda::engine::Deck&);
        double esperado;
        bool emLoop;
    };
    const Caso casos[] = {
        {"CUE", [](zunda::engine::Deck& d) { d.cueDown(); }, 0, false},
        {"hot cue", [](zunda::engine::Deck& d) { d.hotCue(0); }, 12 * BEAT_120, false},
        {"a click on the overview", [](zunda::engine::Deck& d) { d.jump(20 * BEAT_120); }, 20 * BEAT_120, false},
        {"beat jump back", [](zunda::engine::Deck& d) { d.beatJump(-2); }, 2 * BEAT_120, false},
        {"beat jump inside", [](zunda::engine::Deck& d) { d.beatJump(1); }, 5 * BEAT_120, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Mesa m;
        Mesa::carregar(m.a, 44100 * 20, 120, 0, true);
        m.a.jump(12 * BEAT_120, false);
        m.a.hotCue(0);
        m.a.jump(4 * BEAT_120, false);
        m.a.setLoop(3 * BEAT_120, 7 * BEAT_120, 4);
        m.a.play();
        m.quanta(2);
        c.acao(m.a);
        EXPECT_EQ(m.a.loop().active, c.emLoop);
        m.quanta(2);
        EXPECT_EQ(m.a.processador().state().loopActive, c.emLoop);
        EXPECT_NEAR(m.a.pos(), c.esperado, m.a.playing() ? 4 * 128 : 0);
    }
}

TEST(Deck, EdgeAdjustmentKeepsTheLoopInsideTheTrackAndAtLeast20ms) {
    Mesa m;
    const std::int64_t frames = 44100 * 10;
    Mesa::carregar(m.a, frames, 120, 0, true);
    EXPECT_FALSE(m.a.ajustaLoop(100)) << "no loop";
    m.a.setAdjust(AjusteDeLoop::In);
    EXPECT_EQ(m.a.adjust(), AjusteDeLoop::Nenhum);

    m.a.setLoop(10000, 20000, 4);
    EXPECT_FALSE(m.a.ajustaLoop(100)) << "no edge chosen";
    m.a.loopInOuAjuste();
    EXPECT_EQ(m.a.adjust(), AjusteDeLoop::In);
    EXPECT_TRUE(m.a.ajustaLoop(-50000));
    EXPECT_EQ(m.a.loop().start, 0);
    EXPECT_TRUE(m.a.ajustaLoop(1e6));
    EXPECT_EQ(m.a.loop().start, 20000 - 882);
    EXPECT_DOUBLE_EQ(m.a.loop().beats, 882 / BEAT_120);

    m.a.loopOutOuAjuste();
    EXPECT_EQ(m.a.adjust(), AjusteDeLoop::Out);
    EXPECT_TRUE(m.a.ajustaLoop(1e9));
    EXPECT_EQ(m.a.loop().end, frames - 1);
    EXPECT_TRUE(m.a.ajustaLoop(-1e9));
    EXPECT_EQ(m.a.loop().end, m.a.loop().start + 882);
    m.quanta(1);
    EXPECT_EQ(m.a.processador().state().loopEnd, m.a.loop().end) << "the processor follows the edge";

    m.a.loopOutOuAjuste();  // the same button again: adjustment off
    EXPECT_EQ(m.a.adjust(), AjusteDeLoop::Nenhum);
    m.a.loopInOuAjuste();
    m.a.exitLoop();
    EXPECT_EQ(m.a.adjust(), AjusteDeLoop::Nenhum);
}

TEST(Deck, AutoLoopSizeCyclesThroughItsList) {
    Mesa m;
    std::vector<double> seen;
    for (int i = 0; i < 7; ++i) {
        m.a.cicloAutoLoop();
        seen.push_back(m.a.autoBeats());
    }
    EXPECT_EQ(seen, (std::vector<double>{8, 16, 0.5, 1, 2, 4, 8}));
    EXPECT_EQ(m.conta("loop"), 7);
}

TEST(Deck, BeatJumpMovesWholeBeatsUnquantizedKeepingPlay) {
    Mesa m;
    Mesa::carregar(m.a, 44100 * 10, 120, 0, true);
    m.a.jump(1234, false);
    m.a.beatJump(4);
    EXPECT_EQ(m.a.pos(), 1234 + 4 * BEAT_120);
    EXPECT_FALSE(m.a.playing());
    m.a.beatJump(-100);
    EXPECT_EQ(m.a.pos(), 0);
    Mesa::carregar(m.b, 44100 * 10, 0, 0, false);
    m.b.beatJump(4);  // no tempo: nothing
    EXPECT_EQ(m.b.pos(), 0);
}

TEST(Deck, SyncMatchesTempoAndBeatFractionOrIsRefused) {
    {
        Mesa m;
        Mesa::carregar(m.a, 44100 * 20, 124, 0, true);
        Mesa::carregar(m.b, 44100 * 20, 128, 0, true);
        const double beatB = 44100 * 60 / 128.0;
        const double beatA = 44100 * 60 / 124.0;
        m.b.jump(10.3 * beatB, false);
        m.a.jump(20.8 * beatA, false);
        m.quanta(8);
        m.eventos.clear();
        m.a.syncTo(m.b);
        EXPECT_NEAR(m.a.tempo(), (128.0 / 124 - 1) * 100, 1e-9);
        EXPECT_NEAR(m.a.tempo(), 3.2258, 1e-4);
        EXPECT_TRUE(m.a.synced());
        EXPECT_EQ(m.conta("tempo"), 1);
        EXPECT_EQ(m.conta("transport"), 1);
        EXPECT_NEAR(m.a.beatIndex(), 21.3, 1e-9) << "same beat fraction, nearest beat";
        m.quanta(8);
        EXPECT_NEAR(m.a.pos(), 21.3 * beatA, 1e-6) << "the processor moved by the same delta";
        EXPECT_NEAR(m.a.processador().state().rate, 128.0 / 124, 1e-12);
    }
    struct Recusa {
        double bpmA, bpmB;
        bool analisadaA;
    };
    for (const Recusa r : {Recusa{100, 120, true}, Recusa{124, 128, false}, Recusa{124, 0, true}}) {
        Mesa m;
        m.a.setRange(16);
        Mesa::carregar(m.a, 44100 * 20, r.bpmA, 0, r.analisadaA);
        Mesa::carregar(m.b, 44100 * 20, r.bpmB, 0, true);
        m.a.setTempo(1.5);
        m.eventos.clear();
        const auto seq = m.a.seq();
        m.a.syncTo(m.b);
        EXPECT_EQ(m.a.tempo(), 1.5) << r.bpmA << " to " << r.bpmB;
        EXPECT_FALSE(m.a.synced());
        EXPECT_TRUE(m.eventos.empty());
        EXPECT_EQ(m.a.seq(), seq) << "nothing sent";
    }
}

TEST(Deck, SyncWatchdogHoldsThePhaseUntilTheTempoIsTouched) {
    Mesa m;
    Mesa::carregar(m.a, 44100 * 20, 124, 0, true);
    Mesa::carregar(m.b, 44100 * 20, 128, 0, true);
    m.a.play();
    m.b.jump(1000);
    m.b.play();
    m.quanta(16);
    m.a.syncTo(m.b);
    m.quanta(16);
    auto fracao = [](double x) { return x - std::floor(x); };
    auto erro = [&] {
        const double d = fracao(m.a.beatIndex()) - fracao(m.b.beatIndex());
        return std::fabs(d - std::round(d));
    };
    EXPECT_LT(erro(), 1e-3);

    // Knock deck A 40 ms off the grid: the watchdog puts it back within 300 ms.
    m.a.jump(m.a.livePos() + 0.04 * 44100);
    m.quanta(16);
    EXPECT_GT(erro(), 0.05);
    m.clock.advance(300);
    m.quanta(16);
    EXPECT_LT(erro(), 1e-3);

    // A small drift within 5 ms is left alone.
    m.a.jump(m.a.livePos() + 0.003 * 44100);
    m.quanta(16);
    const double small = erro();
    m.clock.advance(300);
    EXPECT_NEAR(erro(), small, 1e-3);

    // Touching the tempo ends the sync; the watchdog stops at its next tick.
    const int timers = m.clock.pendingTimers();
    m.a.setTempo(0);
    EXPECT_FALSE(m.a.synced());
    m.clock.advance(300);
    EXPECT_EQ(m.clock.pendingTimers(), timers - 1);
}

TEST(Deck, AStaleReportCannotUndoPlayButItsEndedStillCounts) {
    Mesa m;
    const std::int64_t frames = 44100 * 2;
    Mesa::carregar(m.a, frames, 120, 0, false);
    m.quanta(8);
    m.quanta(8, false);  // a report saying "paused" waits in the queue
    m.a.play();
    m.a.receberRelatorios();
    EXPECT_TRUE(m.a.playing());

    m.a.jump(double(frames) - 300);
    m.quanta(16, false);  // the track runs out; its report waits
    m.eventos.clear();
    m.a.play();
    m.a.receberRelatorios();
    EXPECT_TRUE(m.a.playing());
    EXPECT_EQ(m.a.pos(), double(frames) - 300) << "the stale position is ignored too";
    EXPECT_EQ(m.conta("ended"), 1);

    // A current report is taken whole.
    m.a.pause();
    m.a.jump(1000);
    m.quanta(8);
    EXPECT_FALSE(m.a.playing());
    EXPECT_EQ(m.a.pos(), 1000);
    EXPECT_EQ(m.a.curRate(), 0);
}

TEST(Deck, LivePosExtrapolatesFromTheReportTimeAndWrapsInTheLoop) {
    Mesa m;
    EXPECT_EQ(m.a.livePos(), 0);
    Mesa::carregar(m.a, 44100 * 10, 120, 0, false);
    m.a.jump(10000);
    m.a.play();
    m.quanta(8);
    const double at = m.a.pos();
    m.quanta(4, false);
    EXPECT_NEAR(m.a.livePos(), at + 512, 1e-6);

    m.a.setLoop(at, at + 300);
    EXPECT_NEAR(m.a.livePos(), at + 512 - 300, 1e-6);
    m.a.exitLoop();
    // Extrapolated past the last frame, the playhead stays on it.
    m.a.jump(44100 * 10 - 10);
    m.quanta(4, false);
    EXPECT_EQ(m.a.livePos(), 44100 * 10 - 1);
}

TEST(Deck, LoadDecodesOffTheUiThreadAndDropsAnAnalysisForAReplacedTrack) {
    TempDir dir;
    const auto stereo = dir.path() / "Artista - Titulo - Remix.wav";
    const auto mono = dir.path() / "Outra.wav";
    const auto broken = dir.path() / "quebrado.mp3";
    gravar(stereo, wav16({std::vector<float>(44100, 0.5f), std::vector<float>(44100, 0.1f)}, 44100));
    gravar(mono, wav16({std::vector<float>(22050, -0.25f)}, 44100));
    gravar(broken, std::vector<std::uint8_t>(5000, 0x55));

    Mesa m;
    AnalisadorFalso analisador;
    auto carregar = [&](const std::filesystem::path& f) {
        std::optional<std::string> resultado;
        m.a.load(f, analisador, [&](const std::string& erro) { resultado = erro; });
        for (int i = 0; i < 2000 && !resultado; ++i) {
            m.dispatcher.runPending();
            if (!resultado) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return resultado.value_or("(sem resposta)");
    };

    EXPECT_EQ(carregar(stereo), "");
    ASSERT_TRUE(m.a.track());
    const auto first = m.a.track();  // still held elsewhere, as a panel might
    EXPECT_EQ(m.a.track()->artist, "Artista");
    EXPECT_EQ(m.a.track()->name, "Titulo - Remix");
    EXPECT_EQ(m.a.track()->frames, 44100);
    EXPECT_DOUBLE_EQ(m.a.track()->duration, 1.0);
    EXPECT_FALSE(m.a.track()->analyzed);
    EXPECT_EQ(m.conta("load"), 1);
    ASSERT_EQ(analisador.jobs.size(), 1u);
    EXPECT_NEAR(analisador.jobs[0].mono[100], 0.3, 1e-3) << "(L + R) / 2";
    // The track keeps the decoded channels the processor plays, for the screen's peaks.
    ASSERT_TRUE(m.a.track()->audio);
    ASSERT_EQ(m.a.track()->audio->channels.size(), 2u);
    EXPECT_NEAR(m.a.track()->audio->channels[0][100], 0.5, 1e-3);
    EXPECT_EQ(analisador.jobs[0].sr, 44100);
    ASSERT_TRUE(analisador.jobs[0].fileKey);
    EXPECT_EQ(analisador.jobs[0].fileKey->rfind("Artista - Titulo - Remix.wav|", 0), 0u);
    m.quanta(8);
    EXPECT_EQ(m.a.processador().state().pos, 0);

    EXPECT_EQ(carregar(mono), "");
    const auto second = m.a.track();
    EXPECT_EQ(second->name, "Outra");
    EXPECT_EQ(second->artist, "");

    // The first track's analysis arrives late: dropped.
    zunda::analysis::AnalysisResult r;
    r.bpm = 128;
    r.firstBeat = 100;
    r.n = 1;
    r.peaks = {-0.1f, 0.1f};
    analisador.jobs[0].done(r);
    EXPECT_FALSE(second->analyzed);
    EXPECT_FALSE(first->analyzed);
    EXPECT_EQ(m.conta("analyzed"), 0);

    const auto seq = m.a.seq();
    r.bpm = 126;
    analisador.jobs[1].done(r);
    EXPECT_TRUE(second->analyzed);
    EXPECT_EQ(second->bpm, 126);
    EXPECT_EQ(second->firstBeat, 100);
    EXPECT_EQ(second->peaks.size(), 2u);
    EXPECT_EQ(m.conta("analyzed"), 1);
    EXPECT_EQ(m.a.seq(), seq + 1) << "the tempo rate is sent again";

    // A file that does not decode changes nothing.
    m.a.definirHotCue(2, 5000);
    const std::string erro = carregar(broken);
    EXPECT_NE(erro.find("quebrado.mp3"), std::string::npos) << erro;
    EXPECT_EQ(m.a.track(), second);
    EXPECT_EQ(m.a.hotCues()[2], 5000);
    EXPECT_EQ(m.conta("load"), 2);
}

// A record's file plays from its first seconds: the deck holds a partial track
// the moment they are decoded, takes the whole file under the playhead, and
// analyses nothing. A damaged file leaves the deck as it was.
TEST(Deck, LoadKnownPlaysFromTheFirstSecondsAndTakesTheWholeFileBehind) {
    TempDir dir;
    const auto longa = dir.path() / "longa.wav";
    const auto broken = dir.path() / "quebrado.mp3";
    const int segundos = 50;  // longer than the start the decoder hands over
    const auto rampa = amostras(44100 * segundos, [&](std::int64_t i) { return double(i % 44100) / 44100 - 0.5; });
    gravar(longa, wav16({rampa}, 44100));
    gravar(broken, std::vector<std::uint8_t>(5000, 0x55));

    Mesa m;
    struct Vistos {
        std::optional<std::string> tocavel, completa;
        std::int64_t quadrosNoInicio = 0;
        std::size_t audioNoInicio = 0;
    };
    auto carregar = [&](const std::filesystem::path& f, Vistos& v) {
        auto t = std::make_shared<zunda::engine::FaixaDoDeck>();
        t->bpm = 125;
        t->firstBeat = 1000;
        t->analyzed = true;
        m.a.carregarConhecida(
            f, t,
            [&](const std::string& erro) {
                v.tocavel = erro;
                if (erro.empty()) {
                    v.quadrosNoInicio = m.a.track()->frames;
                    v.audioNoInicio = m.a.track()->audio->length();
                }
            },
            [&](const std::string& erro) { v.completa = erro; });
        for (int i = 0; i < 2000 && !(v.completa || (v.tocavel && !v.tocavel->empty())); ++i) {
            m.dispatcher.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };

    Vistos v;
    carregar(longa, v);
    ASSERT_EQ(v.tocavel.value_or("(sem resposta)"), "");
    EXPECT_EQ(v.completa.value_or("(sem resposta)"), "");
    // At the start: the announced length, the first seconds of audio.
    EXPECT_EQ(v.quadrosNoInicio, 44100 * segundos);
    EXPECT_EQ(v.audioNoInicio, static_cast<std::size_t>(zunda::engine::DecodificadorDoDeck::kSegundosDoInicio * 44100));
    ASSERT_TRUE(m.a.track());
    EXPECT_EQ(m.a.track()->frames, 44100 * segundos);
    EXPECT_EQ(m.a.track()->audio->length(), static_cast<std::size_t>(44100 * segundos));
    EXPECT_DOUBLE_EQ(m.a.track()->bpm, 125);
    EXPECT_EQ(m.conta("analyzed"), 0);
    // A jump near the end plays the file's own samples there.
    m.a.jump(44100.0 * (segundos - 2), true);
    m.quanta(16);
    m.ctx.beginQuantum();
    const zunda::engine::Quantum qt{m.ctx.quantumFrame(), m.ctx.quantumTime(), m.ctx.sampleRate()};
    const float ultimo = m.a.out.render(qt).channel(0)[zunda::engine::kQuantumFrames - 1];
    m.ctx.endQuantum();
    EXPECT_NEAR(ultimo, rampa[static_cast<std::size_t>(m.a.processador().state().pos) - 1], 2e-4);

    const auto antes = m.a.track();
    Vistos q;
    carregar(broken, q);
    EXPECT_FALSE(q.tocavel.value_or("").empty());
    EXPECT_FALSE(q.completa);
    EXPECT_EQ(m.a.track(), antes);
}
