#pragma once
// The DJM's BEAT FX insert: the source chosen by CH SELECT passes through it,
// and at each configuration it opens one engine per family of the 14 effects,
// feeds it the FX FREQUENCY bands that are lit and sets its timing from the
// step's length.
//
//   in ─┬→ dry ───────────────────────────────────────────────────────────┬→ out
//       ├→ full ──────────────────────────┐                                │
//       ├→ low-pass 250 (LOW) ────────────┼→ send → feed → gate ─┬→ in gain → engine → out gain ─┤
//       ├→ high-pass 250 → low-pass 2500 (MID) ┤    (one per band)├→ …  (one pair per engine)     │
//       └→ high-pass 2500 (HI) ───────────┘                       └→ …                            │
//             each band also → band dry ──────────────────────────────────────────────────────────┘
//
// Engines: the engine's beat effect (echo, delay, reverb, flanger; left on for
// good), ping pong, spiral, trans, filter, phaser, pitch (also VINYL BRAKE) and
// roll (also SLIP ROLL and HELIX). An effect that does not add to the dry
// signal replaces the bands it takes while it is on; the unlit bands then pass
// dry. Echoes and reverbs ring on after OFF (the gate closes, their output
// stays open); switching to another engine cuts the old one's tail.
//
// Band filters with nothing to feed, and engines with a closed input and
// nothing ringing, skip their work.
//
// Thread rules: construction and configurar() on the UI thread (every change
// is a parameter event on the audio clock); process() on the audio thread only.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/Gain.h"
#include "engine/djm/ConfiguracaoBeat.h"
#include "engine/djm/MotorPitch.h"
#include "engine/djm/MotorRoll.h"
#include "engine/djm/MotoresDeEco.h"
#include "engine/djm/MotoresDeModulacao.h"
#include "engine/mixer/BeatFX.h"

namespace zunda::engine::djm {

enum class Motor { beat, pingpong, spiral, trans, filtro, phaser, pitch, roll };
inline constexpr int kMotores = 8;

struct FamiliaBeat {
    Motor motor;
    bool aditivo;  // adds to the dry signal (else replaces the bands it takes)
    bool rastro;   // rings on after OFF
};
// The BEAT FX the sound path plays, by id, with the engine each one runs on:
// the one list of the effects the sound knows. The mixer's panel lists the
// same ids with its own texts and steps (devices::EFEITOS_BEAT); a test ties
// the two.
struct EfeitoDoMotor {
    std::string_view id;
    FamiliaBeat familia;
};
std::span<const EfeitoDoMotor> efeitosDoMotor();
// The family of an effect id; none for an unknown id.
std::optional<FamiliaBeat> familiaBeat(std::string_view efeito);

class BeatInsert {
public:
    // `fx` is the engine mixer's beat effect; the insert switches it on and
    // drives it from now on.
    BeatInsert(AudioContext& ctx, BeatFX& fx);
    BeatInsert(const BeatInsert&) = delete;
    BeatInsert& operator=(const BeatInsert&) = delete;

    AudioContext& ctx;
    Gain seco, cheio;
    Biquad graveBaixa;               // LOW
    Biquad medioAlta, medioBaixa;    // MID
    Biquad agudoAlta;                // HI
    std::array<Gain, 3> envioBanda;  // LOW, MID, HI into the feed
    std::array<Gain, 3> secoBanda;   // LOW, MID, HI straight out
    Gain portao;
    std::array<Gain, kMotores> entradaMotor, saidaMotor;
    BeatFX& beat;
    MotorPingPong pingpong;
    MotorSpiral spiral;
    MotorTrans trans;
    MotorFiltro filtro;
    MotorPhaser phaser;
    MotorPitch pitch;
    MotorRoll roll;

    // UI thread.
    void configurar(const ConfiguracaoBeat& e);
    // UI thread: the last configuration (before the first: the defaults).
    const ConfiguracaoBeat& configuracao() const { return ultima_; }

    // Audio thread: `out` gets the insert's output (stereo).
    void process(const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

private:
    void processBanda(int b, const BlocoDeAudio& banda) noexcept;
    void processMotor(Motor m, const BlocoDeAudio& in, BlocoDeAudio& out) noexcept;

    ConfiguracaoBeat ultima_;
    bool primeira_ = true;
    std::array<bool, 3> bandaQuieta_{true, true, true};
    BlocoDeAudio x_, feed_, secas_, portado_, banda_, t1_, t2_, motorIn_, motorOut_;
};

}  // namespace zunda::engine::djm
