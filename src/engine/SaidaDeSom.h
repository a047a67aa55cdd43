#pragma once
// The program's sound output: picks the device (the sound card, or the null
// device with --mudo or when no card opens) among those its caller offers
// (platform::DispositivosDeSaida), runs the engine on it, records
// the master with --gravar, routes the buses (`rotear`) and words the #pSaida
// pill. No sound card at start-up is not an error: the graph runs on the null
// device and the pill says so.
//
// Thread rules: UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/AudioContext.h"
#include "engine/MotorDeAudio.h"
#include "platform/DispositivoDeAudio.h"

namespace zunda::engine {

struct OpcoesDeSaida {
    bool mudo = false;              // nothing reaches a sound card
    std::string gravar;             // WAV file for the master; empty: no recording
    platform::OpcoesDaPlaca placa;  // the card's interface and period
};

class SaidaDeSom {
public:
    SaidaDeSom(AudioContext& ctx, platform::DispositivosDeSaida dispositivos);
    ~SaidaDeSom();
    SaidaDeSom(const SaidaDeSom&) = delete;
    SaidaDeSom& operator=(const SaidaDeSom&) = delete;

    // Starts rendering in 2-channel mode. Returns an empty text, or why it
    // could not start (only the recording file can stop it; nothing starts then).
    std::string iniciar(const OpcoesDeSaida& opcoes);
    // Stops the device and closes the recording. Call it before destroying
    // what the engine renders.
    void parar();

    // 2: master on outputs 1-2, the headphone bus unrouted; 4: master on 1-2,
    // headphones on 3-4, only on a device with at least 4 outputs (else 2);
    // MotorDeAudio::kDividido: master in mono on the left, headphones in mono on
    // the right, on a device with at least 2 outputs (else 2). Returns the
    // mode in effect.
    int rotear(int modo);
    int modoSaida() const noexcept { return modo_; }

    // The card's interface and period from now on: the card is opened again
    // with them (the null device when it will not open). Returns the card's
    // error, empty when it opened. While muted it only remembers them.
    std::string trocarPlaca(const platform::OpcoesDaPlaca& opcoes);
    const platform::OpcoesDaPlaca& opcoesDaPlaca() const noexcept { return opcoesDaPlaca_; }
    // Late buffers the card reported, where it can tell.
    std::uint64_t falhas() const { return dispositivo_ && dispositivo_->contaFalhas() ? dispositivo_->falhas() : 0; }

    // The #pSaida pill's text for the current state; a card that counts its
    // late buffers adds them ("Saída 2 canais · 0 falhas").
    std::string textoDaPilula() const;
    static std::string textoDaPilula(int modo, bool mudo, bool semPlaca);

    bool mudo() const noexcept { return mudo_; }
    bool semPlaca() const noexcept { return semPlaca_; }
    int canaisDoDispositivo() const noexcept { return dispositivo_ ? dispositivo_->channels() : 0; }
    std::string nomeDoDispositivo() const { return dispositivo_ ? dispositivo_->name() : std::string(); }
    const std::string& erroDaPlaca() const noexcept { return erroDaPlaca_; }
    platform::DispositivoDeAudio* dispositivo() const noexcept { return dispositivo_.get(); }
    platform::GravadorDeAudio* gravador() const noexcept { return gravador_.get(); }

    MotorDeAudio& engine() noexcept { return engine_; }
    AudioContext& context() noexcept { return engine_.context(); }

private:
    void abrirDispositivo();

    MotorDeAudio engine_;
    platform::DispositivosDeSaida dispositivos_;
    std::unique_ptr<platform::DispositivoDeAudio> dispositivo_;
    std::unique_ptr<platform::GravadorDeAudio> gravador_;
    platform::OpcoesDaPlaca opcoesDaPlaca_;
    int modo_ = 2;
    bool mudo_ = false;
    bool semPlaca_ = false;
    bool rodando_ = false;
    std::string erroDaPlaca_;
};

}  // namespace zunda::engine
