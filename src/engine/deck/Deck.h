#pragma once
// Deck: the CDJ logic above one transport processor. CUE with CDJ behaviour,
// eight hot cues, beat loops, loop in/out with edge adjustment, beat jump,
// tempo, keylock, quantize, VINYL/CDJ jog mode, slip, and beat sync with a
// phase-holding watchdog.
//
// It lives on the UI thread and talks to its processor only by numbered
// commands (`seq`); it mirrors the processor from its position reports and
// extrapolates the playhead between them (`livePos`), so waveforms scroll
// smoothly and sync does not miss the phase. A report produced before the
// latest command is stale: only its `ended` flag counts, otherwise a late
// "stopped" would undo a PLAY just given.
//
// Events (listeners read its state through the readers below): "load", "analyzed", "transport",
// "cue", "loop", "tempo", "ended".
//
// Thread rules: UI thread only, except `out`, which the audio thread renders.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/Analyzer.h"
#include "engine/AudioContext.h"
#include "engine/deck/DecodificadorDoDeck.h"
#include "engine/deck/FaixaDoDeck.h"
#include "engine/deck/ProcessadorDoDeck.h"
#include "engine/deck/SaidaDoDeck.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::engine {

struct LoopDoDeck {
    bool active = false;
    double start = 0;  // frames; start and end are remembered after exit for RELOOP
    double end = 0;
    double beats = 4;
};

// The loop edge the platter moves while a loop plays.
enum class AjusteDeLoop { Nenhum, In, Out };

class Deck : public platform::FonteDeEventos {
public:
    static constexpr int kHotCues = 8;
    static constexpr double kCuePreviewFrames = 64;  // CUE closer than this previews
    static constexpr double kSyncWatchdogMs = 300;
    // The reports are read this often while the deck plays or a command is
    // answered; a still deck is read at kReportPollParadoMs, so paused decks
    // do not wake the UI thread a hundred times a second.
    static constexpr double kReportPollMs = 10;
    static constexpr double kReportPollParadoMs = 100;

    // `decodificador` decodes the deck's loads on its worker; it outlives the deck.
    Deck(AudioContext& ctx, std::string letter, platform::Clock& clock, platform::Dispatcher& dispatcher,
         const platform::Decodificador& decodificador);
    ~Deck();
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    // ---- Its parts, which the mixer and the tests connect to.
    const std::string letter;  // "A" or "B"
    AudioContext& ctx;

private:
    ProcessadorDoDeck node_;  // the transport processor; before `out`, which renders it

public:
    SaidaDoDeck out;  // gain 1 after the processor: the deck's output for the mixer

    // ---- What it is doing, for panels (read every frame) and the other layers.
    const std::shared_ptr<FaixaDoDeck>& track() const { return track_; }  // null while no track is loaded
    double pos() const { return pos_; }                                   // last known playhead (frames)
    std::optional<double> posAt() const { return posAt_; }                // audio-clock time (s) at which `pos` held
    bool playing() const { return playing_; }
    double curRate() const { return curRate_; }  // platter speed from the last report
    double slipPos() const { return slipPos_; }  // ghost playhead from the last report; -1: no slip excursion
    double cuePoint() const { return cuePoint_; }
    bool cueHeld() const { return cueHeld_; }                                                // CUE held in preview
    const std::array<std::optional<double>, kHotCues>& hotCues() const { return hotCues_; }  // slot k: hot cue k + 1
    double tempo() const { return tempo_; }                                                  // pitch fader, percent
    double range() const { return range_; }    // ± percent; only sync reads it
    bool keylock() const { return keylock_; }  // master tempo
    KeylockQualidade keylockQualidade() const { return keylockQualidade_; }
    bool quantize() const { return quantize_; }
    bool vinyl() const { return vinyl_; }  // VINYL jog mode (false: CDJ mode)
    bool slip() const { return slip_; }
    bool synced() const { return synced_; }
    bool isMaster() const { return isMaster_; }  // lit and toggled by panels; the Deck does not read it
    const LoopDoDeck& loop() const { return loop_; }
    AjusteDeLoop adjust() const { return adjust_; }
    double autoBeats() const { return autoBeats_; }  // auto-loop size, cycled by cicloAutoLoop
    std::int64_t seq() const { return seq_; }        // number of the last command sent; 0 = none
    // The transport processor (rendered through `out`), for tests and benchmarks.
    ProcessadorDoDeck& processador() { return node_; }

    // ---- Settings the panels and the controller change.
    void setQuantize(bool on) { quantize_ = on; }
    void setRange(double pct) { range_ = pct; }
    void setMaster(bool on) { isMaster_ = on; }
    // Takes a track already decoded and handed to the processor (carregarAudio)
    // as the deck's own: paused at frame 0 with no platter speed, the CUE point
    // at `cue`, the hot cues given, sync off. The collection's loader calls it
    // for a record's cues; a jump to the cue and the tempo come after.
    void adotarFaixa(std::shared_ptr<FaixaDoDeck> t, double cue,
                     const std::array<std::optional<double>, kHotCues>& cues);
    // The same with the CUE point at the start and no hot cues.
    void adotarFaixa(std::shared_ptr<FaixaDoDeck> t) { adotarFaixa(std::move(t), 0, {}); }
    // Puts hot cue `slot` (0-based) at `p` frames, or clears it, without
    // quantize and without the "cue" event: a cue restored, not set by the DJ.
    void definirHotCue(int slot, std::optional<double> p);

