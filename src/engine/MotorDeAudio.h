#pragma once
// The render loop: the one path every output shares (sound card, null device,
// offline rendering). For each 128-frame quantum it drains the context's
// commands, lets the render source fill the `master` and `fone` buses, applies
// the buses' gains, hands the master to the recorder, publishes the audio
// clock, and lays the buses onto the device's channels by the routing mode:
// mode 2 puts the master on outputs 1-2 (the headphone bus stays unrouted);
// mode 4 puts the master on 1-2 and the headphones on 3-4; the split mode
// ("fone dividido", for a two-channel card and a Y cable) puts the master in
// mono on output 1 and the headphone bus in mono on output 2. A device asking for
// any number of frames is served from a FIFO of rendered quanta, so the graph
// always renders whole quanta.
//
// Thread rules: construction, usarFonte(), definirRoteamento(), usarCopia() and the
// queries on the UI thread; renderizarAudio() and renderQuantum() on the audio
// thread only (one at a time).

#include <atomic>
#include <cstdint>

#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"
#include "platform/DispositivoDeAudio.h"

namespace zunda::engine {

class MotorDeAudio final : public platform::ChamadaDeAudio {
public:
    explicit MotorDeAudio(AudioContext& ctx) noexcept;

    AudioContext& context() noexcept { return ctx_; }

    // The buses, as gain stages after the source (gain 1).
    Gain master;
    Gain fone;

    // UI thread: the source from the next quantum on (nullptr: silence). The
    // previous source may be destroyed once sourceInUse() no longer returns it
    // (or once rendering has stopped).
    void usarFonte(FonteDeSom* source) noexcept;
    FonteDeSom* sourceInUse() const noexcept { return inUse_.load(std::memory_order_acquire); }

    // The routing modes besides 2 and 4.
    static constexpr int kDividido = 3;

    // UI thread: 2 (master on 1-2), 4 (master on 1-2, fone on 3-4) or
    // kDividido (master mono on 1, fone mono on 2). The caller checks the
    // device; a device with fewer than 4 channels plays mode 4 as mode 2, and
    // a one-channel device gets the master in mono whatever is set here.
    void definirRoteamento(int mode) noexcept {
        routing_.store(mode == 4 || mode == kDividido ? mode : 2, std::memory_order_relaxed);
    }
    int routing() const noexcept { return routing_.load(std::memory_order_relaxed); }

    // UI thread: a copy of the master goes to `tap` (nullptr: none). The
    // previous tap may be closed once the next quantum has rendered or
    // rendering has stopped.
    void usarCopia(platform::CopiaDoMaster* tap) noexcept { tap_.store(tap, std::memory_order_release); }

    // Audio thread: `frames` interleaved frames for a device of `channels` channels.
    void renderizarAudio(float* interleaved, int frames, int channels) noexcept override;

    // Audio thread: one quantum through the whole path; the buses are left in
    // `masterOut` and `foneOut`.
    void renderQuantum(BlocoDeAudio& masterOut, BlocoDeAudio& foneOut) noexcept;

    // Any thread: quanta rendered so far.
    std::int64_t quantaRendered() const noexcept { return ctx_.framesRendered() / kQuantumFrames; }

private:
    static void aplicarFonte(const Comando& c) noexcept;

    AudioContext& ctx_;
    FonteDeSom* source_ = nullptr;  // audio thread's copy
    std::atomic<FonteDeSom*> inUse_{nullptr};
    std::atomic<int> routing_{2};
    std::atomic<platform::CopiaDoMaster*> tap_{nullptr};
    BlocoDeAudio masterBlock_;
    BlocoDeAudio foneBlock_;
    // The FIFO: the last rendered quantum and how much of it the device took.
    int fifoRead_ = kQuantumFrames;
};

}  // namespace zunda::engine
