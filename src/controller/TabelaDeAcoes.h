#pragma once
// The controller vocabulary bound to the application: each action name turns
// a decoded value (1/0 for buttons, 0…1 for absolute controls, a signed step
// count for relative ones) into an operation on a deck, its CDJ panel, the
// mixer or the collection. Also the platter state per deck: a touched platter
// scratches, an untouched one bends, and a release timer ends either once the
// messages stop.
//
// Thread rules: UI thread only; the release timers run on the UI clock.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "controller/Alvos.h"
#include "controller/Controladora.h"
#include "platform/Clock.h"

namespace zunda::controller {

class TabelaDeAcoes {
public:
    // Deck N with its CDJ panel; its "other" deck is the one of the other side.
    struct Lado {
        DeckControlavel& deck;
        PainelCdjControlavel& cdj;
    };
    struct EstadoJog {
        bool toque = false;                             // the platter top is held
        std::optional<double> ultJog;                   // ms of the last platter-top message
        std::optional<platform::Clock::TimerId> solta;  // pending end of a scratch or bend
    };

    // Beat-loop pads 1 to 8, in beats.
    static constexpr std::array<double, 8> kTamanhosDeLoop = {0.25, 0.5, 1, 2, 4, 8, 16, 32};

    // Everything given must outlive the table.
    TabelaDeAcoes(Lado deck1, Lado deck2, MixerControlavel& mixer, ColecaoControlavel& colecao, platform::Clock& clock);
    ~TabelaDeAcoes();
    TabelaDeAcoes(const TabelaDeAcoes&) = delete;
    TabelaDeAcoes& operator=(const TabelaDeAcoes&) = delete;

    // The action map for Controladora; its functions refer to this table.
    Acoes acoes() const;
    // Calls one action by name; false when the name has no function.
    bool executar(const std::string& acao, double valor) const;

    const EstadoJog& jog(int deck) const { return jog_[deck - 1]; }

private:
    using Funcao = std::function<void(double)>;
    void registrarDeck(int n);
    void registrarGlobais();
    void prato(int n, double valor);
    void borda(int n, double valor);
    void armarSolta(int n, double ms, std::function<void()> aoSoltar);
    void cancelarSolta(int n);

    std::array<Lado, 2> lados_;
    MixerControlavel& mixer_;
    ColecaoControlavel& colecao_;
    platform::Clock& clock_;
    std::array<EstadoJog, 2> jog_;
    std::unordered_map<std::string, Funcao> funcoes_;
};

}  // namespace zunda::controller
