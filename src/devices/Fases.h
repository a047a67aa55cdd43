#pragma once
// The teaching phase model both devices share. Every control id belongs to the
// course phase in which it is taught; controls of later phases stay on the
// panel, dark and dead, so the student always sees the whole device.
//
// `Fases` answers open / new / closed per id for the current phase, and
// `Aparencia` turns that state into numbers the painters apply (brightness,
// saturation, opacity, the pulse of a new control, the glow while held).
//
// Thread rules: UI thread only.

#include <map>
#include <string>
#include <string_view>

namespace zunda::devices {

using TabelaDeFases = std::map<std::string, int, std::less<>>;

// An id missing from the table is taught last.
inline constexpr int kFaseSemEntrada = 99;

enum class EstadoDoControle { aberto, novo, fechado };

class Fases {
public:
    Fases(const TabelaDeFases& tabela, int fase) : tabela_(&tabela), fase_(fase) {}

    int fase() const { return fase_; }
    void definir(int fase) { fase_ = fase; }

    int faseDe(std::string_view id) const;
    bool aberto(std::string_view id) const { return faseDe(id) <= fase_; }
    // An id without an entry is never new, even at phase 99.
    bool novo(std::string_view id) const;
    bool fechado(std::string_view id) const { return !aberto(id); }
    EstadoDoControle estado(std::string_view id) const;

private:
    const TabelaDeFases* tabela_;
    int fase_;
};

enum class Dispositivo { player, mixer };

// What a control is, for the looks: most follow the common rule; a few have
// their own dim look when closed.
enum class Elemento {
    controle,
    serigrafia,  // printed texts and marks: dimmed, never pulse
    telaPlayer,  // the player's main screen: darker when closed, never pulses
    jogPlayer,
    medidor,     // mixer level meters
    telaFx,      // mixer BEAT FX screen: hidden when closed, background at half
    lampadaMic,  // mixer MIC lamp
};

struct Aparencia {
    double brilho = 1;     // CSS-like brightness factor
    double saturacao = 1;  // 0 = grey
    double opacidade = 1;
    double fundoOpacidade = 1;  // the BEAT FX screen's background when hidden
    double brilhoGlow = 0;      // white glow radius in panel units (pulse)
    bool rotuloVisivel = true;
    bool visivel = true;
    bool vivo = true;  // takes pointer input
};

// Pulse of a new control: three white pulses of 2.4 s, peaking mid-pulse.
inline constexpr int kPulsosNovo = 3;
inline constexpr double kMsPorPulso = 2400;

// 0..1 intensity of the new-control pulse `ms` after the phase began; 0 once
// the three pulses are over. Eases in and out (a raised cosine per pulse).
double intensidadeDoPulso(double ms);

// The look of a control in a state, `msDesdeFase` after the phase was set,
// brighter while the pointer holds it down.
Aparencia aparencia(Dispositivo d, Elemento e, EstadoDoControle estado, double msDesdeFase, bool pressionado = false);

// Lit state of the player's lamps: an LED dot or a light ring / outline.
struct LookDeLampada {
    double opacidade;
    double glow;  // glow radius in grid units, in the lamp's own colour
};
inline constexpr double kRaioLed = 3.5;
inline constexpr double kTransicaoLampadaPlayerMs = 100;
inline constexpr double kTransicaoLenteMixerMs = 80;
LookDeLampada lookDoLed(bool aceso);
LookDeLampada lookDoAnel(bool aceso);
// Between dark (0) and lit (1), while a lamp moves from one to the other.
LookDeLampada lookDoLedEm(double nivel);
LookDeLampada lookDoAnelEm(double nivel);
// A lamp's level `dtMs` later: it moves linearly towards lit or dark and takes
// `transicaoMs` for the whole way.
double aproximarLampada(double nivel, bool aceso, double dtMs, double transicaoMs);

// Mixer lens colours; lit lenses take the button's own light colour.
inline constexpr std::string_view kLenteEscura = "#26282c";
inline constexpr std::string_view kLenteEscuraRedonda = "#2b2d31";
inline constexpr std::string_view kRotuloAceso = "#101114";
inline constexpr std::string_view kLenteSemEnergia = "#1d1f22";
inline constexpr double kGlowLenteMm = 1.6;

}  // namespace zunda::devices
