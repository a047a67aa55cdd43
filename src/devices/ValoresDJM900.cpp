#include "devices/ValoresDJM900.h"

#include <algorithm>
#include <cmath>

#include "devices/Geometria.h"
#include "devices/PassosFx.h"
#include "devices/TabelasDJM900.h"
#include "platform/Texto.h"

namespace zunda::devices {

const std::vector<Especie>& ESPECIES() {
    using std::string;
    static const std::vector<Especie> t = {
        {"input", Forma::escolha, true, {}},  // each channel's connection
        {"trim", Forma::unidade, true, 0.5},
        {"hi", Forma::unidade, true, 0.5},
        {"mid", Forma::unidade, true, 0.5},
        {"low", Forma::unidade, true, 0.5},
        {"cor", Forma::unidade, true, 0.5},
        {"cue", Forma::ligado, true, false},
        {"fader", Forma::unidade, true, 0.0},
        {"assign", Forma::escolha, true, string("THRU")},
        {"crossfader", Forma::unidade, false, 0.5},
        {"curvafader", Forma::curva, false, 1.0},
        {"curvacross", Forma::curva, false, 1.0},
        {"master", Forma::unidade, false, 0.8},
        {"booth", Forma::unidade, false, 0.5},
        {"mastercue", Forma::ligado, false, false},
        {"phones", Forma::unidade, false, 0.5},
        {"mixing", Forma::unidade, false, 0.5},
        {"split", Forma::escolha, false, string("STEREO")},
        {"mic", Forma::unidade, false, 0.0},
        {"mic2", Forma::unidade, false, 0.0},
        {"michi", Forma::unidade, false, 0.5},
        {"miclow", Forma::unidade, false, 0.5},
        {"micon", Forma::escolha, false, string("OFF")},
        {"corfx", Forma::corfx, false, {}},
        {"parametro", Forma::unidade, false, 0.5},
        {"beatfx", Forma::escolha, false, string("echo")},
        {"fxbeat", Forma::fxbeat, false, {}},  // each effect's own starting step
        {"fxnivel", Forma::unidade, false, 0.5},
        {"fxon", Forma::ligado, false, false},
        {"fxcanal", Forma::escolha, false, string("MASTER")},
        {"fxfreq", Forma::bandas, false, Bandas{}},
        {"autotap", Forma::escolha, false, string("AUTO")},
        {"tap", Forma::bpm, false, 0.0},
    };
    return t;
}

const Especie* especieDe(std::string_view id) {
    for (const Especie& e : ESPECIES())
        if (e.id == id) return &e;
    return nullptr;
}

std::vector<std::string> escolhasDe(std::string_view id, int canal) {
    std::vector<std::string> r;
    if (id == "input") {
        for (auto s : djm::ENTRADAS(canal))
            r.emplace_back(s);
    } else if (id == "assign") {
        r = {"A", "THRU", "B"};
    } else if (id == "split") {
        r = {"MONO SPLIT", "STEREO"};
    } else if (id == "micon") {
        r = {"OFF", "ON", "TALK OVER"};
    } else if (id == "autotap") {
        r = {"AUTO", "TAP"};
    } else if (id == "fxcanal") {
        for (auto s : djm::FX_CANAIS)
            r.emplace_back(s);
    } else if (id == "beatfx") {
        for (const EfeitoBeat& e : EFEITOS_BEAT())
            r.emplace_back(e.id);
    }
    return r;
}

ValoresDJM900::ValoresDJM900(const std::array<std::string, 4>& ligacao) {
    for (const Especie& e : ESPECIES()) {
        if (e.forma == Forma::fxbeat) continue;
        if (e.porCanal) {
            porCanal_[e.id].fill(e.padrao);
        } else {
            globais_[e.id] = e.padrao;
        }
    }
    for (size_t c = 0; c < 4; ++c)
        porCanal_["input"][c] = ligacao[c];
}

Valor ValoresDJM900::valor(std::string_view id, int canal) const {
    if (auto it = porCanal_.find(id); it != porCanal_.end()) {
        const int c = (canal >= 1 && canal <= 4) ? canal : 1;
        return it->second[static_cast<size_t>(c - 1)];
    }
    if (auto it = globais_.find(id); it != globais_.end()) return it->second;
    return {};
}

double ValoresDJM900::numero(std::string_view id, int canal) const {
    const Valor v = valor(id, canal);
    const double* d = comoNumero(v);
    return d ? *d : 0;
}

std::string ValoresDJM900::texto(std::string_view id, int canal) const {
    const Valor v = valor(id, canal);
    const std::string* s = comoTexto(v);
    return s ? *s : std::string();
}

Bandas ValoresDJM900::bandas() const {
    const Valor v = valor("fxfreq");
    const Bandas* b = std::get_if<Bandas>(&v);
    return b ? *b : Bandas{};
}

std::optional<Valor> ValoresDJM900::normalizar(std::string_view id, const Valor& v, int canal) const {
    const Especie* esp = especieDe(id);
    if (!esp) return std::nullopt;
    const double* d = comoNumero(v);
    const std::string* s = comoTexto(v);
    switch (esp->forma) {
        case Forma::unidade:
            if (!d || !std::isfinite(*d)) return std::nullopt;
            return limitar(*d, 0, 1);
        case Forma::curva:
            if (!d || (*d != 0 && *d != 1 && *d != 2)) return std::nullopt;
            return *d;
        case Forma::ligado:
            if (const bool* b = std::get_if<bool>(&v)) return *b;
            if (d) return *d != 0;
            return std::nullopt;
        case Forma::bpm:
            if (!d || !std::isfinite(*d) || *d < 0) return std::nullopt;
            return *d;
        case Forma::bandas:
            if (!std::holds_alternative<Bandas>(v)) return std::nullopt;
            return v;
        case Forma::corfx:
            if (std::holds_alternative<std::monostate>(v) || (s && s->empty())) return Valor{};
            if (!s) return std::nullopt;
            for (const auto& e : djm::EFEITOS_COR)
                if (e.id == *s) return v;
            return std::nullopt;
        case Forma::escolha: {
            if (!s) return std::nullopt;
            const std::string t = id == "input" ? platform::maiusculas(*s) : *s;
            // Without a channel, INPUT SELECT must fit every channel it is set on.
            for (int c = (canal ? canal : 1); c <= (canal ? canal : 4); ++c) {
                const auto opcoes = escolhasDe(id, c);
                if (std::find(opcoes.begin(), opcoes.end(), t) == opcoes.end()) return std::nullopt;
            }
            return t;
        }
        case Forma::fxbeat:
            return std::nullopt;  // the step belongs to the effect
    }
    return std::nullopt;
}

void ValoresDJM900::guardar(std::string_view id, const Valor& v, int canal) {
    if (auto it = porCanal_.find(id); it != porCanal_.end()) {
        if (canal >= 1 && canal <= 4) {
            it->second[static_cast<size_t>(canal - 1)] = v;
        } else {
            it->second.fill(v);
        }
        return;
    }
    if (auto it = globais_.find(id); it != globais_.end()) it->second = v;
}

}  // namespace zunda::devices
