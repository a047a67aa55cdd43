#pragma once
// A decoded track as the transport processor plays it: one or two channels of
// float samples at the audio context's rate. Built off the audio thread, handed
// to the processor as shared_ptr<const Track>, and handed back through the
// report queue when replaced, so the audio thread never frees one.

#include <cstdint>
#include <memory>
#include <vector>

namespace zunda::engine {

struct Track {
    std::vector<std::vector<float>> chans;  // 1 or 2 channels, the first sets the length

    // Any thread.
    std::int64_t frames() const noexcept { return chans.empty() ? 0 : static_cast<std::int64_t>(chans[0].size()); }
};

using TrackPtr = std::shared_ptr<const Track>;

}  // namespace zunda::engine
