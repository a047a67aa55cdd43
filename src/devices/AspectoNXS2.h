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
inline constexpr std::string_view CORPO_TOPO = "#333437";  // vertical gradient, top to bottom
inline constexpr std::string_view CORPO_BASE = "#1e1f21";
inline constexpr std::string_view CORPO_BORDA = "#45474b";
inline constexpr double CORPO_BORDA_LARGURA = 2;
inline constexpr double CORPO_RAIO = 18;
inline constexpr double CORPO_REFLEXO = 0.06;  // white at the upper left, fading out
inline constexpr std::string_view SULCO = "#141516";
inline constexpr std::string_view SULCO_LUZ = "#3a3c40";  // the lit lip beside each groove
inline constexpr double SULCO_LARGURA = 3;
inline constexpr std::string_view BLOCO_TOPO = "#1a1a1c";
inline constexpr std::string_view BLOCO_BASE = "#050506";
inline constexpr double BLOCO_RAIO = 10;
inline constexpr double BLOCO_FAIXA_ALTURA = 40;  // the reflective band along its top
inline constexpr double BLOCO_FAIXA_OPACIDADE = 0.06;
inline constexpr std::string_view LCD_MOLDURA_COR = "#000000";
inline constexpr std::string_view SELETOR_PLACA = "#18191b";
inline constexpr double SELETOR_PLACA_RAIO = 10;
inline constexpr std::string_view POCO = "#121314";
inline constexpr std::string_view LINHA = "#c8ccd1";
inline constexpr double LINHA_LARGURA = 1.4;
inline constexpr double LINHA_OPACIDADE = 0.75;
inline constexpr std::string_view FADER_MOLDURA_COR = "#0d0d0e";
inline constexpr double FADER_MOLDURA_RAIO = 6;
inline constexpr std::string_view FADER_FENDA_COR = "#000000";
inline constexpr std::string_view FADER_CENTRO = "#28eb5a";
inline constexpr double FADER_CENTRO_OPACIDADE = 0.7;
inline constexpr double FADER_CENTRO_LARGURA = 2;
inline constexpr std::string_view CAPA_TOPO = "#2a2b2e";  // the cap's black gradient
inline constexpr std::string_view CAPA_BASE = "#060607";
inline constexpr std::string_view CAPA_FAIXA = "#4a4c50";  // the lighter band on its upper part
inline constexpr std::string_view CAPA_LINHA = "#e8ecf0";
inline constexpr double CAPA_LINHA_LARGURA = 3;
inline constexpr double CAPA_RAIO = 4;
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
inline constexpr TextoFixo MARCA{"ZUNDA SCHOOL", 483, 1212, 30, "#e6eaee", 0.32, true};
inline constexpr TextoFixo MODELO{"MULTI PLAYER", 905, 1222, 11, "#8a9198", 0.08, false};

namespace serig {
inline constexpr std::string_view COR = "#e1e4e8";
inline constexpr double ESCALA = 1.25;  // drawn at 1.25 × the table's size
inline constexpr double ESPACAMENTO_EM = 0.03;
}  // namespace serig

// Label plates (`ETIQUETAS`) and coloured badges (`SELOS`), centred on their point.
namespace placa {
inline constexpr std::string_view ETIQUETA_FUNDO = "#e9ecef";
inline constexpr std::string_view ETIQUETA_TEXTO = "#000000";
inline constexpr double ETIQUETA_POR_LETRA = 7.4;
inline constexpr std::string_view SELO_TEXTO = "#ffffff";
inline constexpr double SELO_POR_LETRA = 8;
inline constexpr double FOLGA = 12;  // added to the letters' width
inline constexpr double ALTURA = 16;
inline constexpr double RAIO = 3;
inline constexpr double TEXTO = 10.5;
}  // namespace placa
// Letters are counted as characters, not bytes.
double larguraDaEtiqueta(std::string_view texto);
double larguraDoSelo(std::string_view texto);

