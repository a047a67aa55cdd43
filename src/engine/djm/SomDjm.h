#pragma once
// The sound of the four-channel DJM panel, built from the engine mixer's parts:
//
//   source → input gate (INPUT SELECT, cables, power) → channel TRIM and EQ
//     → COLOR FX unit (CorCanal) → colour filters (FILTER) ─┬→ level analyser (meter, pre-fader)
//                                        ├→ cue bus
//                                        └→ fader → crossfader ─┬→ bass analyser (2 × low-pass 150 Hz)
//                                                               ├→ dry → channel bus (TALK OVER) → programme bus
//                                                               └→ send → BEAT FX insert
//   programme bus ─┬→ dry ──┐
//                  └→ send → BEAT FX insert → power gate → MASTER LEVEL → staging ─┬→ master L/R analysers, bass
//                  analyser
//                                                                                  └→ limiter ─┬→ master output
//                                                                                              ├→ booth
//                                                                                              ├→ master cue → cue bus
//                                                                                              └→ headphone mix →
//                                                                                              phones
//
// SOUND COLOR FX: one effect for all four channels, played per channel by its
// COLOR knob and shaped by PARAMETER. FILTER is the engine channel's colour
// filter pair (neutral under any other effect); the other five live in each
// channel's CorCanal, whose room response and noise are made once here.
//
// The BEAT FX insert (BeatInsert, over the engine mixer's beat effect) takes
// the sources that CH SELECT sends it; their dry gains close while they pass
// through it.
//
// Thread rules: construction and every set*/medir/reader on the UI thread
// (controls schedule approaches on the audio clock); render() on the audio
// thread only.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Unidades.h"
#include "engine/djm/BeatInsert.h"
#include "engine/djm/CorCanal.h"
#include "engine/djm/LeisDjm.h"
#include "engine/mixer/Mixer.h"

namespace zunda::engine::djm {

class SomDjm : public FonteDeSom {
public:
    static constexpr int kCanais = 4;

    // `fontes[i]` feeds channel i + 1 (an empty one: no source); `ligacoes[i]`
    // is the channel's connection ("CD", "PHONO", "LINE", "DIGITAL").
    SomDjm(AudioContext& ctx, std::array<FonteDoCanal, kCanais> fontes, std::array<std::string, kCanais> ligacoes,
           bool comBooth = false, std::array<FonteDoCanal, 2> mics = {});
    ~SomDjm() override;

    // ---- what tests and meters may look at: a channel's strip (1 to 4;
    // nullptr outside), the BEAT FX insert, the COLOR FX noise.
    // One channel's strip of the graph.
    struct Faixa {
        Gain portao;  // input gate
        Channel* ch = nullptr;
        CorCanal cor;
        AnalyserNode nivel;
        Biquad grave1, grave2;
        AnalyserNode grave;
        Gain seco, envio;
        FonteDoCanal fonte;
        std::string ligacao;  // in lower case, as the jacks are keyed
        std::string seletor;  // INPUT SELECT, upper case
        std::string assign = "THRU";
        double fader = 1;
        double corV = 0.5;  // COLOR knob
        Faixa(AudioContext& c, const SomDjm& som);
    };
    const Faixa* faixaDoCanal(int canal) const { return faixa(canal); }
    const BeatInsert& beatFx() const { return beatFx_; }
    const std::shared_ptr<const AudioBuffer>& ruido() const { return ruido_; }

    // ---- controls (UI thread); channel numbers 1 to 4, others ignored ----
    void setTrim(int canal, double v);
    void setEq(int canal, const std::string& banda, double v);  // "hi", "mid", "low"
    void setCue(int canal, bool on);
    void setFader(int canal, double v);
    void setCurvaFader(int curva);
    void setCrossfader(double x);
    void setCurvaCross(int curva);
    void setAssign(int canal, const std::string& assign);  // "A", "B", "THRU"
    void setInputSelect(int canal, const std::string& sel);
    void setMaster(double v);
    void setBooth(double v);
    void setMasterCue(bool on);
    void setPhones(double v);
    // MIXING (0 only cue, 1 only master) and MONO SPLIT / STEREO.
    void setMonitor(double mixing, bool monoSplit);
    // MIC 1 and MIC 2 levels, HI and LOW (±12 dB), and "OFF", "ON" or "TALK OVER".
    void setMic(int qual, double v);
    void setMicEq(const std::string& banda, double v);  // "hi", "low"
    void setMicOn(const std::string& modo);
    // SOUND COLOR FX: a channel's COLOR knob; the effect ("space", "dubecho",
    // "sweep", "noise", "crush", "filter", or "" for none); PARAMETER; and the
    // BEAT FX BPM, which DUB ECHO follows (reapplied while it is selected).
    void setCor(int canal, double v);
    void setCorFx(const std::string& tipo);
    void setParametro(double p);
    void setBpmFx(double bpm);
    // A jack ("ac", "power", "master1", "ch1-cd"…) plugged or not.
    void setCabo(const std::string& jack, bool plugado);
    bool cabo(const std::string& jack) const;
    bool ligado() const { return cabo("ac") && cabo("power"); }
    bool soa(int canal) const;
    // BEAT FX (SomDjmFx.cpp): the sources CH SELECT sends through the insert,
    // and the insert's configuration.
    void setRotaFx(const RotaFx& rota);
    void configurarFx(const ConfiguracaoBeat& e);

