// Deck: CUE with CDJ behaviour and the hot cues.
#include <cmath>

#include "engine/deck/Deck.h"
#include "platform/Threads.h"

namespace zunda::engine {

void Deck::cueDown() {
    if (!track_) return;
    if (playing_) {
        jump(cuePoint_, false);  // back cue: the release does nothing
        return;
    }
    const double here = livePos();
    if (std::fabs(here - cuePoint_) >= kCuePreviewFrames) {
        cuePoint_ = q(here);
        jump(cuePoint_, false);
        emit("cue");
        return;
    }
    cueHeld_ = true;  // preview: plays from the cue while held
    play();
}

void Deck::cueUp() {
    if (!cueHeld_) return;
    cueHeld_ = false;
    jump(cuePoint_, false);
}

void Deck::setCueHere() {
    cuePoint_ = q(livePos());
    emit("cue");
}

void Deck::hotCue(int i, bool shift) {
    if (!track_ || i < 0 || i >= kHotCues) return;
    auto& slot = hotCues_[static_cast<std::size_t>(i)];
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
    platform::exigirThreadDaUi();
    if (!track_ || i < 0 || i >= kHotCues) return;
    auto& slot = hotCues_[static_cast<std::size_t>(i)];
    if (slot) return;  // filled again meanwhile: that one stays
    slot = p;
    emit("cue");
}

void Deck::adotarFaixa(std::shared_ptr<FaixaDoDeck> t, double cue,
                       const std::array<std::optional<double>, kHotCues>& cues) {
    platform::exigirThreadDaUi();
    track_ = std::move(t);
    pos_ = 0;
    posAt_ = ctx.currentTime();
    curRate_ = 0;  // the processor's load stops the platter
    playing_ = false;
    cueHeld_ = false;
    cuePoint_ = cue;
    synced_ = false;
    hotCues_ = cues;
}

void Deck::definirHotCue(int slot, std::optional<double> p) {
    platform::exigirThreadDaUi();
    if (slot < 0 || slot >= kHotCues) return;
    hotCues_[static_cast<std::size_t>(slot)] = p;
}

}  // namespace zunda::engine
