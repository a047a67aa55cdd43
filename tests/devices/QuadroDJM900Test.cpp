// One frame of the mixer: the screen before and after the first frame, lamps
// shown as they are at the first frame and fading afterwards, power.
#include "devices/QuadroDJM900.h"

#include <gtest/gtest.h>

#include "MixerDeTeste.h"

namespace zunda::devices {
namespace {

using namespace teste;

class QuadroDJM900Test : public MixerDeTeste {};

TEST_F(QuadroDJM900Test, FirstFrameShowsLampsAsTheyAreLaterOnesFade) {
    auto m = criar(99, {{"corfx", Valor{std::string("filter")}}});
    QuadroDJM900 q;
    EXPECT_EQ(q.tela, telaFxInicial());  // "ECHO", "MASTER", "128.0", "AUTO", "1", "469 ms"
    const djm::Entrada& filter = entrada("corfx", std::string("filter"));
    const djm::Entrada& space = entrada("corfx", std::string("space"));
    EXPECT_EQ(q.luz(filter), 0);

    q.atualizar(*m, nullptr);
    EXPECT_EQ(q.luz(filter), 1);
    EXPECT_EQ(q.tela.canal, "MST");
    EXPECT_FALSE(q.emTransicao());
    EXPECT_EQ(q.medidores, LeituraDosMedidores{});  // no sound: the meters stay dark

    tocar(*m, space.centro.x, space.centro.y);
    relogio.advance(20);
    q.atualizar(*m, nullptr);
    EXPECT_DOUBLE_EQ(q.luz(space), 0.25);
    EXPECT_DOUBLE_EQ(q.luz(filter), 0.75);
    EXPECT_TRUE(q.emTransicao());
    relogio.advance(60);
    q.atualizar(*m, nullptr);
    EXPECT_EQ(q.luz(space), 1);
    EXPECT_EQ(q.luz(filter), 0);

    m->plugar("power", false);
    relogio.advance(100);
    q.atualizar(*m, nullptr);
    EXPECT_FALSE(q.ligado);
    EXPECT_EQ(q.luz(space), 0);
    EXPECT_EQ(q.tela, TelaFx{});
}

}  // namespace
}  // namespace zunda::devices