    // ---- measurements (UI thread); `agora` in seconds on any steady clock ----
    // Measures once more than 15 ms have passed since the last measurement.
    void medir(double agora);
    double nivel(int canal, double agora);
    double nivelMaster(double agora);
    std::array<double, 2> nivelMasterLR(double agora);
    bool clipou(int canal, double agora, double janelaMs = 1500);
    bool clipouMaster(double agora, double janelaMs = 1500);
    struct Contagem {
        std::array<int, kCanais> canais{};
        int master = 0;
    };
    Contagem contagemClips() const { return contagem_; }
    void zerarClips() { contagem_ = {}; }
    double grave(int canal, double agora);
    double graveMaster(double agora);
    std::vector<int> canaisComGrave(double agora, double limite = -24);
    bool somouGrave(double agora, double limite = -24);
    // The microphone's peak in dBFS.
    double nivelMic(double agora);
    // Lit segments of a channel (0 = the master's larger side): 0 without power, 15 within 1 s of a clip.
    int segmentos(int canal, double agora);

    // Audio thread.
    void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio& fone) noexcept override;
    // Audio thread: the booth output and the limited master of the last quantum.
    const BlocoDeAudio& boothBlock() const noexcept { return boothOut_; }
    const BlocoDeAudio& limitadoBlock() const noexcept { return limitado_; }

private:
    // The graph, in the order it is built (the constructor's initializers follow it).
    AudioContext& ctx;
    Mixer mixer;
    // Shared by the four COLOR FX units: a 2.2 s room response and 2 s of white noise.
    std::shared_ptr<const AudioBuffer> sala, ruido_;
    std::array<std::unique_ptr<Faixa>, kCanais> faixas;
    Gain barraCanais;  // ducked by TALK OVER
    // Microphone: MIC 1 and MIC 2 → HI (shelf 10 kHz) → LOW (shelf 100 Hz) → on → dry / send, meter.
    std::array<FonteDoCanal, 2> micFontes;
    Gain mic1, mic2;
    Biquad micHi, micLow;
    Gain micOn, micSeco, micEnvio;
    AnalyserNode micNivel;
    Gain secoMaster, envioMaster;
    Gain portaoEnergia;
    AnalyserNode medL, medR;
    Biquad graveMaster1;
    AnalyserNode graveMasterA;
    Gain margem;  // the master's gain staging (kEstagioMaster)
    Gain saidaMaster, booth, masterCue, fone;
    BeatInsert beatFx_;  // over mixer.fx

private:
    struct Medidor {
        double mostrado = kDbPiso;
        double ultimoClip = -1e9;
        double grave = kDbPiso;  // bass RMS in dBFS
    };
    Faixa* faixa(int canal) const { return canal >= 1 && canal <= kCanais ? faixas[canal - 1].get() : nullptr; }
    void aplicarCross();
    void aplicarCabos();
    // The colour of one channel (1 to 4): its COLOR FX unit and its FILTER.
    void aplicarCor(int canal);
    void aplicarSaidas();
    // New shown level from a peak; true when the reading is a clip.
    static bool atualizar(Medidor& m, double picoDbfs, double dt);
    // A channel's meter after measuring; nullptr outside 1 to 4.
    const Medidor* medido(int canal, double agora);
    // Notes a clip at `agora`; true when it counts (the last one was more than 300 ms ago).
    static bool registrarClip(double& ultimo, double agora);

    std::map<std::string, bool> cabos_;
    int curvaFader_ = 1, curvaCross_ = 1;
    double cross_ = 0.5, boothV_ = 0, phonesV_ = 0.5;
    std::string corFx_;
    double parametro_ = 0.5, bpmFx_ = 128;
    std::array<Medidor, kCanais> med_;
    Medidor medL_, medR_;
    double clipMaster_ = -1e9;
    double micDb_ = kDbPiso;
    double micV_[2] = {0, 0};
    std::string micModo_ = "OFF";
    bool abafado_ = false;
    double graveMaster_ = kDbPiso;
    Contagem contagem_;
    double ultimaMedida_ = -1;
    std::vector<float> janela_;  // 2048 floats, reused by every measurement

    BlocoDeAudio a_, b_, c_, canaisIn_, fxIn_, pre_, soma_, cueIn_, limitado_, boothOut_, t1_, t2_;
};

}  // namespace zunda::engine::djm
