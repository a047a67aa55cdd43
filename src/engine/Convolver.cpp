#include "engine/Convolver.h"

#include <cmath>

namespace zunda::engine {

float Convolver::normalizationScale(const AudioBuffer& response) noexcept {
    constexpr double kGainCalibration = 0.00125;
    constexpr double kGainCalibrationSampleRate = 44100;
    constexpr double kMinPower = 0.000125;
    const int channels = response.numberOfChannels();
    const std::size_t length = response.length();
    double power = 0;
    for (const auto& c : response.channels)
        for (float s : c)
            power += static_cast<double>(s) * s;
    power = channels > 0 && length > 0 ? std::sqrt(power / (static_cast<double>(channels) * length)) : 0;
    if (!std::isfinite(power) || power < kMinPower) power = kMinPower;
    double scale = 1 / power;
    scale *= kGainCalibration;
    if (response.sampleRate > 0) scale *= kGainCalibrationSampleRate / response.sampleRate;
    if (channels == 4) scale *= 0.5;
    return static_cast<float>(scale);
}

void Convolver::setBuffer(const std::shared_ptr<const AudioBuffer>& response) {
    auto kernel = std::make_unique<Kernel>();
    if (response && response->length() > 0) {
        const int channels = response->numberOfChannels();
        kernel->responseChannels = channels == 4 ? 4 : (channels >= 2 ? 2 : 1);
        const float scale = normalize_ ? normalizationScale(*response) : 1.0f;
        // Paths: mono response → one per input channel; stereo → one per side;
        // true stereo → four (in L to L, in L to R, in R to L, in R to R).
        const int paths = kernel->responseChannels == 1 ? 2 : kernel->responseChannels;
        for (int p = 0; p < paths; ++p) {
            const int channel = kernel->responseChannels == 1 ? 0 : p;
            const auto& h = response->channels[static_cast<std::size_t>(channel)];
            kernel->paths.push_back(std::make_unique<ConvolucaoParticionada>(h.data(), h.size(), scale, p & 1));
        }
    }
    kernel_.set(std::move(kernel));
}

void Convolver::reset() noexcept {
    if (Kernel* k = kernel_.acquire())
        for (auto& path : k->paths)
            path->reset();
}

void Convolver::process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept {
    Kernel* k = kernel_.acquire();
    if (!k || k->paths.empty()) {
        out.clear(in.channels);
        return;
    }
    // Inputs of the paths, by the channel combination.
    const float* left = in.silent ? nullptr : in.data[0];
    const float* right = in.silent ? nullptr : (in.channels > 1 ? in.data[1] : in.data[0]);
    const int outChannels = (k->responseChannels == 1 && in.channels == 1) ? 1 : 2;
    float a[kQuantumFrames];
    float b[kQuantumFrames];
    bool sound = false;
    auto run = [&](int path, const float* x, float* y) {
        const bool s = k->paths[static_cast<std::size_t>(path)]->process(x, y);
        if (!s) std::fill(y, y + kQuantumFrames, 0.0f);
        sound = sound || s;
    };
    if (k->responseChannels == 4) {
        float c[kQuantumFrames];
        float d[kQuantumFrames];
        run(0, left, a);
        run(1, left, b);
        run(2, right, c);
        run(3, right, d);
        for (int i = 0; i < kQuantumFrames; ++i) {
            out.data[0][i] = a[i] + c[i];
            out.data[1][i] = b[i] + d[i];
        }
    } else {
        run(0, left, a);
        if (outChannels == 2) run(1, right, b);
        std::copy(a, a + kQuantumFrames, out.data[0]);
        if (outChannels == 2) std::copy(b, b + kQuantumFrames, out.data[1]);
    }
    out.channels = outChannels;
    out.silent = !sound;
    if (!sound) out.clear(outChannels);
}

}  // namespace zunda::engine