    // ---- Derived values.
    double livePos() const;  // estimated playhead now; 0 without a track
    double bpm() const;      // the track's tempo at the fader; 0 without one
    double beatLen() const;  // frames per beat at the track's own speed; 0 without a tempo
    double beatIndex() const { return beatIndex(livePos()); }
    double beatIndex(double p) const;
    double beatPos(double idx) const;
    double nearestBeat() const { return nearestBeat(livePos()); }
    double nearestBeat(double p) const;
    double q(double p) const;  // nearestBeat when quantize is on and the grid is analysed, else p

    // ---- Operations.
    // Decodes the file off the UI thread, then loads it and starts its analysis.
    // `done` gets "" on success or a short Portuguese text naming the file and the
    // cause; on failure nothing on the deck changes.
    void load(const std::filesystem::path& file, analysis::TrackAnalyzer& analyzer,
              std::function<void(const std::string& erro)> done = {});
    // Loads a file whose grid is known already (a collection record) so that
    // it plays at once: the deck takes the first seconds the decoder hands
    // over and the rest of the file follows behind the playhead. `t` brings
    // the record's fields (name, artist, bpm, firstBeat, analyzed, faixa);
    // its length, rate and audio are set here. `tocavel` gets "" once the deck
    // holds the track, or the error (nothing on the deck changed); `completa`
    // runs once the whole file is on the deck, with "" or the error that cut
    // its end (not when another load came meanwhile).
    void carregarConhecida(const std::filesystem::path& file, std::shared_ptr<FaixaDoDeck> t,
                           std::function<void(const std::string& erro)> tocavel,
                           std::function<void(const std::string& erro)> completa = {});
    // Hands decoded audio to the processor (a load command, not numbered);
    // `parcial`: more of the same file follows through estenderAudio.
    void carregarAudio(PonteiroDoAudio audio, bool parcial = false);
    // More of the partial track on the processor, the playhead untouched.
    void estenderAudio(PonteiroDoAudio audio, bool parcial = false);
    // Numbers the command and posts it to the processor.
    void send(ComandoDoDeck message);

    void play();
    void pause();
    void togglePlay();
    void jump(double p, std::optional<bool> play = std::nullopt);
    void cueDown();
    void cueUp();
    void setCueHere();
    void hotCue(int i, bool shift = false);
    // Puts a deleted hot cue back into an empty slot (an undo); "cue" follows.
    void devolverHotCue(int i, double p);
    void beatLoop(double beats);
    void setLoop(double start, double end, std::optional<double> beats = std::nullopt);
    void exitLoop();
    void reloop();
    void loopScale(double f);
    void loopIn();
    void loopOut();
    void loopInOuAjuste();
    void loopOutOuAjuste();
    void setAdjust(AjusteDeLoop which);
    bool ajustaLoop(double delta);
    void cicloAutoLoop();
    void beatJump(double beats);
    void setTempo(double pct);
    void applyTempo();
    void setKeylock(bool on);
    // The keylock's time stretching (a setting of the program, not of the player).
    void setKeylockQualidade(KeylockQualidade q);
    void setVinyl(bool on);
    void setSlip(bool on);
    void bend(double rate);
    void jogTouch(bool on, double rate = 0);
    void jogMove(double rate);
    void syncTo(Deck& other);
    void alinharFase(Deck& other, double toleranciaMs = 0);

    // Takes the processor's reports (the Deck also polls every 10 ms on its clock).
    void receberRelatorios();

private:
    // The fast pace while the deck plays or a command waits for its report.
    void ajustarSondagem();
    void tratarRelatorio(const RelatoDoDeck& r);
    void aoDecodificar(const std::filesystem::path& file, DecodificadorDoDeck::Result result,
                       analysis::TrackAnalyzer& analyzer, const std::function<void(const std::string&)>& done);
    void tomar(std::shared_ptr<FaixaDoDeck> t, PonteiroDoAudio audio, bool parcial);
    void enviarVelocidade();
    void enviarLoop();  // the loop as it stands
    void pararVigia();

    std::shared_ptr<FaixaDoDeck> track_;
    double pos_ = 0;
    std::optional<double> posAt_;
    bool playing_ = false;
    double curRate_ = 0;
    double slipPos_ = -1;
    double cuePoint_ = 0;
    bool cueHeld_ = false;
    std::array<std::optional<double>, kHotCues> hotCues_;
    double tempo_ = 0;
    double range_ = 8;
    bool keylock_ = false;
    KeylockQualidade keylockQualidade_ = KeylockQualidade::Alta;
    bool quantize_ = true;
    bool vinyl_ = true;
    bool slip_ = false;
    bool synced_ = false;
    bool isMaster_ = false;
    LoopDoDeck loop_;
    AjusteDeLoop adjust_ = AjusteDeLoop::Nenhum;
    double autoBeats_ = 4;
    std::int64_t seq_ = 0;
    platform::Clock& clock_;
    platform::Dispatcher& dispatcher_;
    DecodificadorDoDeck decoder_;
    platform::Clock::TimerId poll_ = 0;
    bool pollRapido_ = true;
    std::int64_t seqRespondido_ = 0;  // the last command a report has answered
    platform::Clock::TimerId watchdog_ = 0;
    platform::Vivo vivo_;  // analysis results arriving after destruction find it false
};

}  // namespace zunda::engine
