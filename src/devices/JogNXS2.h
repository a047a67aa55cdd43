#pragma once
// The player's jog wheel: a control (scratch and hold on the top, pitch bend on
// the rubber edge) and a display (the turning platter, the position ring and
// the cue marker in its centre screen).
//
// Touch geometry is in jog units, which equal the panel's grid units: the jog's
// square surface is 654 units wide with the wheel's 327-unit limit at its edge.
//
// Thread rules: UI thread only.

#include <functional>
#include <optional>
#include <string>

#include "devices/DeckDoPlayer.h"
#include "devices/Geometria.h"
#include "platform/Clock.h"

namespace zunda::devices {

enum class ModoJog { vinyl, cdj };
enum class ToqueJog { nenhum, borda, topo };

// One platter revolution stands for 1.8 s of music.
inline constexpr double REV_SEC = 1.8;
// Quiet time after the last movement before the hand counts as at rest.
inline constexpr double kOciosoBordaMs = 120;
inline constexpr double kOciosoTopoMs = 40;

class JogNXS2 {
public:
    JogNXS2(DeckDoPlayer& deck, platform::Clock& clock);
    ~JogNXS2();
    JogNXS2(const JogNXS2&) = delete;
    JogNXS2& operator=(const JogNXS2&) = delete;

    // Told "borda" or "topo" at each touch.
    std::function<void(const std::string&)> aoTocar;

    // UI thread only. A press in panel units; false when it lies beyond the
    // wheel and was not taken.
    bool apertar(Ponto p, ModoJog modo);
    // `ajuste` is JOG ADJUST: 0 light, 1 heavy.
    void mover(Ponto p, double ajuste);
    // Release or cancel.
    void soltar();

    ToqueJog toque() const { return toque_; }

private:
    void armarOcioso();
    void pararOcioso();

    DeckDoPlayer& deck_;
    platform::Clock& clock_;
    ToqueJog toque_ = ToqueJog::nenhum;
    double ultimoAngulo_ = 0;
    double ultimoMs_ = 0;
    std::optional<platform::Clock::TimerId> ocioso_;
};

// What the jog shows in a frame, in jog units with the centre at the origin.
struct EstadoDoJog {
    double anguloPrato = 0;           // radians: (live position / sr / 1.8) × 2π, 0 without a track
    double voltaFracao = 0;           // the platter angle's fraction of a turn, 0..1
    std::optional<double> anguloCue;  // fraction of a turn from twelve o'clock, clockwise
    ToqueJog toque = ToqueJog::nenhum;
    std::string textoModo;    // "VINYL" or "CDJ"
    std::string textoEstado;  // "▶" while playing, else "CUE"
    std::string textoTempo;   // elapsed m:ss with a track, else empty
};

EstadoDoJog estadoDoJog(const DeckDoPlayer& deck, ModoJog modo, ToqueJog toque);

// The position ring: 60 segments from twelve o'clock, clockwise.
inline constexpr int kSegmentosDoAnel = 60;
struct LookDoSegmento {
    bool aceso;        // #e2ecff, 7 wide
    double opacidade;  // for the unlit ones: the fading trail, else 7 % white
    double largura;
};
LookDoSegmento segmentoDoAnel(int i, double voltaFracao);

}  // namespace zunda::devices
