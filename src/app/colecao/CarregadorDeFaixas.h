#pragma once
// Loads collection records onto the booth's decks and keeps what each deck
// took from its record, without any widget: the browser, the controller and
// the command line all go through it.
//
// Design notes
// - A load plays at once: the deck decodes as it plays (Deck::carregarConhecida) and
//   takes the record's grid, so nothing is analysed for it. With the first
//   decoded seconds the deck is set up in one go on the UI thread: pause,
//   load, loop off, a paused jump to the first beat, rate. Once the whole
//   file is there, the screen's beat-aligned peaks are read on a worker.
//   Loads on one deck finish in the order asked, so the last one asked stays.
// - A record without a tempo (bpm 0) gets a 120 BPM grid from its first beat,
//   marked not analysed: beat loops work on it, quantize and sync do not. When
//   its analysis finishes while it is on a deck, the deck takes the real grid.
// - The waveform strips read a snapshot taken here once per load, never the
//   store: waveforms still in the store are read on its thread, and the
//   snapshot takes them ("ondas") when they arrive.
// - A cue set or cleared on a deck goes back into its record (hot cues by
//   slot, a hot cue's name kept when it moved less than 60 ms, one memory cue
//   at the CUE point, cues marked as set by hand) and is stored.
// - A record whose file is gone, or does not decode, leaves the deck as it
//   was and says so in one line (`aviso`).
// - A deck that plays is on air: a load onto it is refused when asked unless
//   forced or the setting "Carregar em deck tocando"
//   allows it; the refusal is a notice and a "recusou" event naming the record.
//
// Thread rules: UI thread only, every member. Events: "carregou" (a load
// finished or failed; repaint), "cues" (a deck's cues went back into its
// record), "aviso" (a new notice in `aviso`), "ondas" (a deck's waveform
// snapshot changed), "recusou" (a load onto a playing deck was refused;
// `recusada()` names the record).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cabine/Cabine.h"
#include "engine/deck/DecodificadorDoDeck.h"
#include "library/Biblioteca.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::app {

// What the strip of one deck draws from: the record as it was loaded.
struct OndaDoDeck {
    std::shared_ptr<library::Faixa> faixa;           // null: no collection record on the deck
    std::shared_ptr<const library::OndasCdj> ondas;  // null while it has none ("analisando...")
    double bpm = 0;                                  // the record's tempo; 0: no grid
    double primeiroMs = 0;                           // the record's first beat
    double compassoMs = 0;                           // the record's bar 1
    std::string camelot;                             // empty without a key
    std::string titulo;                              // the label's title
};

class CarregadorDeFaixas : public platform::FonteDeEventos {
public:
    using Feito = std::function<void(const std::string& erro)>;

    // `decodificador` decodes at the booth's rate; the booth, the collection and
    // the decoder outlive the loader.
    CarregadorDeFaixas(Cabine& cabine, library::Biblioteca& biblioteca, platform::Dispatcher& ui,
                       const platform::Decodificador& decodificador);
    ~CarregadorDeFaixas();
    CarregadorDeFaixas(const CarregadorDeFaixas&) = delete;
    CarregadorDeFaixas& operator=(const CarregadorDeFaixas&) = delete;

    // The setting that lets a load replace a playing deck's track.
    static constexpr const char* kChaveEmDeckTocando = "rezodiz.carregar-em-deck-tocando";

    // Loads the record onto deck `n` (1 or 2); nothing without a record. It
    // finishes later; `feito` then gets "" or the notice's text. A playing
    // deck refuses it unless `forcar` or permitirEmDeckTocando(true).
    void carregar(int n, std::shared_ptr<library::Faixa> f, Feito feito = {}, bool forcar = false);
    // "Carregar em deck tocando": off (the default) keeps a playing deck's track.
    void permitirEmDeckTocando(bool sim) { emDeckTocando_ = sim; }
    bool permiteEmDeckTocando() const { return emDeckTocando_; }
    // The record of the last refused load, and its deck.
    const std::shared_ptr<library::Faixa>& recusada() const { return recusada_; }
    int deckRecusado() const { return deckRecusado_; }

    // Automatic gain: with `ligado`, a load sets its channel's TRIM so that the
    // record's loudness meets `referenciaLufs` (a record not measured yet
    // leaves the TRIM as it was).
    void definirGanhoAutomatico(bool ligado, double referenciaLufs) {
        ganhoAutomatico_ = ligado;
        referenciaLufs_ = referenciaLufs;
    }

    const Cabine& cabine() const { return cabine_; }
    // The deck that received the last load (1 or 2).
    int ultimoCarregado() const { return ultimo_; }
    // The record on deck `n` while the deck still holds the track loaded from
    // it; null otherwise.
    std::shared_ptr<library::Faixa> naMesa(int n) const;
    // The reference for the mix score: the record on the deck that plays, deck
    // 1 before deck 2; if neither plays, the one on the last deck loaded.
    std::shared_ptr<library::Faixa> faixaRef() const;
    // The strip's snapshot for deck `n` (an empty one when the deck holds no record).
    const OndaDoDeck& onda(int n) const;

    // The record's grid changed (an edit by hand): every deck holding it takes
    // the new grid at once, keeping its playhead, and its screen's peaks follow.
    void gradeMudou(const std::shared_ptr<library::Faixa>& f);

    // Loads asked for and not finished.
    int pendentes() const { return pendentes_; }
    // The last notice (a file gone or not decoded); the next load that works empties it.
    std::string aviso;

    // "{title} · {Camelot}", or the title alone without a key.
    static std::string tituloDoPlayer(const library::Faixa& f);
    // The key's Camelot code, or empty when the record has none worth showing.
    static std::string camelotDe(const library::Faixa& f);

private:
    struct Pedido;
    // The loader's worker job: a loaded track's peaks, or (with `falha`) whether
    // the file of a failed load is still at `caminho`.
    struct Picos {
        std::shared_ptr<Pedido> pedido;
        std::vector<float> picos;
        std::optional<std::string> falha;  // the decoder's message
        std::string caminho;
    };
    static std::string textoDeFaltando(const Pedido& p);
    void decodificacaoFalhou(Pedido& p, const std::string& erro, bool existe);
    void aplicar(Pedido& p);
    void adotar(Pedido& p);
    void falhar(Pedido& p, std::string texto);
    void lerPicos(Picos& trabalho);
    void escreverCues(int n);
    void adotarAnalise();
    void tirarFoto(int n, std::shared_ptr<library::Faixa> f);
    void avisar(std::string texto);
    // True (after refusing) when deck `n` plays and the load may not replace it.
    bool recusar(Pedido& p);

    Cabine& cabine_;
    library::Biblioteca& biblioteca_;
    platform::Dispatcher& ui_;
    int ultimo_ = 1;
    int pendentes_ = 0;
    std::array<OndaDoDeck, 2> ondas_;
    std::array<std::weak_ptr<engine::FaixaDoDeck>, 2> carregadas_;  // the track objects made here
    std::array<platform::FonteDeEventos::Token, 2> cues_{};
    platform::FonteDeEventos::Token analisada_ = 0;
    bool emDeckTocando_ = false;
    std::shared_ptr<library::Faixa> recusada_;
    int deckRecusado_ = 0;
    bool ganhoAutomatico_ = false;
    double referenciaLufs_ = 0;
    platform::Vivo vivo_;
    double taxa_;  // the decoder's: every load comes at it
    platform::FilaDeTrabalho<Picos> picos_{[this](Picos& t) { lerPicos(t); }};
};

}  // namespace zunda::app
