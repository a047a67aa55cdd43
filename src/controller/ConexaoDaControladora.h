#pragma once
// Connecting the controller without making the UI thread wait: the host opens
// the MIDI ports on a worker, and the controller takes the result on the UI
// thread. Once a connection has succeeded the inputs are listed again every
// 2 s on the worker; when the list differs from the one taken at the last
// connection (a controller plugged in or out) the connection is made again,
// so the controller recognises its mapping as on a first connect without the
// user pressing the button.
//
// An event source: `conectou` (the controller has its new ports), `falhou`
// (`erro()` says why). `pedida()` tells whether the last answer came from a
// request or from a change of the ports.
//
// Thread rules: UI thread only; the host's commands run on the worker.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/Controladora.h"
#include "platform/CentralMidi.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::controller {

class ConexaoDaControladora final : public platform::FonteDeEventos {
public:
    static constexpr double kIntervaloMs = 2000;

    // `ctrl` must be connected to `host`; all four must outlive this object.
    ConexaoDaControladora(Controladora& ctrl, platform::CentralMidi& host, platform::Clock& relogio,
                          platform::Dispatcher& ui);
    ~ConexaoDaControladora();
    ConexaoDaControladora(const ConexaoDaControladora&) = delete;
    ConexaoDaControladora& operator=(const ConexaoDaControladora&) = delete;

    // Opens every port anew on the worker; the answer comes as an event.
    void conectar();

    // A connection or a listing is under way on the worker.
    bool ocupada() const { return pendentes_ > 0; }
    // The ports are being watched (after the first successful connection).
    bool vigiando() const { return vigia_.has_value(); }
    bool pedida() const { return pedida_; }
    const std::string& erro() const { return erro_; }

private:
    struct Resposta {
        std::optional<std::vector<std::string>> listagem;  // the inputs before opening them
        std::vector<std::string> abertas;                  // what midi_ligar opened
        std::string erro;
    };

    void ligar(bool pedida);
    void aoResponder(bool pedida, Resposta r);
    void espiar();
    void aoEspiar(std::optional<std::vector<std::string>> listagem);

    Controladora& ctrl_;
    platform::CentralMidi& host_;
    platform::Clock& relogio_;
    platform::Dispatcher& ui_;
    platform::Vivo vivo_;  // answers after destruction find it gone
    std::optional<platform::Clock::TimerId> vigia_;
    std::optional<std::vector<std::string>> ultimaListagem_;
    int pendentes_ = 0;
    bool pedida_ = false;
    std::string erro_;
    // Last: joined before anything its jobs read goes away.
    platform::FilaDeTrabalho<std::function<void()>> trabalhador_{[](std::function<void()>& job) { job(); }};
};

}  // namespace zunda::controller
