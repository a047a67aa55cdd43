#pragma once
// The mixer's top panel as data, in millimetres (330.6 × 385.1, origin top
// left): the control registry (one entry per drawn control, with its touch
// area), the vocabularies, the meters and the silkscreen with explicit owners.
// The painters and the hit-tests read these same tables.
//
// Thread rules: constant data, any thread.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/Fases.h"
#include "devices/Geometria.h"
#include "devices/ValorDJM.h"

namespace zunda::devices::djm {

inline constexpr double kLargura = 330.6;
inline constexpr double kAltura = 385.1;
inline constexpr double kLarguraTraseira = 330.6;
inline constexpr double kAlturaTraseira = 92;

// Body and dividers.
inline constexpr double kFaixaFrontalY = 366;
inline constexpr double kDivisoresX[] = {62.5, 270.5};                // y 20 to 336
inline constexpr double kDivisorFxX = 236.5;                          // y 20 to 362
inline constexpr double kDivisoresCanaisX[] = {106.2, 149.4, 192.8};  // y 160 to 228
inline constexpr Caixa kPortaUsb{42, 31, 57, 49};

// Channels 1 to 4.
inline constexpr std::array<double, 4> kEixo{84.5, 127.8, 171, 214.5};
inline constexpr std::array<double, 4> kMedidorX{66, 109.2, 152.5, 195.8};

// Channel faders: value 1 at the top of the travel, 0 at the bottom.
inline constexpr double kFaderTopo = 241;
inline constexpr double kFaderBase = 292;
inline constexpr double kFaderCurso = 51;
// Crossfader: value 0 at side A (left).
inline constexpr double kXfY = 353;
inline constexpr double kXfEsq = 124.5;
inline constexpr double kXfCurso = 51;

// Level meters: 15 segments between y 57 and 155, 2.8 wide.
inline constexpr double kMedidorTopo = 57;
inline constexpr double kMedidorBase = 155;
inline constexpr double kMedidorLargura = 2.8;
inline constexpr double kMedidorMasterX[] = {246.5, 262};  // L, R
inline constexpr Ponto kLampadaMic{45.5, 147};
inline constexpr double kLampadaMicRaio = 1;
inline constexpr Caixa kTelaFx{276, 49, 318.5, 101};
inline constexpr Caixa kPlacaFx{272.5, 44, 321.5, 176};

enum class Tipo { knob, seletor, botao, botaoRedondo, chave, fader, crossfader };

struct Entrada {
    std::string id;
    int canal = 0;  // 1 to 4, or 0 for none
    Tipo tipo = Tipo::knob;
    Ponto centro;  // knobs, selectors, round buttons, switches; a button's middle
    double r = 0;  // knobs, selectors, round buttons
    Caixa caixa;   // buttons: the lens; switches: the slot; faders: the rail's travel
    Caixa toque;   // where the pointer takes it
    bool toqueRedondo = false;
    double raioToque = 0;
    bool serrilhado = false;     // COLOR knobs
    std::string rotulo;          // label (knobs above; buttons on the lens)
    double rotuloX = 0;          // a knob whose label stands to its right, from this x
    std::string fimEsq, fimDir;  // end texts under a knob
    std::string luz;             // a button's light colour
    Valor valorDoBotao;          // the value a button of a row stands for
    int seta = 0;                // BEAT arrows: −1 or +1
    // Selectors and switches: the values in order, their printed names, the
    // selector's angles (0° at twelve o'clock, clockwise) or the switch's x.
    std::vector<Valor> posicoes;
    std::vector<std::string> nomes;
    std::vector<double> angulos;
    std::vector<double> xs;
    std::string titulo;  // a switch's title below it
    // Selectors: where the position names stand (lugarDoNome).
    double raioNomes = 0;
    double tamanhoNomes = 0;
    bool nomesEmColunas = false;  // BEAT FX: two columns instead of a ring

