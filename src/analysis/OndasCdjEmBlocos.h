#pragma once
// The CDJ waveforms gathered one sample at a time, so a track is drawn while
// it decodes. The detail's points are fractions of the whole track (150 per
// second, each L / D samples long), so the track's length L must be known
// before the first sample; samples past it are ignored.
//
// Thread rules: one object per thread; no shared state.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/OndasCdj.h"

namespace zunda::analysis {

class OndasCdjEmBlocos {
public:
    // `quadros`: the length of the track in samples.
    OndasCdjEmBlocos(double sr, std::size_t quadros);

    // The next sample. Inline: the collection's analysis runs it in one loop with the other analysers.
    void amostra(float x) {
        if (i_ >= L_) return;
        const double v = x;
        lpGrave_ += aGrave_ * (v - lpGrave_);
        lpAgudo_ += aAgudo_ * (v - lpAgudo_);
        lpMetade_ += aMetade_ * (v - lpMetade_);
        const double grave = lpGrave_, agudo = v - lpAgudo_, medio = v - grave - agudo;
        sg_ += grave * grave;
        sm_ += medio * medio;
        sa_ += agudo * agudo;
        sb_ += lpMetade_ * lpMetade_;
        pico_ = std::max(pico_, std::abs(v));
        if (++i_ == fim_) fecharPontos();
    }
    void amostras(std::span<const float> x) {
        for (float v : x)
            amostra(v);
    }

    // After the last sample (a shorter stream leaves its missing points empty).
    OndasCdj resultado();

private:
    // What a detail point keeps until the whole track's maxima are known.
    struct Ponto {
        double grave = 0, medio = 0, agudo = 0;  // RMS of each band
        double metade = 0;                       // RMS below 10 kHz, the lower half of the spectrum
        float pico = 0;                          // a sample's magnitude: exact in a float
        std::uint8_t brilho = 0;                 // 0..7
    };
    void fecharPontos();
    std::size_t fimDoPonto(std::size_t p) const;

    std::size_t L_, D_;
    double aGrave_, aAgudo_, aMetade_;
    double lpGrave_ = 0, lpAgudo_ = 0, lpMetade_ = 0;
    double sg_ = 0, sm_ = 0, sa_ = 0, sb_ = 0, pico_ = 0;
    std::size_t i_ = 0;       // samples taken
    std::size_t inicio_ = 0;  // first sample of the open point
    std::size_t fim_ = 0;     // its end (exclusive)
    // The track's largest peak, largest value of each band, and largest of
    // every band and the lower half together.
    double maxP_ = 1e-9, maxG_ = 1e-9, maxM_ = 1e-9, maxA_ = 1e-9, maxB_ = 1e-9;
    std::vector<Ponto> pontos_;
};

}  // namespace zunda::analysis
