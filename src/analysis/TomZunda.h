#pragma once
// The Zunda Key detector gathered one sample at a time, so a track's key is
// found while it decodes: the signal is decimated to about 11 kHz as it
// arrives, and each 8192-point frame is transformed as soon as its samples are
// in. Long tracks are read through about 300 frames spread over their whole
// length, so the track's length must be known before the first sample;
// samples past it are ignored.
//
// Thread rules: one object per thread; no shared state.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/Tom.h"

namespace zunda::analysis {

class TomZunda {
public:
    static constexpr std::size_t N = 8192;  // FFT size

    // `quadros`: the length of the track in samples.
    TomZunda(double sr, std::size_t quadros);

    // The next sample. Inline: the collection's analysis runs it in one loop with the other analysers.
    void amostra(float x) {
        if (!ativo_) return;
        soma_ += x;
        if (++k_ == fator_) {
            decimada(static_cast<float>(soma_ / static_cast<double>(fator_)));
            soma_ = 0;
            k_ = 0;
        }
    }
    void amostras(std::span<const float> x) {
        for (float v : x)
            amostra(v);
    }

    // After the last sample. `compasso`: bar 1, in samples of the signal, and
    // `duracaoDoCompasso` a bar's length in samples: the first bar of every
    // four from there is where a phrase comes home to its tonic, so its bass
    // and its chord weigh most; without bars (a length of 0) the whole track
    // speaks alone.
    Tom resultado(double compasso = 0, double duracaoDoCompasso = 0) const;

private:
    // What one frame heard: the notes' shares (salience), the bass's, and the
    // chord register's pitch classes less their median (the plain spectrum).
    struct Quadro {
        std::size_t inicio = 0;  // first sample, in samples of the signal
        std::array<float, 12> notas{}, baixo{}, acorde{};
    };

    void decimada(float y);
    void quadro();

    bool ativo_ = false;  // false: too short for one frame (or no rate): C major, no confidence
    std::size_t fator_ = 1;
    std::size_t k_ = 0;
    double soma_ = 0;
    std::size_t ylen_ = 0;     // decimated samples the whole track gives
    std::size_t hop_ = 0;      // between frame starts, in decimated samples
    std::size_t j_ = 0;        // decimated samples made
    std::size_t proximo_ = 0;  // start of the next frame
    std::vector<float> buf_;   // decimated samples from `proximo_` on
    std::vector<Quadro> quadros_;

    std::vector<int> notaDoBin_;  // the note of each bin, or -1 when the bin counts for nothing
    std::vector<double> janela_;
    std::vector<float> re_, im_;
    std::vector<double> mag_;
};

}  // namespace zunda::analysis
