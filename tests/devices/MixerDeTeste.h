#pragma once
// What the mixer model's tests share: a mixer on a manual clock that records
// every change it tells, presses in millimetres, the registry's entries by id,
// and a sine "deck" for the tests that listen to the linked sound.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/DJM900.h"
#include "engine/MixerTestKit.h"
#include "platform/Clock.h"

namespace zunda::devices::teste {

struct Aviso {
    std::string controle;
    Valor valor;
    int canal;
    bool operator==(const Aviso&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Aviso& a) {
    return o << a.controle << "@" << a.canal;
}

class MixerDeTeste : public ::testing::Test {
protected:
    platform::ManualClock relogio{10000};
    std::vector<Aviso> avisos;   // told to `aoMexer`
    std::vector<Aviso> eventos;  // the "mexer" event's `ultimaMexida`

    std::unique_ptr<DJM900> criar(int fase, std::map<std::string, ValorInicial> inicial = {}, bool travado = false) {
        OpcoesDJM900 o;
        o.fase = fase;
        o.travado = travado;
        o.inicial = std::move(inicial);
        o.aoMexer = [this](const std::string& c, const Valor& v, int canal) { avisos.push_back({c, v, canal}); };
        auto m = std::make_unique<DJM900>(relogio, std::move(o));
        m->on("mexer", [this, p = m.get()] {
            eventos.push_back({p->ultimaMexida.controle, p->ultimaMexida.valor, p->ultimaMexida.canal});
        });
        return m;
    }

    static Ponteiro em(double x, double y, bool shift = false) { return {x, y, 1, shift}; }

    static void tocar(DJM900& m, double x, double y) {
        m.pointerDown(em(x, y));
        m.pointerUp(em(x, y));
    }

    // The entry of an id (and of a channel, or the button of a row).
    static const djm::Entrada& entrada(std::string_view id, const Valor& botao = {}, int canal = 0) {
        for (const djm::Entrada& e : djm::REGISTRO())
            if (e.id == id && e.canal == canal &&
                (std::holds_alternative<std::monostate>(botao) || e.valorDoBotao == botao))
                return e;
        throw std::runtime_error("sem entrada");
    }

    static double num(const Valor& v) { return std::get<double>(v); }
    static std::string txt(const Valor& v) { return std::get<std::string>(v); }
};

// A 1 kHz sine of amplitude `pico` on both sides, as a deck's output.
inline engine::teste::DeckDeTeste senoDe(double pico) {
    engine::teste::DeckDeTeste d;
    d.seno(1000, pico, 1000, pico);
    return d;
}

}  // namespace zunda::devices::teste
