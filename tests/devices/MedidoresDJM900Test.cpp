// The meters as a frame shows them, read from a rendered sound.
#include "devices/MedidoresDJM900.h"

#include <gtest/gtest.h>

#include <cmath>

#include "devices/DesenhoDJM900.h"
#include "engine/MixerTestKit.h"
#include "engine/djm/SomDjm.h"

namespace zunda::devices {
namespace {

using engine::teste::DeckDeTeste;

class MedidoresDJM900Test : public ::testing::Test {
protected:
    engine::AudioContext ctx;
    DeckDeTeste deck;
    engine::djm::SomDjm som{ctx, {engine::FonteDoCanal::of(deck), {}, {}, {}}, {"CD", "CD", "CD", "CD"}};

    // Renders `segundos` and reads the meters at the end, on the audio clock.
    LeituraDosMedidores tocar(double segundos) {
        engine::teste::porQuantum(ctx, static_cast<int>(segundos * ctx.sampleRate() / engine::kQuantumFrames),
                                  [&](const engine::Quantum& q) {
                                      engine::BlocoDeAudio master, fone;
                                      som.render(q, master, fone);
                                  });
        return lerMedidores(som, ctx.currentTime());
    }
};

TEST_F(MedidoresDJM900Test, ChannelAndMasterSegmentsFollowTheLevels) {
    deck.seno(1000, std::pow(10.0, -5.0 / 20), 1000, std::pow(10.0, -5.0 / 20));  // 0 on its meter
    const LeituraDosMedidores l = tocar(0.3);
    EXPECT_EQ(l.canais, (std::array<int, 4>{9, 0, 0, 0}));  // −24 up to 0
    // The master after MASTER 0.8 (−3.9 dB) and the master's staging (+7.25 dB):
    // +3.4 on the meter, −24 up to +2 on both sides.
    EXPECT_EQ(l.master, (std::array<int, 2>{11, 11}));

    som.setCabo("power", false);
    EXPECT_EQ(tocar(0.05), LeituraDosMedidores{});
}

TEST_F(MedidoresDJM900Test, AClipLightsEverySegmentForOneSecond) {
    som.setMaster(1);
    deck.seno(1000, std::pow(10.0, 5.0 / 20), 1000, std::pow(10.0, 5.0 / 20));  // +10 on the meters
    LeituraDosMedidores l = tocar(0.2);
    EXPECT_EQ(l.canais[0], 15);
    EXPECT_EQ(l.master, (std::array<int, 2>{15, 15}));
    deck.seno(0, 0, 0, 0);
    l = tocar(0.5);  // silent, but CLIP holds
    EXPECT_EQ(l.canais[0], 15);
    EXPECT_EQ(l.master[1], 15);
    l = tocar(0.8);
    EXPECT_LT(l.canais[0], 15);
    EXPECT_LT(l.master[0], 15);
}

}  // namespace
}  // namespace zunda::devices
