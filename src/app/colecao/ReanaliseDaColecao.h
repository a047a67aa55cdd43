#pragma once
// Re-analysis from the window: tracks of the collection analysed again with
// today's detectors (on the collection's workers, as any analysis), keeping
// the DJ's own cues where they are in milliseconds, and a progress line that
// ends telling how many grids the new analysis moved.
//
// Thread rules: UI thread only, every member. Events: "mudou" (progress; read
// progresso()).

#include <memory>
#include <string>
#include <vector>

#include "library/Biblioteca.h"
#include "platform/FonteDeEventos.h"

namespace zunda::app {

class ReanaliseDaColecao : public platform::FonteDeEventos {
public:
    // The collection outlives the re-analysis.
    explicit ReanaliseDaColecao(library::Biblioteca& biblioteca);
    ~ReanaliseDaColecao();
    ReanaliseDaColecao(const ReanaliseDaColecao&) = delete;
    ReanaliseDaColecao& operator=(const ReanaliseDaColecao&) = delete;

    // Queues these tracks (those still in the collection and not already
    // waiting for this re-analysis).
    void reanalisar(const std::vector<std::shared_ptr<library::Faixa>>& faixas);

    bool reanalisando() const { return feitas_ < static_cast<int>(antigas_.size()); }
    // "Reanalisando 3 de 40 músicas...", then "40 músicas reanalisadas: 12
    // grades mudaram (os cues ficaram onde estavam)." until the next run; empty before any.
    std::string progresso() const;
    int feitas() const { return feitas_; }
    int total() const { return static_cast<int>(antigas_.size()); }
    int gradesMudaram() const { return mudaram_; }

private:
    struct Antiga {
        std::shared_ptr<library::Faixa> faixa;
        double bpm, primeiroMs, compassoMs;
        bool feita = false;
    };
    void analisada();

    library::Biblioteca& biblioteca_;
    std::vector<Antiga> antigas_;
    int feitas_ = 0, mudaram_ = 0;
    platform::FonteDeEventos::Token token_;
};

}  // namespace zunda::app
