#pragma once
// How the mixer's panels are drawn, as data: the body's colours, the
// proportions of each kind of control, the meters' segments and colours, where
// a selector's position names stand, the BEAT FX screen's fields and the
// lenses' looks. Millimetres of the panel; colours as #rrggbb. The painter
// reads these with the registry and the silkscreen, so nothing is measured
// twice.
//
// Thread rules: constant data and pure functions, any thread.

#include <array>
#include <string_view>

#include "devices/Geometria.h"
#include "devices/TabelasDJM900.h"

namespace zunda::devices::djm {

// Body: a rounded gradient from the top colour to the base colour, a faint
// highlight at the upper left, a darker front strip, a border.
inline constexpr std::string_view kCorpoTopo = "#26272a";
inline constexpr std::string_view kCorpoBase = "#141517";
inline constexpr std::string_view kCorpoBorda = "#45474c";
inline constexpr std::string_view kCorpoFaixaFrontal = "#0d0e10";
inline constexpr std::string_view kCorDivisor = "#070809";
inline constexpr std::string_view kCorSerigrafia = "#d9dde2";
inline constexpr std::string_view kCorModelo = "#8a9198";  // "DJM-900NXS2"
inline constexpr double kCorpoRaio = 6;
inline constexpr double kDivisoresY0 = 20;
inline constexpr double kDivisoresY1 = 336;
inline constexpr double kDivisorFxY1 = 362;
inline constexpr double kDivisoresCanaisY0 = 160;
inline constexpr double kDivisoresCanaisY1 = 228;
inline constexpr Caixa kPlacaSelect{287.5, 182, 307.5, 191};
inline constexpr std::string_view kCorPlacaFx = "#1c1d20";
inline constexpr std::string_view kCorPlacaSelect = "#c9ced4";

// Knobs: black ring r + 0.7, body r, COLOR's serrated ring at r − 0.4, a
// turning cap of 0.72 r (0.66 r on COLOR) with a white pointer from 0.38 r to
// r − 0.5, 11 ticks from −150° to 150° just outside; label above, ends below.
inline constexpr double kKnobAnel = 0.7;
inline constexpr double kKnobSerrilha = 0.4;
inline constexpr double kKnobCapa = 0.72;
inline constexpr double kKnobCapaCor = 0.66;
inline constexpr double kKnobPonteiroDe = 0.38;  // of r
inline constexpr double kKnobPonteiroAte = 0.5;  // mm inside the body's edge
inline constexpr int kKnobMarcas = 11;
inline constexpr double kKnobRotuloGrande = 2.5;  // r > 6
inline constexpr double kKnobRotulo = 2.2;
inline constexpr double kKnobFins = 1.7;
// Selectors: a bar cap 0.6 r wide and 1.96 r tall.
inline constexpr double kSeletorBarraLargura = 0.6;
inline constexpr double kSeletorBarraAltura = 1.96;
// Slide switches: the slot's groove and a chrome lever 4 × 4.2.
inline constexpr double kChaveAlavancaLargura = 4;
inline constexpr double kChaveAlavancaAltura = 4.2;
inline constexpr double kChaveNomes = 1.7;
inline constexpr double kChaveTitulo = 1.9;
// Faders: a rail 2.6 wide reaching 4 beyond the travel; caps.
inline constexpr double kTrilhoLargura = 2.6;
inline constexpr double kTrilhoAlem = 4;
inline constexpr double kCapaFaderLargura = 21;
inline constexpr double kCapaFaderAltura = 9;
inline constexpr double kCapaXfLargura = 8.8;
inline constexpr double kCapaXfAltura = 20;

// Lenses (their dark, lit and unpowered colours are in Fases.h): the label of
// a dark lens, and the MIC lamp's colour.
inline constexpr std::string_view kRotuloApagado = "#c9ced4";
inline constexpr std::string_view kLampadaMicCor = "#ff2a1e";

// Meters: 15 segments stacked upwards, each 1/15 of the height less 0.7
// (unpowered: kSegmentoSemEnergia).
inline constexpr double kSegmentoFolga = 0.7;
inline constexpr std::string_view kSegmentoApagado = "#18191b";
inline constexpr std::string_view kVerdeMedidor = "#2cf06a";     // up to 0
inline constexpr std::string_view kAmbarMedidor = "#ffb020";     // 1 to 4
inline constexpr std::string_view kVermelhoMedidor = "#ff2a1e";  // 6 and above
// The lit colour of each segment, bottom to top, by its zone of the scale.
const std::array<std::string_view, SEGMENTOS.size()>& CORES_DOS_SEGMENTOS();
// How many segments a shown level lights: the scale values at or below it.
int segmentosAcesos(double nivelDb);
// Segment i (0 at the bottom) of a meter centred on x.
Caixa caixaDoSegmento(double x, int i);
// The meter's black frame around its segments.
Caixa molduraDoMedidor(double x);

// Where a selector's position name stands: on a ring at the position's angle,
// or for BEAT FX in two columns (the first half on the left reading upwards,
// the rest on the right reading downwards, 3.2 mm apart).
struct LugarDoNome {
    Ponto ponto;
    Ancora ancora;
    double tamanho;
};
LugarDoNome lugarDoNome(const Entrada& seletor, std::size_t posicao);

// The BEAT FX screen: three lines over its height, two fields each (left and
// right); sizes are fractions of the panel's width.
struct CampoDaTela {
    std::string_view campo;  // efeito, canal, bpm, modo, passo, parametro
    int linha;
    bool direita;
    double tamanho;
    std::string_view cor;
    bool negrito;
    bool mono;
};
inline constexpr std::array<CampoDaTela, 6> kCamposDaTela{{
    {"efeito", 0, false, 0.0215, "#ffffff", true, false},
    {"canal", 0, true, 0.018, "#8fd0ff", true, false},
    {"bpm", 1, false, 0.029, "#ffffff", false, true},
    {"modo", 1, true, 0.013, "#9aa4ae", true, false},
    {"passo", 2, false, 0.031, "#ffb020", true, true},
    {"parametro", 2, true, 0.017, "#c9d4e0", true, false},
}};
inline constexpr std::string_view kTextoDaTela = "#ffcf8a";  // the base colour, with an amber glow
inline constexpr std::string_view kEfeitoAceso = "#ff6a50";
inline constexpr std::string_view kFundoDaTela = "#06080a";
inline constexpr std::string_view kMolduraDaTela = "#000000";
// The line's middle (mm), 0 to 2 from the top.
double yDaLinhaDaTela(int linha);

}  // namespace zunda::devices::djm