// ---- Kinds of control (r is the row's radius).
namespace tipo {
inline constexpr std::string_view PRETO = "#060607";
inline constexpr std::string_view CROMO_CLARO = "#d9dde2";  // chrome: a diagonal gradient light to dark
inline constexpr std::string_view CROMO_ESCURO = "#7d838b";
inline constexpr std::string_view CROMO_FUNDO_CLARO = "#8e949b";  // dark chrome
inline constexpr std::string_view CROMO_FUNDO_ESCURO = "#3b3f45";
inline constexpr std::string_view DOMO_CLARO = "#2c2d30";  // black dome
inline constexpr std::string_view DOMO_ESCURO = "#050506";

// grande: black disc r + 4; light ring of stroke 7 at r; chrome r − 7; darker chrome r − 16 at 50 %.
inline constexpr double GRANDE_BORDA = 4;
inline constexpr double GRANDE_ANEL = 7;
inline constexpr double GRANDE_CROMO = 7;
inline constexpr double GRANDE_MIOLO = 16;
inline constexpr double GRANDE_MIOLO_OPACIDADE = 0.5;
inline constexpr std::string_view GRANDE_ROTULO = "#1b1c1e";
// cromado: chrome disc, black edge; darker centre of 0.62 r at 60 %; symbol 15, #202124.
inline constexpr double CROMADO_BORDA = 2;
inline constexpr double CROMADO_MIOLO = 0.62;
inline constexpr double CROMADO_MIOLO_OPACIDADE = 0.6;
inline constexpr double CROMADO_SIMBOLO = 15;
inline constexpr std::string_view CROMADO_SIMBOLO_COR = "#202124";
// anel and palido: a ring r + 3 around a black disc.
inline constexpr double ANEL_FORA = 3;
inline constexpr std::string_view PALIDO = "#c9ced6";
// loop: black disc r + 3; black disc r with a light ring of stroke 4.
inline constexpr double LOOP_FORA = 3;
inline constexpr double LOOP_ANEL = 4;
// call: small dark chrome disc; symbol 11, #111.
inline constexpr double CALL_SIMBOLO = 11;
inline constexpr std::string_view CALL_SIMBOLO_COR = "#111111";
// placa: chrome disc with a dark plate 2r − 10 wide, 14 high.
inline constexpr double PLACA_MENOS = 10;
inline constexpr double PLACA_ALTURA = 14;
inline constexpr std::string_view PLACA_FUNDO = "#141517";
// fonte, topo, ret: boxes with corner 3.
inline constexpr double CAIXA_RAIO = 3;
inline constexpr std::string_view FONTE = "#1b1c1f";
inline constexpr double FONTE_ROTULO = 10.5;
inline constexpr std::string_view TOPO = "#26282b";
inline constexpr double TOPO_ROTULO = 11;
inline constexpr std::string_view RET = "#1b1c1f";
inline constexpr double RET_ROTULO = 8.5;
inline constexpr double RET_ACIMA = 6;  // two lines: 6 above and 7 below the centre
inline constexpr double RET_ABAIXO = 7;
inline constexpr std::string_view ROTULO = "#e1e4e8";  // labels that name no colour of their own
// pad: corner 5, #141516 with a 3-unit outline in the light colour; black inner box inset 6.
inline constexpr double PAD_RAIO = 5;
inline constexpr std::string_view PAD = "#141516";
inline constexpr double PAD_CONTORNO = 3;
inline constexpr double PAD_DENTRO = 6;
// arco: the quarter-ring keys around the browse selector.
inline constexpr std::string_view ARCO = "#34373c";
// alavanca: box corner 6, #0e0f10, chrome handle inset 14 each side, 22 high, 4 below the top.
inline constexpr double ALAVANCA_RAIO = 6;
inline constexpr std::string_view ALAVANCA = "#0e0f10";
inline constexpr double ALAVANCA_RECUO = 14;
inline constexpr double ALAVANCA_PEGA = 22;
inline constexpr double ALAVANCA_TOPO = 4;
// moldura: box corner 6, #050506 with a 2-unit outline in the light colour.
inline constexpr double MOLDURA_RAIO = 6;
inline constexpr std::string_view MOLDURA = "#050506";
inline constexpr double MOLDURA_CONTORNO = 2;
// seletor: black disc r + 4, chrome disc r, darker chrome centre 0.55 r at 55 %.
inline constexpr double SELETOR_BORDA = 4;
inline constexpr double SELETOR_MIOLO = 0.55;
inline constexpr double SELETOR_MIOLO_OPACIDADE = 0.55;
// knob: black ring r + 2; black knob r, dark chrome centre 0.5 r, white pointer from r − 3 to 0.45 r.
inline constexpr double KNOB_FORA = 2;
inline constexpr double KNOB_MIOLO = 0.5;
inline constexpr double KNOB_PONTEIRO_DE = 3;
inline constexpr double KNOB_PONTEIRO_ATE = 0.45;
inline constexpr double KNOB_PONTEIRO_LARGURA = 3;
inline constexpr std::string_view KNOB_PONTEIRO = "#ffffff";
}  // namespace tipo

// The label size of a big round button: 22 for "CUE", 20 otherwise.
double tamanhoDoRotuloGrande(std::string_view rotulo);
// The plate of SYNC and MASTER: 7.5 when longer than four letters, else 9.
double tamanhoDoRotuloDaPlaca(std::string_view rotulo);

// ---- Lamps: which part of a row lights, and how.
enum class Lampada {
    nenhuma,
    led,   // a dot of radius 3.5 at the control's centre
    anel,  // the light ring of `grande` and `loop`, the outline of `pad` and `moldura`
};
Lampada lampadaDe(const Controle& c);

