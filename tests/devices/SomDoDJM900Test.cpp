// The panel linked to its sound: meters read back, and every change (by code,
// by the student, cables, COLOR FX, BEAT FX routing) heard on the master.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/TempoReal.h"
#include "engine/djm/SomDjm.h"

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class SomDoDJM900Test : public MixerDeTeste {};

TEST_F(SomDoDJM900Test, EstadoReadsTheLinkedSoundsMeters) {
    auto m = criar(0);
    EXPECT_DOUBLE_EQ(m->estado().canais[0].nivel, -120);  // no sound linked
    engine::AudioContext ctx;
    auto seno = senoDe(std::pow(10.0, -5.0 / 20));  // −5 dBFS peak
    engine::djm::SomDjm som(ctx, {engine::FonteDoCanal::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    {
        engine::EscopoDeTempoReal tempoReal;
        engine::BlocoDeAudio master, fone;
        for (int k = 0; k < 40; ++k) {
            ctx.beginQuantum();
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            ctx.endQuantum();
        }
    }
    m->ligarSom(&som);
    const EstadoDJM e = m->estado();
    EXPECT_TRUE(e.canais[0].soa);
    EXPECT_FALSE(e.canais[1].soa);
    EXPECT_NEAR(e.canais[0].nivel, 0, 0.3);
    EXPECT_DOUBLE_EQ(e.canais[1].nivel, -120);
    EXPECT_FALSE(e.canais[0].clip);
    EXPECT_NEAR(e.nivelMaster, 20 * std::log10(0.64 * engine::djm::kEstagioMaster), 0.3);
    EXPECT_FALSE(e.somouGrave);
    m->ligarSom(nullptr);
}

TEST_F(SomDoDJM900Test, ChangesOnThePanelReachTheLinkedSound) {
    auto m = criar(13);
    engine::AudioContext ctx;
    auto seno = senoDe(std::pow(10.0, -5.0 / 20));  // −5 dBFS peak
    engine::djm::SomDjm som(ctx, {engine::FonteDoCanal::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    // The master's peak over the second half of 0.2 s.
    const auto ouvir = [&] {
        engine::EscopoDeTempoReal tempoReal;
        double pico = 0;
        for (int k = 0; k < 70; ++k) {
            ctx.beginQuantum();
            engine::BlocoDeAudio master, fone;
            master.clear(2);
            fone.clear(2);
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            for (int i = 0; k >= 35 && i < engine::kQuantumFrames; ++i)
                pico = std::max(pico, static_cast<double>(std::fabs(master.data[0][i])));
            ctx.endQuantum();
        }
        return pico;
    };
    EXPECT_GT(ouvir(), 0.1);  // the sound alone starts with its faders up
    m->ligarSom(&som);
    EXPECT_LT(ouvir(), 1e-3);  // the panel's faders start at 0
    // −5 dBFS, MASTER 0.8, the master's staging and the limiter's make-up.
    const double cheio = 0.562 * 0.64 * engine::djm::kEstagioMaster * 1.104;
    struct Passo {
        const char* oque;
        std::function<void()> fazer;
        double nivel;  // the master's peak after it, as a fraction of `cheio`
        bool soa = true;
    };
    const std::vector<Passo> passos = {
        {"fader by code", [&] { m->definir("fader", 1.0, 1); }, 1},
        {"trim by the student", [&] { m->mexer("trim", 0.0, 1); }, 0, true},
        {"trim back", [&] { m->mexer("trim", 0.5); }, 1},
        {"power off", [&] { m->plugar("power", false, true); }, 0, false},
        {"power on", [&] { m->plugar("power", true); }, 1},
        {"INPUT SELECT on USB", [&] { m->definir("input", std::string("USB"), 1); }, 0, false},
        {"INPUT SELECT on CD", [&] { m->definir("input", std::string("CD"), 1); }, 1},
        {"SWEEP's band far below", [&] { m->definir("corfx", std::string("sweep")), m->definir("cor", 0.0, 1); }, 0.05},
        {"COLOR FX off", [&] { m->mexer("corfx", Valor{}); }, 1},
        {"MASTER", [&] { m->definir("master", 0.4); }, 0.25},
    };
    for (const Passo& p : passos) {
        p.fazer();
        const double nivel = ouvir() / cheio;
        EXPECT_NEAR(nivel, p.nivel, 0.02) << p.oque;
        EXPECT_EQ(m->estado().canais[0].soa, p.soa) << p.oque;
    }
    // DUB ECHO follows the BEAT FX tempo: the music's, then a tapped one.
    m->definir("corfx", std::string("dubecho"));
    m->setBpm(100);
    ouvir();
    EXPECT_NEAR(som.faixaDoCanal(1)->cor.eco.delayTime.value(), 0.45, 1e-3);
    m->definir("autotap", std::string("TAP"));
    m->definir("tap", 150.0);
    ouvir();
    EXPECT_NEAR(som.faixaDoCanal(1)->cor.eco.delayTime.value(), 0.3, 1e-3);
    m->ligarSom(nullptr);
}

TEST_F(SomDoDJM900Test, ChSelectDecidesWhichSourceTheLinkedInsertTakes) {
    auto m = criar(99);
    engine::AudioContext ctx;
    auto seno = senoDe(0.5);
    engine::djm::SomDjm som(ctx, {engine::FonteDoCanal::of(seno), {}, {}, {}}, {"CD", "CD", "CD", "CD"});
    m->ligarSom(&som);
    m->definir("fader", 1.0, 1);
    // RMS of the master in the open and the shut half of each TRANS step
    // (0.25 s at 120 BPM on "1/2"), counted from the change.
    const auto metades = [&] {
        double soma[2] = {0, 0};
        engine::EscopoDeTempoReal tempoReal;
        for (int k = 0; k < 345; ++k) {  // 1 s
            ctx.beginQuantum();
            engine::BlocoDeAudio master, fone;
            master.clear(2);
            fone.clear(2);
            som.render({ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()}, master, fone);
            for (int i = 0; i < engine::kQuantumFrames; ++i) {
                const double fase = std::fmod((k * engine::kQuantumFrames + i) / ctx.sampleRate(), 0.25) / 0.25;
                if (fase > 0.1 && fase < 0.4) soma[0] += master.data[0][i] * master.data[0][i];
                if (fase > 0.6 && fase < 0.9) soma[1] += master.data[0][i] * master.data[0][i];
            }
            ctx.endQuantum();
        }
        return std::pair{soma[0], soma[1]};
    };
    m->setBpm(120);
    m->definir("beatfx", std::string("trans"));
    m->definir("fxnivel", 1.0);
    struct Caso {
        const char* canal;
        bool gateado;
    };
    for (const Caso& c : {Caso{"2", false}, Caso{"1", true}, Caso{"XF-A", false}, Caso{"MASTER", true}}) {
        m->definir("fxcanal", std::string(c.canal));
        m->definir("fxon", false);
        m->definir("fxon", true);  // the trans wave starts with ON
        const auto [aberta, fechada] = metades();
        EXPECT_GT(aberta, 0.1) << c.canal;
        if (c.gateado) {
            EXPECT_LT(fechada, 1e-4 * aberta) << c.canal;
        } else {
            EXPECT_NEAR(fechada / aberta, 1, 0.05) << c.canal;
        }
    }
    // Channel 1 on side A: XF-A takes it.
    m->definir("assign", std::string("A"), 1);
    m->definir("fxcanal", std::string("XF-A"));
    m->definir("fxon", false);
    m->definir("fxon", true);
    const auto [aberta, fechada] = metades();
    EXPECT_LT(fechada, 1e-4 * aberta);
    // Power off and on: ON counts again only with power.
    m->plugar("power", false);
    EXPECT_FALSE(som.beatFx().configuracao().on);
    EXPECT_DOUBLE_EQ(m->alavancaPowerY(), 29.4);
    m->plugar("power", true);
    EXPECT_TRUE(som.beatFx().configuracao().on);
    EXPECT_DOUBLE_EQ(m->alavancaPowerY(), 26);
    m->ligarSom(nullptr);
}

}  // namespace
}  // namespace zunda::devices
