#pragma once
// The files named on the command line (--deck1, --deck2), loaded onto the
// decks at start through the deck's own loading path: decoded and analysed off
// the UI thread, then the screen's peaks. A file that fails is reported in its
// Portuguese words and leaves the deck empty; the program goes on.
//
// A load has finished once its track is ready to be shown (decoded, analysed,
// peaks read) or once it failed; --tocar presses PLAY as soon as the track is
// on its deck, and the picture of --captura waits for every load to finish.
//
// A file of the collection loads as its record (grid, cues, waveforms) when a
// collection route is given.
//
// Thread rules: UI thread only.

#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "analysis/Analyzer.h"
#include "app/cabine/Cabine.h"
#include "app/cabine/PicosDaTela.h"

namespace zunda::app {

class CargaDeLinha {
public:
    using Relatar = std::function<void(const std::string& texto)>;
    // Loads a file of the collection onto deck `numero` and returns true, or
    // returns false for a file it does not hold; `feito` gets "" or the failure.
    using RotaDaColecao = std::function<bool(int numero, const std::filesystem::path& arquivo,
                                             std::function<void(const std::string& erro)> feito)>;

    // `relatar` receives each failure's text (the program prints it on stderr).
    CargaDeLinha(Cabine& cabine, analysis::TrackAnalyzer& analisador, platform::Dispatcher& despachante,
                 Relatar relatar);
    CargaDeLinha(const CargaDeLinha&) = delete;
    CargaDeLinha& operator=(const CargaDeLinha&) = delete;

    // Loads `arquivo` onto deck `numero` (1 or 2); the player's title becomes
    // the track's name. With `tocar`, PLAY once the track is on the deck.
    void carregar(int numero, const std::filesystem::path& arquivo, bool tocar);
    void usarColecao(RotaDaColecao rota) { rota_ = std::move(rota); }
    // `feito` runs once every load asked for has finished or failed; at once
    // when none is pending.
    void quandoTerminar(std::function<void()> feito);
    int pendentes() const { return pendentes_; }

private:
    // Passes the analysis on and says when the deck has taken its result.
    class Avisador final : public analysis::TrackAnalyzer {
    public:
        Avisador(analysis::TrackAnalyzer& real, std::function<void()> depois)
            : real_(real), depois_(std::move(depois)) {}
        int analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) override;

    private:
        analysis::TrackAnalyzer& real_;
        std::function<void()> depois_;
    };

    void terminar();

    Cabine& cabine_;
    analysis::TrackAnalyzer& analisador_;
    Relatar relatar_;
    RotaDaColecao rota_;
    PicosDaTela picos_;
    std::list<Avisador> avisadores_;  // the decks' loads hold them by reference
    std::vector<std::function<void()>> aoTerminar_;
    int pendentes_ = 0;
};

}  // namespace zunda::app
