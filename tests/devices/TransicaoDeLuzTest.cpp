// A lamp's fade between dark and lit.
#include "devices/TransicaoDeLuz.h"

#include <gtest/gtest.h>

namespace zunda::devices {
namespace {

TEST(TransicaoDeLuz, FadesLinearlyOverItsTimeBothWays) {
    TransicaoDeLuz luz(80);
    EXPECT_EQ(luz.atualizar(false, 1000), 0);
    EXPECT_TRUE(luz.parada());
    EXPECT_EQ(luz.atualizar(true, 1000), 0);  // lit now: it starts moving from here
    EXPECT_DOUBLE_EQ(luz.atualizar(true, 1040), 0.5);
    EXPECT_FALSE(luz.parada());
    EXPECT_DOUBLE_EQ(luz.atualizar(true, 1100), 1);
    EXPECT_TRUE(luz.parada());
    EXPECT_DOUBLE_EQ(luz.atualizar(false, 1120), 0.75);
    EXPECT_DOUBLE_EQ(luz.atualizar(true, 1120), 0.75);  // turned back within the fade
    EXPECT_DOUBLE_EQ(luz.atualizar(false, 1500), 0);
    luz.fixar(true);
    EXPECT_EQ(luz.nivel(), 1);
    EXPECT_DOUBLE_EQ(luz.atualizar(true, 900), 1);  // a clock that stepped back moves nothing
}

}  // namespace
}  // namespace zunda::devices
