#pragma once
// One waveform strip drawn into an image: the top 72 % scrolls a window of
// the colour detail (8 seconds unless zoomed) centred on the playhead (the
// played half at 55 %), with the beat grid (every bar a red line through the
// detail with a tall tick, every beat a short one; bars count from bar 1,
// negative beats included), the hot cues
// in their slot colours and the playhead; below it the whole-track overview
// with the played part in grey and its own playhead; over it the label with
// the title, the deck's effective BPM and the Camelot code. Without
// waveforms it reads "analisando..." (a collection track not analysed yet)
// or "sem faixa".
//
// Everything is written straight into the image's pixels (a column is a
// one-pixel bar): a frame of both strips at 1,500 pixels costs a fraction of
// a millisecond. Texts are painted once per content and size and copied.
//
// Thread rules: UI thread only (fonts).

#include <QColor>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <unordered_map>

#include "analysis/OndasCdj.h"

namespace zunda::app {

// Seconds across the scrolling part when not zoomed.
inline constexpr double kJanelaPadraoS = 8;

// What one frame of a strip shows.
struct QuadroDaOnda {
    const analysis::OndasCdj* ondas = nullptr;  // null: a text instead
    bool temRegistro = false;                   // the deck holds a track (its waveforms may be on their way)
    double janelaS = kJanelaPadraoS;            // seconds across the scrolling part (the zoom)
    double s = 0;                               // the playhead, seconds
    double duracao = 0;                         // the track's length, seconds
    double bpm = 0;                             // the record's tempo; 0: no grid
    double primeiroMs = 0;                      // the record's first beat
    double compassoMs = 0;                      // bar 1: the bar ticks count from it
    std::array<std::optional<double>, 8> cues;  // hot cue slots, seconds
    QString rotulo;                             // "{title}  {bpm} BPM  {Camelot}"
    QColor cor;                                 // the deck's colour
};

class DesenhoDaOnda {
public:
    static constexpr double kJanelaS = kJanelaPadraoS;
    static constexpr double kPontosPorS = 150;  // the colour detail's rate
    static constexpr double kParteDeCima = 0.72;
    // Hot cue colours by slot modulo 4.
    static constexpr std::array<QRgb, 4> kCoresDosCues = {0xffff3b3b, 0xff46dcff, 0xfff0eb28, 0xff3c82ff};
    static constexpr QRgb kFundo = 0xff05070a;
    static constexpr QRgb kTickForte = 0xe6ff5050;        // rgba(255,80,80,.9)
    static constexpr QRgb kTickFraco = 0x99ffffff;        // rgba(255,255,255,.6)
    static constexpr QRgb kLinhaDoCompasso = 0x8cff5050;  // a bar's line through the detail, rgba(255,80,80,.55)

    // Draws the frame over the whole image (ARGB32 premultiplied), whose
    // pixels are `r` times the strip's logical size.
    void desenhar(QImage& img, double r, const QuadroDaOnda& q);

    // The x (image pixels) of beat k from the first beat, for an image `w` wide.
    static double xDaBatida(int k, double w, const QuadroDaOnda& q);

private:
    struct Texto {
        QImage img;
        int ascent = 0;  // the baseline's row in `img`
    };
    const Texto& texto(const QString& t, int px, int peso, QColor cor, double r);

    std::unordered_map<QString, Texto> textos_;
};

}  // namespace zunda::app
