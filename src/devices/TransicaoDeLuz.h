#pragma once
// A lamp's light between dark (0) and lit (1). When the lamp's state changes
// the light moves linearly towards it over a fixed time, so a lens fades
// instead of snapping (80 ms on the mixer, 100 ms on the player).
//
// Thread rules: UI thread only.

namespace zunda::devices {

class TransicaoDeLuz {
public:
    explicit TransicaoDeLuz(double duracaoMs = 80) : duracaoMs_(duracaoMs) {}

    // The light at `agoraMs` for a lamp that is now lit or dark.
    double atualizar(bool aceso, double agoraMs);
    double nivel() const { return nivel_; }
    // Lit or dark and not moving.
    bool parada() const { return nivel_ == 0 || nivel_ == 1; }
    // Straight to the state, as at the first frame.
    void fixar(bool aceso) { nivel_ = aceso ? 1 : 0; }

private:
    double duracaoMs_;
    double nivel_ = 0;
    double ultimoMs_ = -1;
};

}  // namespace zunda::devices
