#pragma once
// The grid tools the DJ reaches from each player's strip and from the list:
// tap tempo, ×2, ÷2, bar 1 a beat earlier or later, the grid nudged by a few
// milliseconds, and the lock. Each edit goes into the record (stored at once,
// kept by a new analysis), onto any deck holding it (the playhead stays), and
// from the record onto the next drive export.
//
// Every action is a plain call a key or a controller can make as well as a
// button; each returns false, saying why in `aviso`, when it did nothing.
//
// Thread rules: UI thread only. Events: "aviso" (a new notice in `aviso`).

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/colecao/CarregadorDeFaixas.h"
#include "library/Biblioteca.h"
#include "library/EdicaoDaGrade.h"
#include "platform/FonteDeEventos.h"

namespace zunda::app {

class FerramentasDaGrade : public platform::FonteDeEventos {
public:
    static constexpr double kAjusteMs = 5;  // one nudge

    // `agoraMs` is a steady clock for tap tempo (the program's by default);
    // the collection and the loader outlive the tools.
    FerramentasDaGrade(Cabine& cabine, library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador,
                       std::function<double()> agoraMs = {});

    // On the record of the track on deck `n` (1 or 2). Taps follow the music
    // as it plays: the record gets the tapped tempo at the deck's tempo fader
    // taken back to the track's own speed.
    bool tap(int n);
    bool dobrar(int n) { return editarDeck(n, library::dobrarTempo); }
    bool metade(int n) { return editarDeck(n, library::metadeDoTempo); }
    bool moverCompasso(int n, int batidas);
    bool ajustar(int n, double ms);
    bool alternarTrava(int n) { return alternarTravaDe(registro(n)); }
    bool alternarTravaDe(const std::shared_ptr<library::Faixa>& f);

    // Any edit (EdicaoDaGrade.h) on a record of the collection.
    bool editar(const std::shared_ptr<library::Faixa>& f, const std::function<bool(library::Faixa&)>& edicao);

    // Another steady clock for tap tempo (ms).
    void definirRelogio(std::function<double()> agoraMs) { agoraMs_ = std::move(agoraMs); }

    // Taps on deck `n` since the last pause (for the button's count).
    std::size_t toques(int n) const;

    std::string aviso;

private:
    bool editarDeck(int n, const std::function<bool(library::Faixa&)>& edicao);
    std::shared_ptr<library::Faixa> registro(int n);
    void avisar(std::string texto);

    Cabine& cabine_;
    library::Biblioteca& biblioteca_;
    CarregadorDeFaixas& carregador_;
    std::function<double()> agoraMs_;
    std::array<library::TempoPorTap, 2> taps_;
};

}  // namespace zunda::app
