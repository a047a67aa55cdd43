#include "engine/OfflineRenderer.h"

#include <vector>

namespace zunda::engine {

OfflineRenderer::Result OfflineRenderer::render(FonteDeSom& source, std::size_t frames) {
    const double rate = engine_.context().sampleRate();
    Result r{AudioBuffer(2, frames, rate), AudioBuffer(2, frames, rate)};
    engine_.usarFonte(&source);
    constexpr int kChunk = 1024;
    std::vector<float> interleaved(static_cast<std::size_t>(kChunk) * 4);
    std::size_t done = 0;
    while (done < frames) {
        const auto n = static_cast<int>(std::min<std::size_t>(kChunk, frames - done));
        engine_.renderizarAudio(interleaved.data(), n, 4);
        for (int i = 0; i < n; ++i) {
            const float* f = interleaved.data() + static_cast<std::size_t>(i) * 4;
            r.master.channels[0][done + static_cast<std::size_t>(i)] = f[0];
            r.master.channels[1][done + static_cast<std::size_t>(i)] = f[1];
            r.fone.channels[0][done + static_cast<std::size_t>(i)] = f[2];
            r.fone.channels[1][done + static_cast<std::size_t>(i)] = f[3];
        }
        done += static_cast<std::size_t>(n);
    }
    return r;
}

}  // namespace zunda::engine
