#pragma once
// The plain records that travel between a Deck (UI thread) and its transport
// processor (audio thread) through single-producer single-consumer queues.
// Commands are applied at the start of a render quantum, in order of arrival.

#include <cstdint>
#include <optional>

#include "engine/deck/AudioDaFaixa.h"

namespace zunda::engine {

// Keylock's time stretching: "rápido" is WSOLA (cheapest, the bass wobbles a
// little), "alta qualidade" the phase vocoder (steady bass, sharp attacks).
enum class KeylockQualidade : std::uint8_t { Rapido, Alta };

// A command's "play" field: start, stop, or leave the transport as it is.
enum class PedidoDePlay : std::uint8_t { Manter, Play, Pause };

struct ComandoDoDeck {
    enum class Type : std::uint8_t { Load, Estender, Play, Pause, Jump, JumpRel, Rate, Jog, Loop, Cfg };

    Type type = Type::Play;
    std::int64_t seq = 0;  // 0: not numbered (load); numbered commands start at 1

    double pos = 0;    // Jump: absolute target (frames)
    double delta = 0;  // JumpRel: offset from the playhead when applied
    double rate = 0;   // Rate: target speed; Jog: platter speed or bend
    PedidoDePlay play = PedidoDePlay::Manter;
    bool touch = false;   // Jog
    bool active = false;  // Loop
    double start = 0;     // Loop
    double end = 0;       // Loop

    // Cfg: each field present is applied.
    std::optional<bool> vinyl;
    std::optional<bool> keylock;
    std::optional<KeylockQualidade> keylockQualidade;
    std::optional<bool> slip;
    std::optional<double> startT;  // seconds
    std::optional<double> brakeT;  // seconds

    PonteiroDoAudio track;  // Load: the new track (null unloads); Estender: the same track, longer
    // Load, Estender: `track` is the start of a file still decoding; an Estender with
    // more of it follows. Its end holds the playhead instead of ending it.
    bool parcial = false;

    static ComandoDoDeck of(Type t) noexcept {
        ComandoDoDeck c;
        c.type = t;
        return c;
    }
};

struct RelatoDoDeck {
    enum class Type : std::uint8_t { Pos, Released };

    Type type = Type::Pos;
    double pos = 0;   // playhead after the block (frames)
    double t = 0;     // audio-clock time (s) at which pos holds: the block's end
    double rate = 0;  // platter speed used for the block
    bool playing = false;
    double slipPos = -1;   // ghost playhead during a slip excursion, else -1
    bool ended = false;    // the track ran out while playing (reported once)
    std::int64_t seq = 0;  // last command number received, 0 when none yet

    PonteiroDoAudio released;  // Released: a replaced track, to be freed off the audio thread
};

}  // namespace zunda::engine
