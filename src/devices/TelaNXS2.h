#pragma once
// The contents of the player's main screen, as texts and shapes the painter
// draws: the title, the playing time, BPM, the tempo readout, range, MT, and the
// beat-aligned waveform (a window of 8 beats with the playhead in the middle).
// Sizes are fractions of the panel's width; the waveform is in pixels of its
// own 700 × 170 canvas.
//
// Thread rules: UI thread only.

#include <span>
#include <string>
#include <vector>

#include "devices/Geometria.h"

namespace zunda::devices {

// Layout, as fractions of the panel's width.
inline constexpr double kTelaMargem = 0.008;
inline constexpr double kTelaEspaco = 0.006;
inline constexpr double kTelaTexto = 0.021;
inline constexpr double kTelaTempo = 0.034;
inline constexpr double kTelaRodape = 0.017;
inline constexpr double kTelaBpm = 0.027;
inline constexpr double kTelaFitaTexto = 0.026;

// Waveform canvas.
inline constexpr int kOndaLargura = 700;
inline constexpr int kOndaAltura = 170;
inline constexpr double kOndaBatidas = 8;
inline constexpr int kOndaPassoColuna = 3;
inline constexpr double kOndaAlturaMax = 153;
inline constexpr double kOndaCabecote = 349;

struct BarraDaOnda {
    double x;  // left edge; bars are 2 pixels wide, centred on the middle line
    double altura;
    bool tocada;  // left of the middle: 55 % opacity, else 95 %
};

struct LinhaDeBatida {
    double x;
    bool compasso;  // a multiple of 4: full height and 2 wide; else 10 pixels from the top, 1 wide
};

struct Onda {
    std::vector<BarraDaOnda> barras;
    std::vector<LinhaDeBatida> linhas;
};

// Fills `onda` for peaks `picos` (16 per beat) around beat index `b0`; the
// buffers are reused from frame to frame. Without peaks nothing is drawn.
void montarOnda(std::span<const float> picos, double b0, Onda& onda);

struct TelaNXS2 {
    std::string titulo;  // the field `nx-faixa`
    std::string tempo = "0:00.0";
    std::string bpm = "---.-";
    std::string tempoPct = "+0.00";
    std::string range = "±10";
    bool mt = false;
    bool coberto = false;  // the "DE OUVIDO" tape over the waveform
    Onda onda;
};

inline constexpr const char* kTextoDaFita = "DE OUVIDO";

// "3:07.5"; in remaining mode with a leading "-" ("-1:05.0").
std::string formatarTempoDaTela(double segundos, bool restante);
// One decimal; "---.-" while the BPM is 0.
std::string formatarBpm(double bpm);
// A sign ("+" from zero up, "−" U+2212 below) and two decimals.
std::string formatarTempoPct(double pct);
// The jog's centre: minutes and two-digit whole seconds ("3:07").
std::string formatarTempoDoJog(double segundos);

// Peaks for the screen from decoded audio: 16 columns per beat from the start
// of `amostras` (channel 0), each the largest absolute value read every fourth
// sample, normalised to the largest column. Empty for a tempo that is not
// positive.
std::vector<float> calcularPicos(std::span<const float> amostras, double sampleRate, double bpm);

// Beat-aligned peaks, what the screen's waveform walks: the same columns
// starting at the first beat (`primeiro`, in frames), at least one column;
// frames past the end count as silence. Empty for a tempo that is not positive.
std::vector<float> picosAlinhados(std::span<const float> amostras, double sampleRate, double bpm, double primeiro);

// Where the screen's parts lie, in grid units, top to bottom inside the LCD.
struct LayoutDaTela {
    Caixa topo;      // title on the left, playing time on the right
    Caixa faixa;     // the middle band: the waveform canvas fills it
    Caixa rodape;    // BPM, TEMPO, range and MT
    double largura;  // the panel's width, which the text sizes are fractions of
};
LayoutDaTela layoutDaTela();

}  // namespace zunda::devices