    bool contem(Ponto p) const { return toqueRedondo ? distancia(p, centro) <= raioToque : toque.contem(p); }
};

// Every drawn control; an id may have several entries (per channel, rows of buttons).
const std::vector<Entrada>& REGISTRO();

const TabelaDeFases& FASE_DO_CONTROLE();

// INPUT SELECT positions, left to right, for channel 1 to 4.
std::span<const std::string_view> ENTRADAS(int canal);

struct EfeitoCor {
    std::string_view id;
    std::string_view texto;
};
inline constexpr std::array<EfeitoCor, 6> EFEITOS_COR{{{"space", "SPACE"},
                                                       {"dubecho", "DUB ECHO"},
                                                       {"sweep", "SWEEP"},
                                                       {"noise", "NOISE"},
                                                       {"crush", "CRUSH"},
                                                       {"filter", "FILTER"}}};

inline constexpr std::array<std::string_view, 8> FX_CANAIS{"1", "2", "3", "4", "MIC", "XF-A", "XF-B", "MASTER"};

// Meter scale in panel dB, bottom to top, and the marks printed beside it.
inline constexpr std::array<double, 15> SEGMENTOS{-24, -18, -15, -12, -9, -6, -4, -2, 0, 1, 2, 4, 6, 8, 10};
// The y of a segment's centre (0 at the bottom).
double ySegmento(int i);

enum class Ancora { centro, esquerda, direita };

struct TextoSerig {
    std::string texto;
    double x;
    double y;
    double tamanho;
    std::string dono;  // empty: never closed
    bool negrito = false;
    Ancora ancora = Ancora::centro;
};
// Section titles, meter marks, channel numbers, curve icons' places and the
// prints that belong to no control. A control's own label, ends, position names,
// ticks and scale are drawn from its registry entry and share its owner.
const std::vector<TextoSerig>& SERIG();

struct IconeDeCurva {
    Ponto centro;
    int curva;         // 0, 1 or 2
    std::string dono;  // `curvafader` or `curvacross`
};
std::span<const IconeDeCurva> ICONES_DE_CURVA();

// Rear panel, seen from behind (channel 1 on the right). Each jack is a
// touchable group 52 mm high from y 13, centred on its x; its label under it.
inline constexpr double kJackTopo = 13;
inline constexpr double kJackAltura = 52;
inline constexpr double kJackRotuloY = 71;

// What a jack looks like, and so what its cable looks like while plugged.
enum class FormaJack {
    tomadaAc,     // a power inlet; a large plug with its cord going down
    interruptor,  // the POWER rocker; no cable
    xlrPar,       // two XLR sockets marked L and R; two large plugs
    rcaPar,       // two RCA sockets (white above, red below); two RCA plugs
    p10Par,       // two jack sockets; two plugs
    coaxial,      // one orange coaxial socket; an orange plug
    p10,          // one jack socket; one plug
    combo,        // an XLR combination socket; one large plug
    terminal,     // a screw terminal; a green wire curving down
};

struct Jack {
    std::string id;
    std::string rotulo;
    double x;
    double largura;
    FormaJack forma;

    Caixa toque() const { return {x - largura / 2, kJackTopo, x + largura / 2, kJackTopo + kJackAltura}; }
};
const std::vector<Jack>& JACKS();

// The POWER rocker's lever (y), and how much brighter a jack under the pointer is drawn.
inline constexpr double kPowerAlavancaLigadaY = 26;
inline constexpr double kPowerAlavancaDesligadaY = 29.4;
inline constexpr double kBrilhoJackApontado = 1.25;
// The unpowered look (beside the dark lens of Fases.h): dark meter segments and
// a darker BEAT FX screen; no glow, no text.
inline constexpr std::string_view kSegmentoSemEnergia = "#141516";
inline constexpr std::string_view kFundoTelaSemEnergia = "#020304";

// Channel groups on the rear: the x of each channel's first jack, each framed
// from x0 − 6 to x0 + 29 and y 12 to 68.5, titled "CH1"… at x0 + 11.5, y 16.2.
inline constexpr std::array<double, 4> kGrupoX0{279, 242, 205, 168};  // channels 1 to 4
inline constexpr double kGrupoAntes = 6;
inline constexpr double kGrupoDepois = 29;
inline constexpr double kGrupoY0 = 12;
inline constexpr double kGrupoY1 = 68.5;
inline constexpr double kGrupoTituloDx = 11.5;
inline constexpr double kGrupoTituloY = 16.2;
// Drawn only, never touched.
inline constexpr Caixa kPortaLink{232, 76, 244, 85};
inline constexpr Caixa kPortaUsbTraseira{251, 77, 260, 84.5};
inline constexpr Caixa kTomadaAc{6, 24, 20, 34};
inline constexpr Caixa kBalancimPower{25, 25, 31, 34};

// The rear panel's prints: the title, the mains voltage, the ports' names,
// the channel groups' titles (owner `traseiro`) and the logo.
const std::vector<TextoSerig>& SERIG_TRASEIRA();

}  // namespace zunda::devices::djm
