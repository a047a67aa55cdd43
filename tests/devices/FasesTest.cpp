// The teaching phase model and the looks it asks for.

#include "devices/Fases.h"

#include <gtest/gtest.h>

namespace zunda::devices {
namespace {

TEST(Fases, OpenNewAndClosedByPhase) {
    const TabelaDeFases tabela = {{"play", 4}, {"jog", 5}, {"hotcue", 11}};
    Fases f(tabela, 5);
    EXPECT_EQ(f.estado("play"), EstadoDoControle::aberto);
    EXPECT_EQ(f.estado("jog"), EstadoDoControle::novo);
    EXPECT_EQ(f.estado("hotcue"), EstadoDoControle::fechado);
    // An id missing from the table opens only at 99 and is never new.
    EXPECT_TRUE(f.fechado("semnome"));
    f.definir(98);
    EXPECT_TRUE(f.fechado("semnome"));
    f.definir(99);
    EXPECT_EQ(f.estado("semnome"), EstadoDoControle::aberto);
    EXPECT_EQ(f.estado("hotcue"), EstadoDoControle::aberto);
}

TEST(Fases, ClosedLooksAndTheirExceptions) {
    const auto fechado = EstadoDoControle::fechado;
    const Aparencia c = aparencia(Dispositivo::mixer, Elemento::controle, fechado, 0);
    EXPECT_DOUBLE_EQ(c.brilho, 0.42);
    EXPECT_DOUBLE_EQ(c.saturacao, 0);
    EXPECT_FALSE(c.vivo);
    EXPECT_FALSE(c.rotuloVisivel);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::serigrafia, fechado, 0).opacidade, 0.12);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::telaPlayer, fechado, 0).brilho, 0.2);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::jogPlayer, fechado, 0).brilho, 0.45);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::mixer, Elemento::medidor, fechado, 0).opacidade, 0.35);
    const Aparencia tela = aparencia(Dispositivo::mixer, Elemento::telaFx, fechado, 0);
    EXPECT_FALSE(tela.visivel);
    EXPECT_DOUBLE_EQ(tela.fundoOpacidade, 0.5);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::mixer, Elemento::lampadaMic, fechado, 0).opacidade, 0.2);
}

TEST(Fases, NewControlsPulseThreeTimes) {
    const auto novo = EstadoDoControle::novo;
    for (double ms : {1200.0, 3600.0, 6000.0}) {
        EXPECT_NEAR(aparencia(Dispositivo::mixer, Elemento::controle, novo, ms).brilho, 1.7, 1e-9) << ms;
        EXPECT_NEAR(aparencia(Dispositivo::player, Elemento::controle, novo, ms).brilho, 1.6, 1e-9) << ms;
    }
    EXPECT_NEAR(aparencia(Dispositivo::mixer, Elemento::controle, novo, 1200).brilhoGlow, 2, 1e-9);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::controle, novo, 2400).brilho, 1);  // between pulses
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::controle, novo, 7300).brilho, 1);  // over
    // Silkscreen and the player's screen never pulse.
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::serigrafia, novo, 1200).brilho, 1);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::telaPlayer, novo, 1200).brilho, 1);
    // Held down: brighter.
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::player, Elemento::controle, EstadoDoControle::aberto, 0, true).brilho, 1.2);
    EXPECT_DOUBLE_EQ(aparencia(Dispositivo::mixer, Elemento::controle, EstadoDoControle::aberto, 0, true).brilho, 1.18);
}

}  // namespace
}  // namespace zunda::devices
