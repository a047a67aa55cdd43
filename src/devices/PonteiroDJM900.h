#pragma once
// The mixer's pointer laws, in millimetres of the top panel: knobs by vertical
// drag (160 px for the whole travel, 600 with Shift, a second press within
// 320 ms centres), selectors by 14-pixel steps or a press that moves them on,
// absolute faders and crossfader, slide switches by the nearest position,
// buttons at pointer-down. Each pointer holds its control until release or
// cancel, so several fingers can work at once. Closed controls, and every
// control of a locked mixer, take nothing.
//
// Thread rules: UI thread only.

#include <map>
#include <string_view>

#include "devices/Geometria.h"
#include "devices/TabelasDJM900.h"
#include "platform/Clock.h"

namespace zunda::devices {

class DJM900;
class BeatFxDJM900;

inline constexpr double kPxKnobMixer = 160;
inline constexpr double kPxKnobMixerShift = 600;
inline constexpr double kDuploToqueMs = 320;
inline constexpr double kPxPorPassoSeletor = 14;

class PonteiroDJM900 {
public:
    PonteiroDJM900(DJM900& mixer, BeatFxDJM900& beatFx, platform::Clock& clock)
        : mixer_(mixer), beatFx_(beatFx), clock_(clock) {}

    void pointerDown(const Ponteiro& p);
    void pointerMove(const Ponteiro& p);
    void pointerUp(const Ponteiro& p);
    void pointerCancel(int id);

    // Whether a pointer holds this entry, or any entry of an id.
    bool segurado(const djm::Entrada& e) const;
    bool seguraId(std::string_view id) const;

    // The registry entry whose touch area holds a point, or null.
    static const djm::Entrada* entradaEm(Ponto p);
    // entradaEm, or else the nearest button or switch whose 24 px target
    // (kMeioAlvoMinimoPx each side of its centre, on screen) holds the pointer.
    static const djm::Entrada* entradaPerto(const Ponteiro& p);

private:
    struct Gesto {
        const djm::Entrada* entrada = nullptr;
        double yInicial = 0;
        double valorInicial = 0;
        int posicaoInicial = 0;
        bool passou = false;  // a selector moved at least one step
    };

    void apertarBotao(const djm::Entrada& e);
    void tocarChave(const djm::Entrada& e, double x);
    void moverFader(const djm::Entrada& e, Ponto p);
    double numero(const djm::Entrada& e) const;

    DJM900& mixer_;
    BeatFxDJM900& beatFx_;
    platform::Clock& clock_;
    std::map<const djm::Entrada*, double> ultimoToqueMs_;
    std::map<int, Gesto> gestos_;  // by pointer id
};

}  // namespace zunda::devices
