#pragma once
// The player's panel as data, in grid units (972 × 1252, origin top left):
// the case zones, every control row, the silkscreen and the plates. The
// painters and the hit-tests read these same tables.
//
// Thread rules: constant data, any thread.

#include <array>
#include <span>
#include <string_view>

#include "devices/Fases.h"
#include "devices/Geometria.h"

namespace zunda::devices::nxs2 {

inline constexpr double kLargura = 972;
inline constexpr double kAltura = 1252;

// Case zones.
inline constexpr Caixa BLOCO_TELA{137, 0, 835, 402};
inline constexpr Caixa LCD{246, 110, 716, 392};
inline constexpr double kLcdMoldura = 6;  // the black frame around the screen
inline constexpr Caixa PAINEL_SELETOR{738, 100, 828, 300};
inline constexpr double kSulcoX[] = {137, 835};  // the grooves down the body
inline constexpr double kSulcoY0 = 402;
inline constexpr double kSulcoY1 = 1222;

// Jog: the touch limit and the inner radii, in jog units (equal to grid units).
inline constexpr Circulo JOG{483, 815, 327};
inline constexpr double JOG_BORRACHA = 257;
inline constexpr double JOG_TOPO = 238;
inline constexpr double JOG_TELA = 120;
inline constexpr Caixa kJogSuperficie{156, 488, 810, 1142};

// Tempo slider: the cap's centre line travels on x 900 from the top (−max) to
// the bottom (+max).
inline constexpr double kFaderX = 900;
inline constexpr double kFaderTopo = 850;
inline constexpr double kFaderCurso = 294;
inline constexpr Caixa FADER_MOLDURA{868, 809, 932, 1186};
inline constexpr Caixa kFaderFenda{896, 830, 904, 1164};
inline constexpr double kFaderLinhaCentroY = 997;
inline constexpr double kFaderCapaLargura = 58;
inline constexpr double kFaderCapaAltura = 56;
// The slider counts with two points when the silkscreen finds its owner.
inline constexpr Ponto kFaderPontos[] = {{900, 997}, {900, 1171}};

struct Poco {
    Caixa caixa;
    double margem;
};
inline constexpr std::array<Poco, 4> POCOS{{
    {{19, 623, 121, 645}, 5},   // bank
    {{17, 813, 122, 857}, 4},   // track search
    {{17, 894, 122, 938}, 4},   // search
    {{848, 606, 952, 650}, 4},  // sync and master
}};

struct Linha {
    std::array<Ponto, 4> pontos;
    int n;
};
inline constexpr std::array<Linha, 12> LINHAS{{
    {{{{210, 468}, {224, 468}}}, 2},
    {{{{287, 468}, {324, 468}}}, 2},
    {{{{643, 468}, {671, 468}}}, 2},
    {{{{701, 468}, {724, 468}}}, 2},
    {{{{772, 468}, {787, 468}}}, 2},
    {{{{852, 601}, {852, 592}, {858, 592}}}, 3},
    {{{{24, 655}, {24, 660}, {52, 660}}}, 3},
    {{{{88, 660}, {116, 660}, {116, 655}}}, 3},
    {{{{870, 389}, {878, 389}, {878, 401}, {886, 401}}}, 4},
    {{{{913, 389}, {919, 389}, {931, 401}, {937, 401}}}, 4},
    {{{{867, 483}, {877, 483}, {877, 472}, {885, 472}}}, 4},
    {{{{912, 483}, {918, 483}, {929, 472}, {935, 472}}}, 4},
}};

enum class Tipo {
    grande,
    cromado,
    cdomo,
    domo,
    anel,
    palido,
    loop,
    call,
    placa,
    fonte,
    topo,
    pad,
    arco,
    alavanca,
    ret,
    moldura,
    seletor,
    knob,
};

// Which quadrant of the browse selector a quarter-ring key fills.
enum class Quadrante { nenhum, superiorEsquerdo, superiorDireito, inferiorEsquerdo, inferiorDireito };

inline constexpr std::string_view kLuzPadrao = "#ff781e";

struct Controle {
    std::string_view id;
    Tipo tipo;
    bool circular;
    Circulo circulo;          // when circular
    Caixa caixa;              // when not
    std::string_view rotulo;  // a line break separates two-line labels
    std::string_view luzDada;
    Quadrante quadrante = Quadrante::nenhum;

    Ponto centro() const { return circular ? circulo.centro() : caixa.centro(); }
    // Quarter-ring keys are touched in their whole box.
    bool contem(Ponto p) const { return circular ? circulo.contem(p) : caixa.contem(p); }
    std::string_view luz() const { return luzDada.empty() ? kLuzPadrao : luzDada; }
};

// The quarter ring a browse key draws around the selector.
inline constexpr Ponto kArcoCentro{783, 198};
inline constexpr double kArcoRaioInterno = 50;
inline constexpr double kArcoRaioExterno = 78;
inline constexpr double kArcoAnguloDe = 0.3;  // radians off the horizontal
inline constexpr double kArcoAnguloAte = 1.27;

// Whether a point lies on the quarter ring a browse key draws in its quadrant
// (the key itself is touched anywhere in its box).
bool noArco(Ponto p, Quadrante q);

std::span<const Controle> CONTROLES();
const TabelaDeFases& FASE_DO_CONTROLE();

struct TextoSerig {
    std::string_view texto;
    double x;
    double y;
    double tamanho;  // drawn at 1.25 × this, centred on its point
};
std::span<const TextoSerig> SERIG();

struct Etiqueta {
    std::string_view texto;
    double x;
    double y;
};
std::span<const Etiqueta> ETIQUETAS();

struct Selo {
    std::string_view texto;
    double x;
    double y;
    std::string_view cor;
};
std::span<const Selo> SELOS();

// The control a printed text or plate belongs to: the nearest control centre
// within 75 units ("REV", "FWD", "–" and "+" below y 1070 go to the jog); empty
// when none is near, and then it is always drawn normally.
std::string_view donoDaSerigrafia(std::string_view texto, Ponto p);

struct RangeTempo {
    std::string_view nome;
    double max;
    double passo;
};
inline constexpr std::array<RangeTempo, 4> RANGES{{
    {"±6", 6, 0.02},
    {"±10", 10, 0.05},
    {"±16", 16, 0.05},
    {"WIDE", 100, 0.5},
}};

}  // namespace zunda::devices::nxs2
