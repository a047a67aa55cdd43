#pragma once
// The program's sound settings, kept in the settings store under
// "rezodiz.som.keylock" ("alta" or "rapido"), "rezodiz.som.ganho-automatico"
// ("1" or "0") and "rezodiz.som.referencia-lufs" (the loudness every track is
// trimmed to), "rezodiz.som.interface" ("", "alsa", "pulse" or "jack") and
// "rezodiz.som.periodo" (frames per buffer, as the window offers them: 64 to
// 1024) -- the card is opened with the last two at start-up. A missing or
// damaged value reads as its default: keylock in high quality, automatic gain
// on at kReferenciaLufs, the interface chosen by the program, 512 frames.
//
// Thread rules: UI thread (the store's own rules apply).

#include <string>

#include "engine/deck/MensagensDoDeck.h"
#include "platform/DispositivoDeAudio.h"
#include "platform/KeyValueStore.h"

namespace zunda::engine {

// The loudness tracks are trimmed to: loud enough for club music, low enough
// that a quiet master (-20 LUFS) still reaches it within TRIM's +9 dB, and
// that the channel meters of a trimmed track peak around 0 (-5 dBFS), as
// the DJM expects.
inline constexpr double kReferenciaLufs = -11;

struct AjustesDeSom {
    KeylockQualidade keylock = KeylockQualidade::Alta;
    bool ganhoAutomatico = true;
    double referenciaLufs = kReferenciaLufs;
    platform::OpcoesDaPlaca placa;

    static AjustesDeSom ler(platform::KeyValueStore& store);
    // False when the store did not take it.
    [[nodiscard]] bool gravar(platform::KeyValueStore& store) const;

    bool operator==(const AjustesDeSom&) const = default;
};

}  // namespace zunda::engine
