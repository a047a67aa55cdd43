#include "controller/ConexaoDaControladora.h"

#include <exception>

namespace zunda::controller {

ConexaoDaControladora::ConexaoDaControladora(Controladora& ctrl, platform::CentralMidi& host, platform::Clock& relogio,
                                             platform::Dispatcher& ui)
    : ctrl_(ctrl), host_(host), relogio_(relogio), ui_(ui) {}

ConexaoDaControladora::~ConexaoDaControladora() {
    if (vigia_) relogio_.cancel(*vigia_);
}

void ConexaoDaControladora::conectar() {
    ligar(true);
}

void ConexaoDaControladora::ligar(bool pedida) {
    // Heard from before the ports open, so no message of a new port is lost.
    ctrl_.escutar();
    ++pendentes_;
    const platform::Vivo::Sinal vivo = vivo_.sinal();
    trabalhador_.enviar([this, vivo, pedida, &host = host_, &ui = ui_] {
        Resposta r;
        try {
            // Listed before opening: a port that comes meanwhile differs at the next look.
            r.listagem = host.listarEntradas();
            r.abertas = host.midi_ligar();
        } catch (const std::exception& e) {
            r.erro = e.what();
            if (r.erro.empty()) r.erro = platform::kMidiSemSuporte;
        }
        ui.post([this, vivo, pedida, r = std::move(r)]() mutable {
            if (vivo) aoResponder(pedida, std::move(r));
        });
    });
}

void ConexaoDaControladora::aoResponder(bool pedida, Resposta r) {
    --pendentes_;
    pedida_ = pedida;
    // A port that keeps failing is tried again when the list changes, not at every look.
    if (r.listagem) ultimaListagem_ = std::move(r.listagem);
    if (!r.erro.empty()) {
        erro_ = std::move(r.erro);
        emit("falhou");
        return;
    }
    erro_.clear();
    ctrl_.aoLigar(std::move(r.abertas));
    if (!vigia_) vigia_ = relogio_.setInterval(kIntervaloMs, [this] { espiar(); });
    emit("conectou");
}

void ConexaoDaControladora::espiar() {
    if (pendentes_ > 0) return;  // the answer under way will be compared with the next look
    ++pendentes_;
    const platform::Vivo::Sinal vivo = vivo_.sinal();
    trabalhador_.enviar([this, vivo, &host = host_, &ui = ui_] {
        std::optional<std::vector<std::string>> listagem;
        try {
            listagem = host.listarEntradas();
        } catch (const std::exception&) {
            // The MIDI system did not answer this time: look again later.
        }
        ui.post([this, vivo, listagem = std::move(listagem)]() mutable {
            if (vivo) aoEspiar(std::move(listagem));
        });
    });
}

void ConexaoDaControladora::aoEspiar(std::optional<std::vector<std::string>> listagem) {
    --pendentes_;
    if (!listagem || listagem == ultimaListagem_) return;
    ligar(false);
}

}  // namespace zunda::controller
