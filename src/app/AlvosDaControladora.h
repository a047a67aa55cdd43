#pragma once
// The mixer panel and a player panel as the controller actions see them: the
// mixer is set by code (applied and painted, not announced), the player's tempo
// slider owns the range and its step.
//
// Thread rules: UI thread only, like the panels.

#include <optional>
#include <string>
#include <type_traits>

#include "controller/Alvos.h"
#include "devices/DJM900.h"
#include "devices/NXS2.h"

namespace zunda::app {

class MixerDaControladora final : public controller::MixerControlavel {
public:
    explicit MixerDaControladora(devices::DJM900& djm) : djm_(djm) {}

    void definir(const std::string& controle, const controller::ValorDeControle& valor,
                 std::optional<int> canal) override {
        const devices::Valor v = std::visit([](const auto& x) -> devices::Valor { return x; }, valor);
        djm_.definir(controle, v, canal.value_or(0));
    }

    controller::ValorDeControle valor(const std::string& controle, std::optional<int> canal) const override {
        return std::visit(
            [](const auto& x) -> controller::ValorDeControle {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_constructible_v<controller::ValorDeControle, T> &&
                              !std::is_same_v<T, devices::Bandas> && !std::is_same_v<T, devices::Cabo>) {
                    return x;
                } else {
                    return std::monostate{};  // band flags and cables: nothing a controller action reads
                }
            },
            djm_.valor(controle, canal.value_or(1)));
    }

private:
    devices::DJM900& djm_;
};

class CdjDaControladora final : public controller::PainelCdjControlavel {
public:
    explicit CdjDaControladora(devices::NXS2& cdj) : cdj_(cdj) {}
    double tempoMaximo() const override { return cdj_.range().max; }
    double passoTempo() const override { return cdj_.range().passo; }
    void setTempo(double pct) override { cdj_.setTempo(pct); }
    void mostrarTempo(double pct) override {
        cdj_.tempoPct = pct;
        cdj_.mostrarTempo();
    }

private:
    devices::NXS2& cdj_;
};

}  // namespace zunda::app
