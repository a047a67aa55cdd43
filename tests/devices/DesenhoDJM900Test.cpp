// The mixer's drawing data: the meters' segments and colours, where selector
// names stand, the BEAT FX screen's lines and the rear panel's jacks.
#include "devices/DesenhoDJM900.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zunda::devices::djm {
namespace {

TEST(DesenhoDJM900, SegmentColoursFollowTheirZoneOfTheScale) {
    const auto& cores = CORES_DOS_SEGMENTOS();
    int verdes = 0, ambares = 0, vermelhos = 0;
    for (std::size_t i = 0; i < SEGMENTOS.size(); ++i) {
        const double db = SEGMENTOS[i];
        const std::string_view esperada = db <= 0 ? "#2cf06a" : (db < 6 ? "#ffb020" : "#ff2a1e");
        EXPECT_EQ(cores[i], esperada) << db;
        verdes += cores[i] == kVerdeMedidor;
        ambares += cores[i] == kAmbarMedidor;
        vermelhos += cores[i] == kVermelhoMedidor;
    }
    // −24 to 0 green; 1, 2, 4 amber; 6, 8 and CLIP red.
    EXPECT_EQ(verdes, 9);
    EXPECT_EQ(ambares, 3);
    EXPECT_EQ(vermelhos, 3);
}

TEST(DesenhoDJM900, LitSegmentsCountTheScaleAtOrBelowTheLevel) {
    struct Caso {
        double db;
        int acesos;
    };
    for (const Caso& c : {Caso{-120, 0}, Caso{-24.01, 0}, Caso{-24, 1}, Caso{-5, 6}, Caso{0, 9}, Caso{3.9, 11},
                          Caso{9.9, 14}, Caso{10, 15}, Caso{30, 15}})
        EXPECT_EQ(segmentosAcesos(c.db), c.acesos) << c.db;
}

TEST(DesenhoDJM900, SegmentsStackInsideTheirFrameWithGaps) {
    const Caixa moldura = molduraDoMedidor(kMedidorX[0]);
    double acima = kMedidorBase;
    for (int i = 0; i < static_cast<int>(SEGMENTOS.size()); ++i) {
        const Caixa s = caixaDoSegmento(kMedidorX[0], i);
        EXPECT_NEAR(s.largura(), kMedidorLargura, 1e-9);
        EXPECT_NEAR(s.altura(), 98.0 / 15 - kSegmentoFolga, 1e-9);
        EXPECT_LT(s.y1, acima);  // above the one below, with a gap
        acima = s.y0;
        EXPECT_TRUE(moldura.contem({s.x0, s.y0}) && moldura.contem({s.x1, s.y1})) << i;
    }
    EXPECT_GT(acima, kMedidorTopo);
}

const Entrada& entrada(std::string_view id, int canal = 0) {
    for (const Entrada& e : REGISTRO())
        if (e.id == id && e.canal == canal) return e;
    throw std::runtime_error("sem entrada");
}

TEST(DesenhoDJM900, SelectorNamesStandOnARingOrInTwoColumns) {
    // INPUT SELECT: "USB" at −72° on a 7.2 mm ring, 1.5 mm high.
    const Entrada& input = entrada("input", 1);
    const LugarDoNome usb = lugarDoNome(input, 0);
    const double a = -72 * std::numbers::pi / 180;
    EXPECT_NEAR(usb.ponto.x, 84.5 + 7.2 * std::sin(a), 1e-9);
    EXPECT_NEAR(usb.ponto.y, 39 - 7.2 * std::cos(a), 1e-9);
    EXPECT_EQ(usb.tamanho, 1.5);
    EXPECT_NEAR(distancia(lugarDoNome(entrada("fxcanal"), 3).ponto, {297, 253}), 8.6, 1e-9);

    // BEAT FX: DELAY at the bottom of the left column, FILTER at its top;
    // FLANGER at the top of the right column, HELIX at its bottom.
    const Entrada& fx = entrada("beatfx");
    const LugarDoNome delay = lugarDoNome(fx, 0), filter = lugarDoNome(fx, 6);
    const LugarDoNome flanger = lugarDoNome(fx, 7), helix = lugarDoNome(fx, 13);
    EXPECT_EQ(delay.ancora, Ancora::direita);
    EXPECT_NEAR(delay.ponto.x, 297 - 9.4, 1e-9);
    EXPECT_NEAR(delay.ponto.y - filter.ponto.y, 6 * 3.2, 1e-9);
    EXPECT_NEAR(delay.ponto.y + filter.ponto.y, 2 * 221, 1e-9);
    EXPECT_EQ(helix.ancora, Ancora::esquerda);
    EXPECT_NEAR(helix.ponto.x, 297 + 9.4, 1e-9);
    EXPECT_NEAR(flanger.ponto.y, filter.ponto.y, 1e-9);
    EXPECT_NEAR(helix.ponto.y, delay.ponto.y, 1e-9);
}

TEST(DesenhoDJM900, ScreenLinesSpreadOverTheScreen) {
    EXPECT_GT(yDaLinhaDaTela(0), kTelaFx.y0);
    EXPECT_NEAR(yDaLinhaDaTela(1), kTelaFx.centro().y, 1e-9);
    EXPECT_LT(yDaLinhaDaTela(2), kTelaFx.y1);
    for (const CampoDaTela& c : kCamposDaTela)
        EXPECT_LT(c.tamanho * kLargura, (kTelaFx.altura()) / 3) << c.campo;  // a line holds its text
}

TEST(DesenhoDJM900, RearPrintsAndJacksStayOnTheRearPanel) {
    for (const Jack& j : JACKS()) {
        const Caixa t = j.toque();
        EXPECT_GE(t.x0, 0) << j.id;
        EXPECT_LE(t.x1, kLarguraTraseira) << j.id;
    }
    for (const TextoSerig& t : SERIG_TRASEIRA()) {
        EXPECT_GT(t.y, 0) << t.texto;
        EXPECT_LT(t.y, kAlturaTraseira) << t.texto;
    }
    // A channel's three jacks sit inside its group's frame.
    for (std::size_t c = 0; c < 4; ++c) {
        const double x0 = kGrupoX0[c];
        int dentro = 0;
        for (const Jack& j : JACKS())
            if (j.id.starts_with("ch" + std::to_string(c + 1) + "-")) {
                dentro += j.toque().x0 >= x0 - kGrupoAntes && j.toque().x1 <= x0 + kGrupoDepois;
            }
        EXPECT_EQ(dentro, 3) << c + 1;
    }
}

}  // namespace
}  // namespace zunda::devices::djm
