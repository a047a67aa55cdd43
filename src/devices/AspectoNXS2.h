#pragma once
// How the player is drawn, as data beside its geometry: the case's colours,
// the recipe numbers of each kind of control, the plates, the lamps, the jog
// and the screen. Colours are "#rrggbb"; lengths are grid units (the jog's are
// jog units, which equal grid units, with the centre at the origin). The
// painter reads these and measures nothing itself.
//
// Thread rules: constant data and pure functions, any thread.

#include <string_view>

#include "devices/TabelasNXS2.h"

namespace zunda::devices::nxs2 {

// ---- Case.
namespace estojo {
inline constexpr std::string_view kCorpoTopo = "#333437";  // vertical gradient, top to bottom
inline constexpr std::string_view kCorpoBase = "#1e1f21";
inline constexpr std::string_view kCorpoBorda = "#45474b";
inline constexpr double kCorpoBordaLargura = 2;
inline constexpr double kCorpoRaio = 18;
inline constexpr double kCorpoReflexo = 0.06;  // white at the upper left, fading out
inline constexpr std::string_view kSulco = "#141516";
inline constexpr std::string_view kSulcoLuz = "#3a3c40";  // the lit lip beside each groove
inline constexpr double kSulcoLargura = 3;
inline constexpr std::string_view kBlocoTopo = "#1a1a1c";
inline constexpr std::string_view kBlocoBase = "#050506";
inline constexpr double kBlocoRaio = 10;
inline constexpr double kBlocoFaixaAltura = 40;  // the reflective band along its top
inline constexpr double kBlocoFaixaOpacidade = 0.06;
inline constexpr std::string_view kLcdMolduraCor = "#000000";
inline constexpr std::string_view kSeletorPlaca = "#18191b";
inline constexpr double kSeletorPlacaRaio = 10;
inline constexpr std::string_view kPoco = "#121314";
inline constexpr std::string_view kLinha = "#c8ccd1";
inline constexpr double kLinhaLargura = 1.4;
inline constexpr double kLinhaOpacidade = 0.75;
inline constexpr std::string_view kFaderMolduraCor = "#0d0d0e";
inline constexpr double kFaderMolduraRaio = 6;
inline constexpr std::string_view kFaderFendaCor = "#000000";
inline constexpr std::string_view kFaderCentro = "#28eb5a";
inline constexpr double kFaderCentroOpacidade = 0.7;
inline constexpr double kFaderCentroLargura = 2;
inline constexpr std::string_view kCapaTopo = "#2a2b2e";  // the cap's black gradient
inline constexpr std::string_view kCapaBase = "#060607";
inline constexpr std::string_view kCapaFaixa = "#4a4c50";  // the lighter band on its upper part
inline constexpr std::string_view kCapaLinha = "#e8ecf0";
inline constexpr double kCapaLinhaLargura = 3;
inline constexpr double kCapaRaio = 4;
}  // namespace estojo

// ---- Printed texts.
struct TextoFixo {
    std::string_view texto;
    double x;
    double y;
    double tamanho;  // as drawn, in grid units
    std::string_view cor;
    double espacamentoEm;  // letter spacing
    bool leve;             // light weight
};
inline constexpr TextoFixo kMarca{"ZUNDA SCHOOL", 483, 1212, 30, "#e6eaee", 0.32, true};
inline constexpr TextoFixo kModelo{"MULTI PLAYER", 905, 1222, 11, "#8a9198", 0.08, false};

namespace serig {
inline constexpr std::string_view kCor = "#e1e4e8";
inline constexpr double kEscala = 1.25;  // drawn at 1.25 × the table's size
inline constexpr double kEspacamentoEm = 0.03;
}  // namespace serig

// Label plates (`ETIQUETAS`) and coloured badges (`SELOS`), centred on their point.
namespace placa {
inline constexpr std::string_view kEtiquetaFundo = "#e9ecef";
inline constexpr std::string_view kEtiquetaTexto = "#000000";
inline constexpr double kEtiquetaPorLetra = 7.4;
inline constexpr std::string_view kSeloTexto = "#ffffff";
inline constexpr double kSeloPorLetra = 8;
inline constexpr double kFolga = 12;  // added to the letters' width
inline constexpr double kAltura = 16;
inline constexpr double kRaio = 3;
inline constexpr double kTexto = 10.5;
}  // namespace placa
// Letters are counted as characters, not bytes.
double larguraDaEtiqueta(std::string_view texto);
double larguraDoSelo(std::string_view texto);

// ---- Kinds of control (r is the row's radius).
namespace tipo {
inline constexpr std::string_view kPreto = "#060607";
inline constexpr std::string_view kCromoClaro = "#d9dde2";  // chrome: a diagonal gradient light to dark
inline constexpr std::string_view kCromoEscuro = "#7d838b";
inline constexpr std::string_view kCromoFundoClaro = "#8e949b";  // dark chrome
inline constexpr std::string_view kCromoFundoEscuro = "#3b3f45";
inline constexpr std::string_view kDomoClaro = "#2c2d30";  // black dome
inline constexpr std::string_view kDomoEscuro = "#050506";

// grande: black disc r + 4; light ring of stroke 7 at r; chrome r − 7; darker chrome r − 16 at 50 %.
inline constexpr double kGrandeBorda = 4;
inline constexpr double kGrandeAnel = 7;
inline constexpr double kGrandeCromo = 7;
inline constexpr double kGrandeMiolo = 16;
inline constexpr double kGrandeMioloOpacidade = 0.5;
inline constexpr std::string_view kGrandeRotulo = "#1b1c1e";
// cromado: chrome disc, black edge; darker centre of 0.62 r at 60 %; symbol 15, #202124.
inline constexpr double kCromadoBorda = 2;
inline constexpr double kCromadoMiolo = 0.62;
inline constexpr double kCromadoMioloOpacidade = 0.6;
inline constexpr double kCromadoSimbolo = 15;
inline constexpr std::string_view kCromadoSimboloCor = "#202124";
// anel and palido: a ring r + 3 around a black disc.
inline constexpr double kAnelFora = 3;
inline constexpr std::string_view kPalido = "#c9ced6";
// loop: black disc r + 3; black disc r with a light ring of stroke 4.
inline constexpr double kLoopFora = 3;
inline constexpr double kLoopAnel = 4;
// call: small dark chrome disc; symbol 11, #111.
inline constexpr double kCallSimbolo = 11;
inline constexpr std::string_view kCallSimboloCor = "#111111";
// placa: chrome disc with a dark plate 2r − 10 wide, 14 high.
inline constexpr double kPlacaMenos = 10;
inline constexpr double kPlacaAltura = 14;
inline constexpr std::string_view kPlacaFundo = "#141517";
// fonte, topo, ret: boxes with corner 3.
inline constexpr double kCaixaRaio = 3;
inline constexpr std::string_view kFonte = "#1b1c1f";
inline constexpr double kFonteRotulo = 10.5;
inline constexpr std::string_view kTopo = "#26282b";
inline constexpr double kTopoRotulo = 11;
inline constexpr std::string_view kRet = "#1b1c1f";
inline constexpr double kRetRotulo = 8.5;
inline constexpr double kRetAcima = 6;  // two lines: 6 above and 7 below the centre
inline constexpr double kRetAbaixo = 7;
inline constexpr std::string_view kRotulo = "#e1e4e8";  // labels that name no colour of their own
// pad: corner 5, #141516 with a 3-unit outline in the light colour; black inner box inset 6.
inline constexpr double kPadRaio = 5;
inline constexpr std::string_view kPad = "#141516";
inline constexpr double kPadContorno = 3;
inline constexpr double kPadDentro = 6;
// arco: the quarter-ring keys around the browse selector.
inline constexpr std::string_view kArco = "#34373c";
// alavanca: box corner 6, #0e0f10, chrome handle inset 14 each side, 22 high, 4 below the top.
inline constexpr double kAlavancaRaio = 6;
inline constexpr std::string_view kAlavanca = "#0e0f10";
inline constexpr double kAlavancaRecuo = 14;
inline constexpr double kAlavancaPega = 22;
inline constexpr double kAlavancaTopo = 4;
// moldura: box corner 6, #050506 with a 2-unit outline in the light colour.
inline constexpr double kMolduraRaio = 6;
inline constexpr std::string_view kMoldura = "#050506";
inline constexpr double kMolduraContorno = 2;
// seletor: black disc r + 4, chrome disc r, darker chrome centre 0.55 r at 55 %.
inline constexpr double kSeletorBorda = 4;
inline constexpr double kSeletorMiolo = 0.55;
inline constexpr double kSeletorMioloOpacidade = 0.55;
// knob: black ring r + 2; black knob r, dark chrome centre 0.5 r, white pointer from r − 3 to 0.45 r.
inline constexpr double kKnobFora = 2;
inline constexpr double kKnobMiolo = 0.5;
inline constexpr double kKnobPonteiroDe = 3;
inline constexpr double kKnobPonteiroAte = 0.45;
inline constexpr double kKnobPonteiroLargura = 3;
inline constexpr std::string_view kKnobPonteiro = "#ffffff";
}  // namespace tipo

// The label size of a big round button: 22 for "CUE", 20 otherwise.
double tamanhoDoRotuloGrande(std::string_view rotulo);
// The plate of SYNC and MASTER: 7.5 when longer than four letters, else 9.
double tamanhoDoRotuloDaPlaca(std::string_view rotulo);

// ---- Lamps: which part of a row lights, and how.
enum class Lampada {
    nenhuma,
    led,    // a dot of radius 3.5 at the control's centre
    anel,   // the light ring of `grande` and `loop`, the outline of `pad` and `moldura`
    placa,  // SYNC and MASTER: the plate's label lights in its colour, the plate glows
};
// An unlit plate's label.
inline constexpr std::string_view kPlacaApagada = "#6d737c";
Lampada lampadaDe(const Controle& c);

// ---- Jog, in jog units (centre at the origin).
namespace jog {
inline constexpr std::string_view kDisco = "#060607";
inline constexpr double kBorrachaFora = 323;
inline constexpr std::string_view kBorracha[] = {"#2a2b2e", "#1a1b1d", "#0c0c0d"};  // from JOG_BORRACHA out
inline constexpr int kRiscos = 120;  // grip lines, turned with the platter
inline constexpr double kRiscoDe = 265;
inline constexpr double kRiscoAte = 313;
inline constexpr double kRiscoLargura = 3;
inline constexpr double kRiscoOpacidade = 0.55;  // black
inline constexpr double kToqueBordaRaio = 319;   // the accent ring of an edge touch
inline constexpr double kToqueBordaLargura = 6;
inline constexpr double kToqueBordaOpacidade = 0.8;
inline constexpr std::string_view kCromo = "#8a9097";
inline constexpr double kCromoRaio = 254;
inline constexpr double kCromoLargura = 5;
inline constexpr double kPratoRaio = 252;
inline constexpr std::string_view kPrato[] = {"#5c6168", "#2c3035", "#16181b"};  // lit from the upper left
inline constexpr double kEscovadoDe = 138;
inline constexpr double kEscovadoAte = 250;
inline constexpr double kEscovadoPasso = 5;
inline constexpr double kEscovadoLargura = 1.2;
inline constexpr double kEscovadoOpacidade = 0.035;
inline constexpr double kReflexoMeiaAbertura = 0.35;  // radians; two wedges half a turn apart
inline constexpr double kReflexoOpacidade = 0.07;
inline constexpr std::string_view kTela = "#000000";
inline constexpr std::string_view kTelaAro = "#2b2e32";
inline constexpr double kTelaAroLargura = 6;
inline constexpr double kAnelDe = 82;  // the position ring
inline constexpr double kAnelAte = 104;
inline constexpr std::string_view kAnelAceso = "#e2ecff";
inline constexpr std::string_view kAnelRastro = "#dce6ff";  // the fading trail behind the lit segment
inline constexpr double kAnelApagadoOpacidade = 0.07;       // white
inline constexpr std::string_view CUE = "#ff2418";
inline constexpr double kCueLargura = 7;
inline constexpr double kToqueTopoRaio = 116;
inline constexpr double kToqueTopoLargura = 4;
struct TextoDoJog {
    double y;
    double tamanho;
    bool mono;
    bool semiNegrito;
};
inline constexpr TextoDoJog kTextoModo{-38, 15, false, true};
inline constexpr TextoDoJog kTextoEstado{-6, 22, true, false};
inline constexpr TextoDoJog kTextoTempo{26, 17, true, false};
inline constexpr std::string_view kModoVinyl = "#3c82ff";
inline constexpr std::string_view kModoCdj = "#28eb5a";
inline constexpr std::string_view kTocando = "#28eb5a";
inline constexpr std::string_view kParado = "#ffa028";
inline constexpr std::string_view TEMPO = "#c9d4e0";
}  // namespace jog

// ---- Main screen.
namespace tela {
inline constexpr std::string_view kFundo = "#03060a";
inline constexpr std::string_view kTexto = "#d8e2ec";
inline constexpr std::string_view kBranco = "#ffffff";
inline constexpr std::string_view kFaixa = "#000000";  // the middle band
inline constexpr std::string_view kFaixaLinha = "#10161c";
inline constexpr std::string_view kRodape = "#8ea0b2";
inline constexpr std::string_view kTempoPct = "#ffb020";
inline constexpr std::string_view kRangeCaixa = "#3a4652";
inline constexpr std::string_view kMtApagado = "#2a333c";
inline constexpr std::string_view kMtAceso = "#ff3b3b";
inline constexpr std::string_view kOnda = "#5a96ff";  // rgba(90,150,255)
inline constexpr double kOndaTocada = 0.55;
inline constexpr double kOndaATocar = 0.95;
inline constexpr double kBatidaOpacidade = 0.35;  // white
inline constexpr double kBatidaCurta = 10;        // canvas pixels from the top
inline constexpr std::string_view kFita = "#d9cfb4";
inline constexpr std::string_view kFitaTexto = "#3b352a";
inline constexpr double kFitaDe = 0.05;  // of the band's width
inline constexpr double kFitaAte = 0.95;
inline constexpr double kFitaGraus = -2.5;
inline constexpr double kFitaEspacamentoEm = 0.3;
inline constexpr double kCobertoBrilho = 0.5;  // the waveform under the tape
inline constexpr double kCobertoBorraoOnda = 6;
inline constexpr double kCobertoBorraoBpm = 5;
}  // namespace tela

}  // namespace zunda::devices::nxs2
