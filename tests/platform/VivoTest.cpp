#include "platform/Vivo.h"

#include <gtest/gtest.h>

#include <memory>

namespace zunda::platform {
namespace {

TEST(Vivo, ASinalHoldsWhileItsOwnerLivesAndNotAfterItEndsOrGoes) {
    EXPECT_FALSE(Vivo::Sinal()) << "a sinal of no owner";
    auto dono = std::make_unique<Vivo>();
    const Vivo::Sinal antes = dono->sinal();
    EXPECT_TRUE(antes);
    dono->encerrar();
    EXPECT_FALSE(antes);
    EXPECT_FALSE(dono->sinal()) << "taken after the end";

    auto outro = std::make_unique<Vivo>();
    const Vivo::Sinal s = outro->sinal();
    outro.reset();
    EXPECT_FALSE(s);
}

}  // namespace
}  // namespace zunda::platform
