#include "platform/FonteDeEventos.h"

#include <gtest/gtest.h>

namespace {
struct Fonte : zunda::platform::FonteDeEventos {
    int valor = 0;
    void mudar(int v) {
        valor = v;
        emit("mudou");
    }
};
}  // namespace

TEST(FonteDeEventos, ListenersReadTheFieldsAndCanLeaveWhileBeingTold) {
    Fonte f;
    std::vector<int> vistos;
    zunda::platform::FonteDeEventos::Token saiLogo = 0;
    saiLogo = f.on("mudou", [&] {
        vistos.push_back(-f.valor);
        f.off(saiLogo);
    });
    f.on("mudou", [&] { vistos.push_back(f.valor); });
    f.on("outro", [&] { vistos.push_back(999); });
    f.mudar(1);
    f.mudar(2);
    EXPECT_EQ(vistos, (std::vector<int>{-1, 1, 2}));
}
