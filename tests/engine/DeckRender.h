#pragma once
// Offline rendering of a transport processor for the deck tests: quanta of 128
// frames with the audio-clock time of each block, output and reports collected.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Medidas.h"
#include "engine/deck/ProcessadorDoDeck.h"

namespace zunda::testing {

using engine::AudioDaFaixa;
using engine::ComandoDoDeck;
using engine::PedidoDePlay;
using engine::PonteiroDoAudio;
using engine::ProcessadorDoDeck;
using engine::RelatoDoDeck;

inline PonteiroDoAudio faixa(std::vector<float> mono) {
    auto t = std::make_shared<AudioDaFaixa>();
    t->channels.push_back(std::move(mono));
    return t;
}

inline PonteiroDoAudio faixa(std::vector<float> l, std::vector<float> r) {
    auto t = std::make_shared<AudioDaFaixa>();
    t->channels.push_back(std::move(l));
    t->channels.push_back(std::move(r));
    return t;
}

// x[i] = f(i) for i < n.
template <typename F>
std::vector<float> amostras(std::int64_t n, F f) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(f(i));
    return x;
}

struct Render {
    std::vector<float> l, r;
    std::vector<RelatoDoDeck> reports;  // position reports only
};

class Toca {
public:
    explicit Toca(ProcessadorDoDeck& p, double sr = 44100) : p_(p), sr_(sr) {}

    // Renders `quanta` blocks of 128 frames.
    Render quanta(int quanta) {
        Render out;
        float l[engine::kQuantumFrames], r[engine::kQuantumFrames];
        for (int q = 0; q < quanta; ++q) {
            p_.process(l, r, engine::kQuantumFrames, static_cast<double>(rendered_) / sr_);
            rendered_ += engine::kQuantumFrames;
            out.l.insert(out.l.end(), l, l + engine::kQuantumFrames);
            out.r.insert(out.r.end(), r, r + engine::kQuantumFrames);
            while (auto rep = p_.takeReport()) {
                if (rep->type == RelatoDoDeck::Type::Pos) out.reports.push_back(*rep);
            }
        }
        return out;
    }
    Render frames(std::int64_t n) { return quanta(static_cast<int>((n + 127) / 128)); }

    void send(ComandoDoDeck c) {
        c.seq = ++seq_;
        p_.post(std::move(c));
    }
    std::int64_t rendered() const { return rendered_; }

private:
    ProcessadorDoDeck& p_;
    double sr_;
    std::int64_t rendered_ = 0;
    std::int64_t seq_ = 0;
};

inline ComandoDoDeck cmd(ComandoDoDeck::Type t) {
    ComandoDoDeck c;
    c.type = t;
    return c;
}
inline ComandoDoDeck jump(double pos, PedidoDePlay play = PedidoDePlay::Manter) {
    auto c = cmd(ComandoDoDeck::Type::Jump);
    c.pos = pos;
    c.play = play;
    return c;
}
inline ComandoDoDeck jog(bool touch, double rate) {
    auto c = cmd(ComandoDoDeck::Type::Jog);
    c.touch = touch;
    c.rate = rate;
    return c;
}
inline ComandoDoDeck loop(bool active, double start = 0, double end = 0) {
    auto c = cmd(ComandoDoDeck::Type::Loop);
    c.active = active;
    c.start = start;
    c.end = end;
    return c;
}
inline ComandoDoDeck rate(double r) {
    auto c = cmd(ComandoDoDeck::Type::Rate);
    c.rate = r;
    return c;
}

// Frequency from rising zero crossings, interpolated between samples.
inline double frequencia(const std::vector<float>& x, std::size_t from, std::size_t to, double sr) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sr / (last - first) : 0;
}

}  // namespace zunda::testing
