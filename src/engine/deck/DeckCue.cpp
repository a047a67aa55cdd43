// Deck: CUE with CDJ behaviour and the hot cues.
#include <cmath>

#include "engine/deck/Deck.h"

namespace zunda::engine {

void Deck::cueDown() {
    if (!track) return;
    if (playing) {
        jump(cuePoint, false);  // back cue: the release does nothing
        return;
    }
    const double here = livePos();
    if (std::fabs(here - cuePoint) >= kCuePreviewFrames) {
        cuePoint = q(here);
        jump(cuePoint, false);
        emit("cue");
        return;
    }
    cueHeld = true;  // preview: plays from the cue while held
    play();
}

void Deck::cueUp() {
    if (!cueHeld) return;
    cueHeld = false;
    jump(cuePoint, false);
}

void Deck::setCueHere() {
    cuePoint = q(livePos());
    emit("cue");
}

void Deck::hotCue(int i, bool shift) {
    if (!track || i < 0 || i >= kHotCues) return;
    auto& slot = hotCues[static_cast<std::size_t>(i)];
    if (shift) {
        slot.reset();
        emit("cue");
    } else if (!slot) {
        slot = q(livePos());
        emit("cue");
    } else {
        jump(*slot, true);
    }
}

void Deck::devolverHotCue(int i, double p) {
    if (!track || i < 0 || i >= kHotCues) return;
    auto& slot = hotCues[static_cast<std::size_t>(i)];
    if (slot) return;  // filled again meanwhile: that one stays
    slot = p;
    emit("cue");
}

}  // namespace zunda::engine