// ---- Jog, in jog units (centre at the origin).
namespace jog {
inline constexpr std::string_view DISCO = "#060607";
inline constexpr double BORRACHA_FORA = 323;
inline constexpr std::string_view BORRACHA[] = {"#2a2b2e", "#1a1b1d", "#0c0c0d"};  // from JOG_BORRACHA out
inline constexpr int RISCOS = 120;  // grip lines, turned with the platter
inline constexpr double RISCO_DE = 265;
inline constexpr double RISCO_ATE = 313;
inline constexpr double RISCO_LARGURA = 3;
inline constexpr double RISCO_OPACIDADE = 0.55;  // black
inline constexpr double TOQUE_BORDA_RAIO = 319;  // the accent ring of an edge touch
inline constexpr double TOQUE_BORDA_LARGURA = 6;
inline constexpr double TOQUE_BORDA_OPACIDADE = 0.8;
inline constexpr std::string_view CROMO = "#8a9097";
inline constexpr double CROMO_RAIO = 254;
inline constexpr double CROMO_LARGURA = 5;
inline constexpr double PRATO_RAIO = 252;
inline constexpr std::string_view PRATO[] = {"#5c6168", "#2c3035", "#16181b"};  // lit from the upper left
inline constexpr double ESCOVADO_DE = 138;
inline constexpr double ESCOVADO_ATE = 250;
inline constexpr double ESCOVADO_PASSO = 5;
inline constexpr double ESCOVADO_LARGURA = 1.2;
inline constexpr double ESCOVADO_OPACIDADE = 0.035;
inline constexpr double REFLEXO_MEIA_ABERTURA = 0.35;  // radians; two wedges half a turn apart
inline constexpr double REFLEXO_OPACIDADE = 0.07;
inline constexpr std::string_view TELA = "#000000";
inline constexpr std::string_view TELA_ARO = "#2b2e32";
inline constexpr double TELA_ARO_LARGURA = 6;
inline constexpr double ANEL_DE = 82;  // the position ring
inline constexpr double ANEL_ATE = 104;
inline constexpr std::string_view ANEL_ACESO = "#e2ecff";
inline constexpr std::string_view ANEL_RASTRO = "#dce6ff";  // the fading trail behind the lit segment
inline constexpr double ANEL_APAGADO_OPACIDADE = 0.07;      // white
inline constexpr std::string_view CUE = "#ff2418";
inline constexpr double CUE_LARGURA = 7;
inline constexpr double TOQUE_TOPO_RAIO = 116;
inline constexpr double TOQUE_TOPO_LARGURA = 4;
struct TextoDoJog {
    double y;
    double tamanho;
    bool mono;
    bool semiNegrito;
};
inline constexpr TextoDoJog TEXTO_MODO{-38, 15, false, true};
inline constexpr TextoDoJog TEXTO_ESTADO{-6, 22, true, false};
inline constexpr TextoDoJog TEXTO_TEMPO{26, 17, true, false};
inline constexpr std::string_view MODO_VINYL = "#3c82ff";
inline constexpr std::string_view MODO_CDJ = "#28eb5a";
inline constexpr std::string_view TOCANDO = "#28eb5a";
inline constexpr std::string_view PARADO = "#ffa028";
inline constexpr std::string_view TEMPO = "#c9d4e0";
}  // namespace jog

// ---- Main screen.
namespace tela {
inline constexpr std::string_view FUNDO = "#03060a";
inline constexpr std::string_view TEXTO = "#d8e2ec";
inline constexpr std::string_view BRANCO = "#ffffff";
inline constexpr std::string_view FAIXA = "#000000";  // the middle band
inline constexpr std::string_view FAIXA_LINHA = "#10161c";
inline constexpr std::string_view RODAPE = "#8ea0b2";
inline constexpr std::string_view TEMPO_PCT = "#ffb020";
inline constexpr std::string_view RANGE_CAIXA = "#3a4652";
inline constexpr std::string_view MT_APAGADO = "#2a333c";
inline constexpr std::string_view MT_ACESO = "#ff3b3b";
inline constexpr std::string_view ONDA = "#5a96ff";  // rgba(90,150,255)
inline constexpr double ONDA_TOCADA = 0.55;
inline constexpr double ONDA_A_TOCAR = 0.95;
inline constexpr double BATIDA_OPACIDADE = 0.35;  // white
inline constexpr double BATIDA_CURTA = 10;        // canvas pixels from the top
inline constexpr std::string_view FITA = "#d9cfb4";
inline constexpr std::string_view FITA_TEXTO = "#3b352a";
inline constexpr double FITA_DE = 0.05;  // of the band's width
inline constexpr double FITA_ATE = 0.95;
inline constexpr double FITA_GRAUS = -2.5;
inline constexpr double FITA_ESPACAMENTO_EM = 0.3;
inline constexpr double COBERTO_BRILHO = 0.5;  // the waveform under the tape
inline constexpr double COBERTO_BORRAO_ONDA = 6;
inline constexpr double COBERTO_BORRAO_BPM = 5;
}  // namespace tela

}  // namespace zunda::devices::nxs2
