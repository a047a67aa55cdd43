#pragma once
// Near-silence as the analysis sees it: dither, hiss or a track of digital
// zeros gives the tempo and key detectors nothing to lock on, yet they always
// answer something (a noise floor at -90 dBFS finds a tempo, an empty chroma
// "C major"). Below the floor a track has no tempo and no key.
//
// Thread rules: pure, any thread.

#include <cstddef>
#include <span>

namespace zunda::analysis {

// The RMS level below which a track counts as silence.
inline constexpr double kPisoDeSilencioDbfs = -60.0;

// The RMS level of samples taken one at a time.
class NivelRms {
public:
    void amostra(float v) {
        soma_ += static_cast<double>(v) * v;  // in double: hours of samples would drown in float rounding
        ++n_;
    }
    // The same, the sum in a local: in the member it would go through memory on every sample.
    void amostras(std::span<const float> x) {
        double s = soma_;
        for (float v : x)
            s += static_cast<double>(v) * v;
        soma_ = s;
        n_ += x.size();
    }
    // In dBFS (a full-scale square wave is 0); -200 for no samples or all zeros.
    double dbfs() const;
    bool silencioso() const { return dbfs() < kPisoDeSilencioDbfs; }

private:
    double soma_ = 0;
    std::size_t n_ = 0;
};

// RMS level of the whole span in dBFS (a full-scale square wave is 0); -200 for
// an empty or all-zero span.
double nivelRmsDbfs(std::span<const float> x);

// nivelRmsDbfs(x) < kPisoDeSilencioDbfs.
bool silencioso(std::span<const float> x);

}  // namespace zunda::analysis
