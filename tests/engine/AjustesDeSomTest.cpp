#include "engine/AjustesDeSom.h"

#include <gtest/gtest.h>

namespace zunda::engine {
namespace {

TEST(AjustesDeSom, WhatIsWrittenReadsBackAndANewStoreReadsTheDefaults) {
    platform::MemoryKeyValueStore store;
    EXPECT_EQ(AjustesDeSom::ler(store), AjustesDeSom{});
    AjustesDeSom a;
    a.keylock = KeylockQualidade::Rapido;
    a.ganhoAutomatico = false;
    a.referenciaLufs = -14;
    a.placa = {"jack", 128};
    ASSERT_TRUE(a.gravar(store));
    EXPECT_EQ(AjustesDeSom::ler(store), a);
    a.placa = {"", 1024};  // back to the program's choice
    ASSERT_TRUE(a.gravar(store));
    EXPECT_EQ(AjustesDeSom::ler(store), a);
}

TEST(AjustesDeSom, ADamagedInterfaceOrPeriodReadsAsItsDefaultAlone) {
    const struct {
        const char* interface;
        const char* periodo;
    } casos[] = {{"JACK", "128"},  {"asio", "128"},  {" jack", "128"}, {"jack", "100"}, {"jack", "0128"},
                 {"jack", "128 "}, {"jack", "2048"}, {"jack", "-64"},  {"jack", ""},    {"", "abc"}};
    for (const auto& c : casos) {
        platform::MemoryKeyValueStore store;
        ASSERT_TRUE(store.set("rezodiz.som.interface", c.interface));
        ASSERT_TRUE(store.set("rezodiz.som.periodo", c.periodo));
        const platform::OpcoesDaPlaca lida = AjustesDeSom::ler(store).placa;
        const bool interfaceBoa = std::string(c.interface) == "jack" || std::string(c.interface).empty();
        EXPECT_EQ(lida.interface, interfaceBoa ? c.interface : "") << c.interface << " / " << c.periodo;
        EXPECT_EQ(lida.periodo, std::string(c.periodo) == "128" ? 128 : 512) << c.interface << " / " << c.periodo;
    }
}

}  // namespace
}  // namespace zunda::engine
