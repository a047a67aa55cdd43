#pragma once
// Test tracks with known truth for the analysis's evaluation harness: every
// beat's instant, the bars, the key and the phrases are known because the
// track is built from them. Drums, bass, chords and a lead are synthesised per
// genre (four-on-the-floor, breakbeat, two-step, half-time, dembow, swung
// hip-hop), or played from the recorded samples of a General MIDI sound font
// (BancoDeSons.h), over a phrase structure with drumless intros and breaks that keep
// their loudness but lose kick and bass; variants start mid-bar, clip, wander
// in tempo like a live band, or are encoded as low-bitrate MP3 or AAC.
// Deterministic: the same description always gives the same samples.
//
// The truth goes beside the audio as NAME.verdade.json (read by `zunda-cli avaliar`):
//   bpm, tempoVaria, batidas (seconds of every beat from the music's start),
//   primeiroCompasso (index in `batidas` of the first downbeat), tom {tonica, menor},
//   frases [{s, nome}] (section starts), genero, instrumentos (the sound font or "sintetizados").

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ArquivosDeAudio.h"
#include "BancoDeSons.h"

namespace zunda::testing {

enum class Genero { House, Techno, Breaks, Dnb, HipHop, Trap, Dembow, Downtempo, Ambiente };

inline const char* nomeDoGenero(Genero g) {
    switch (g) {
        case Genero::House:
            return "house";
        case Genero::Techno:
            return "techno";
        case Genero::Breaks:
            return "breaks";
        case Genero::Dnb:
            return "dnb";
        case Genero::HipHop:
            return "hiphop";
        case Genero::Trap:
            return "trap";
        case Genero::Dembow:
            return "dembow";
        case Genero::Downtempo:
            return "downtempo";
        case Genero::Ambiente:
            return "ambiente";
    }
    return "?";
}

struct DescricaoDaFaixa {
    std::string nome;
    Genero genero = Genero::House;
    double bpm = 124;
    int tonica = 9;  // pitch class, 0 = C
    bool menor = true;
    double swing = 0;          // delay of the odd sixteenths, in sixteenths (0..0.35)
    double silencioSeg = 0.6;  // nothing before the music starts
    int batidaInicial = 0;     // the music starts on this beat of its first bar (0: on the downbeat)
    bool introSemBateria = false;
    bool estourada = false;     // driven into hard clipping
    double variacao = 0;        // live-like tempo wander, as a fraction of the tempo (0: constant)
    int compassosPorSecao = 8;  // bars in a normal section
    double nivel = 0.5;         // the mix's peak before clipping
    std::string codec;          // empty: WAV; "libmp3lame" or "aac"
    std::int64_t bitrate = 0;
    bool gravados = false;  // drums, bass, pad and lead from the GM sound font's samples
    std::uint32_t semente = 1;
};

struct VerdadeDaFaixa {
    double bpm = 0;
    bool tempoVaria = false;
    std::vector<double> batidas;  // seconds
    int primeiroCompasso = 0;
    int tonica = 0;
    bool menor = false;
    struct Frase {
        double s;
        std::string nome;
    };
    std::vector<Frase> frases;
    std::string genero;
    std::string instrumentos = "sintetizados";
    int notasSemAmostra = 0;  // notes the sound font had no sample for
};

namespace avaliacao {

constexpr double kPi2 = 2 * std::numbers::pi;

inline double frequencia(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The layers a section plays.
enum Camada : unsigned { Bumbo = 1, Caixa = 2, Chimbal = 4, Baixo = 8, Acordes = 16, Melodia = 32, Prato = 64 };

struct Secao {
    const char* nome;
    int compassos;
    unsigned camadas;
};

// Sixteenth steps (0..15) of one bar for kick, snare (or clap) and hats, per genre.
struct Padrao {
    std::vector<int> bumbo, caixa, chimbal;
    bool palma = false;       // a clap instead of a snare
    bool oitocentos = false;  // a long, deep 808 kick
};

inline Padrao padraoDe(Genero g) {
    switch (g) {
        case Genero::House:
            return {{0, 4, 8, 12}, {4, 12}, {2, 6, 10, 14}, true, false};
        case Genero::Techno:
            return {{0, 4, 8, 12}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false, false};
        case Genero::Breaks:
            return {{0, 6, 10}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, false, false};
        case Genero::Dnb:
            return {{0, 10}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, false, false};
        case Genero::HipHop:
            return {{0, 7, 10}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, false, true};
        case Genero::Trap:
            return {{0, 11}, {8}, {0, 2, 4, 6, 8, 10, 12, 14}, true, true};
        case Genero::Dembow:
            return {{0, 4, 8, 12}, {3, 6, 11, 14}, {2, 6, 10, 14}, false, false};
        case Genero::Downtempo:
            return {{0, 8, 11}, {4, 12}, {2, 6, 10, 14}, false, false};
        case Genero::Ambiente:
            return {{0, 8}, {}, {}, false, false};
    }
    return {};
}

inline std::vector<Secao> estruturaDe(const DescricaoDaFaixa& d) {
    const int c = d.compassosPorSecao;
    const unsigned bateria = Bumbo | Caixa | Chimbal;
    const unsigned tudo = bateria | Baixo | Acordes | Melodia;
    if (d.genero == Genero::Ambiente)
        return {{"intro", c, Acordes}, {"drop", 2 * c, Acordes | Melodia | Bumbo}, {"outro", c, Acordes}};
    if (d.genero == Genero::HipHop || d.genero == Genero::Trap || d.genero == Genero::Downtempo)
        return {{"intro", c, d.introSemBateria ? Acordes : (Bumbo | Chimbal | Acordes)},
                {"drop", 2 * c, tudo},
                {"break", c, Acordes | Melodia},
                {"drop", 2 * c, tudo | Prato},
                {"outro", c, Bumbo | Chimbal | Acordes}};
    return {{"intro", 2 * c, d.introSemBateria ? (Acordes | Melodia) : (Bumbo | Chimbal)},
            {"build", c, bateria | Baixo | Acordes},
            {"drop", 2 * c, tudo | Prato},
            {"break", c, Acordes | Melodia},
            {"drop", 2 * c, tudo | Prato},
            {"outro", c, Bumbo | Chimbal}};
}

// Chords as scale degrees (semitones of their root above the tonic) and their quality.
struct Acorde {
    int raiz;
    bool menor;
};

inline std::vector<Acorde> progressaoDe(bool menor, std::uint32_t semente) {
    if (menor) {
        switch (semente % 3) {
            case 0:
                return {{0, true}, {8, false}, {3, false}, {10, false}};  // i VI III VII
            case 1:
                return {{0, true}, {5, true}, {7, true}, {0, true}};  // i iv v i
            default:
                return {{0, true}, {10, false}, {8, false}, {10, false}};  // i VII VI VII
        }
    }
    switch (semente % 3) {
        case 0:
            return {{0, false}, {7, false}, {9, true}, {5, false}};  // I V vi IV
        case 1:
            return {{0, false}, {5, false}, {7, false}, {5, false}};  // I IV V IV
        default:
            return {{0, false}, {9, true}, {5, false}, {7, false}};  // I vi IV V
    }
}

// A simple oscillator voice with a few harmonics, summed into `x` from `t0` for `dur` seconds.
inline void tom(std::vector<float>& x, double sr, double t0, double dur, double f0, double amp, double ataque,
                double decaimento, int harmonicos) {
    if (t0 < 0) return;
    const auto a = static_cast<std::size_t>(std::llround(t0 * sr));
    const auto n = static_cast<std::size_t>(dur * sr);
    for (std::size_t i = 0; i < n && a + i < x.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        double env = std::min(1.0, t / ataque) * std::exp(-t / decaimento);
        // A short release so notes never end on a click.
        const double resta = dur - t;
        if (resta < 0.01) env *= resta / 0.01;
        double v = 0;
        for (int h = 1; h <= harmonicos; ++h)
            if (f0 * h < sr / 2) v += std::sin(kPi2 * f0 * h * t) / h;
        x[a + i] += static_cast<float>(amp * env * v);
    }
}

inline void bumbo(std::vector<float>& x, double sr, double t0, bool oitocentos, double amp) {
    const double dur = oitocentos ? 0.6 : 0.25;
    const double dec = oitocentos ? 0.35 : 0.09;
    const double f1 = oitocentos ? 45 : 52;
    const auto a = static_cast<std::size_t>(std::llround(t0 * sr));
    double fase = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(dur * sr) && a + i < x.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        fase += kPi2 * (f1 + 110 * std::exp(-t / 0.025)) / sr;
        const double env = std::min(1.0, t / 0.0015) * std::exp(-t / dec) * std::min(1.0, (dur - t) / 0.01);
        x[a + i] += static_cast<float>(amp * env * std::sin(fase));
    }
}

// Filtered noise: `corte` splits it (high part kept when `agudo`), `corpo` adds a tone.
inline void ruido(std::vector<float>& x, double sr, double t0, double dur, double amp, double decaimento, bool agudo,
                  double corte, double corpo, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const auto a = static_cast<std::size_t>(std::llround(t0 * sr));
    const double k = 1 - std::exp(-kPi2 * corte / sr);
    double lp = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(dur * sr) && a + i < x.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const double r = u(rng);
        lp += k * (r - lp);
        const double v = agudo ? r - lp : lp * 3;
        const double env = std::min(1.0, t / 0.001) * std::exp(-t / decaimento) * std::min(1.0, (dur - t) / 0.005);
        double s = v;
        if (corpo > 0) s += 0.8 * std::sin(kPi2 * corpo * t) * std::exp(-t / 0.04);
        x[a + i] += static_cast<float>(amp * env * s);
    }
}

// Beat instants (seconds) for `n` beats from `inicio`: constant, or wandering around the tempo.
inline std::vector<double> instantes(const DescricaoDaFaixa& d, int n, double inicio) {
    std::vector<double> b;
    b.reserve(static_cast<std::size_t>(n) + 1);
    std::mt19937 rng(d.semente * 7919u + 3);
    std::normal_distribution<double> passo(0, 1);
    double t = inicio, deriva = 0;
    for (int k = 0; k <= n; ++k) {
        b.push_back(t);
        double fator = 1;
        if (d.variacao > 0) {
            // A slow swell (about a minute long) plus a drifting band feel.
            deriva = 0.97 * deriva + 0.03 * passo(rng);
            fator = 1 + d.variacao * (std::sin(kPi2 * (t - inicio) / 55) + 0.6 * deriva);
        }
        t += 60 / (d.bpm * fator);
    }
    return b;
}

}  // namespace avaliacao

// The track's samples (mono, `sr`) and its truth.
inline std::vector<float> gerarFaixa(const DescricaoDaFaixa& d, double sr, VerdadeDaFaixa& v) {
    using namespace avaliacao;
    std::vector<Secao> secoes = estruturaDe(d);
    // A pickup bar before the intro's first full bar: the phrases count from that bar.
    if (d.batidaInicial > 0) ++secoes[0].compassos;
    int compassos = 0;
    for (const auto& s : secoes)
        compassos += s.compassos;
    const int batidasPorCompasso = 4;
    // The music starts on beat `batidaInicial` of bar 0: that bar is cut short.
    const int totalBatidas = compassos * batidasPorCompasso - d.batidaInicial;
    const std::vector<double> b = instantes(d, totalBatidas + 2, d.silencioSeg);
    const double fim = b[static_cast<std::size_t>(totalBatidas)] + 2.0;
    std::vector<float> x(static_cast<std::size_t>(fim * sr), 0.0f);

    // Time of beat position `u` (in beats from the downbeat of bar 0).
    auto quando = [&](double u) {
        const double k = u - d.batidaInicial;
        if (k < 0) return -1.0;
        const auto i = static_cast<std::size_t>(std::floor(k));
        if (i + 1 >= b.size()) return -1.0;
        return b[i] + (k - std::floor(k)) * (b[i + 1] - b[i]);
    };
    auto passoNoTempo = [&](int compasso, int passo16) {
        double u = compasso * 4 + passo16 / 4.0;
        if (passo16 % 2 == 1) u += d.swing / 4.0;
        return quando(u);
    };

    const Padrao p = padraoDe(d.genero);
    // Recorded instruments: GM drum kit (bank 128) notes and melodic programs picked by the seed.
    const BancoDeSons* gm = d.gravados ? BancoDeSons::doSistema() : nullptr;
    constexpr int kBaixos[] = {38, 39, 33, 34}, kPads[] = {89, 88, 48, 4}, kLeads[] = {80, 81, 11, 0};
    const int progBaixo = kBaixos[d.semente % 4], progPad = kPads[(d.semente / 4) % 4],
              progLead = kLeads[(d.semente / 16) % 4];
    int semAmostra = 0;
    auto gravado = [&](double t, double dur, int banco, int programa, int nota, double amp) {
        if (!gm->tocar(x, sr, t, dur, banco, programa, nota, amp)) ++semAmostra;
    };
    auto bateria = [&](double t, double dur, int nota, double amp) { gravado(t, dur, 128, 0, nota, amp); };
    const std::vector<Acorde> prog = progressaoDe(d.menor, d.semente);
    const int escalaMaior[7] = {0, 2, 4, 5, 7, 9, 11};
    const int escalaMenor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* escala = d.menor ? escalaMenor : escalaMaior;
    std::mt19937 rng(d.semente);
    std::uniform_int_distribution<int> grau(0, 6);

    v = VerdadeDaFaixa{};
    v.bpm = d.bpm;
    v.tempoVaria = d.variacao > 0;
    v.tonica = d.tonica;
    v.menor = d.menor;
    v.genero = nomeDoGenero(d.genero);
    if (gm) v.instrumentos = gm->nome();
    v.primeiroCompasso = d.batidaInicial == 0 ? 0 : batidasPorCompasso - d.batidaInicial;
    for (int k = 0; k < totalBatidas; ++k)
        v.batidas.push_back(b[static_cast<std::size_t>(k)]);

    const double periodo = 60 / d.bpm;
    int bar = 0;
    for (const auto& s : secoes) {
        // The section starts on its first full bar (bar 0 may be cut short).
        const double inicioDaSecao = quando(std::max(bar * 4, d.batidaInicial));
        v.frases.push_back({bar == 0 ? quando(d.batidaInicial) : inicioDaSecao, s.nome});
        const bool quebra = !(s.camadas & Bumbo);
        for (int c = bar; c < bar + s.compassos; ++c) {
            // The chord loop starts on the first full bar; a pickup bar plays its last chord.
            const int noLaco = ((c - (d.batidaInicial > 0 ? 1 : 0)) % 4 + 4) % 4;
            const Acorde& ac = prog[static_cast<std::size_t>(noLaco)];
            const int raiz = d.tonica + ac.raiz;
            if (s.camadas & Bumbo)
                for (int st : p.bumbo)
                    if (const double t = passoNoTempo(c, st); t >= 0) {
                        if (gm)
                            bateria(t, p.oitocentos ? 0.6 : 0.3, p.oitocentos ? 35 : 36, 0.9);
                        else
                            bumbo(x, sr, t, p.oitocentos, 0.9);
                    }
            if (s.camadas & Caixa)
                for (int st : p.caixa)
                    if (const double t = passoNoTempo(c, st); t >= 0) {
                        if (gm)
                            bateria(t, 0.3, p.palma ? 39 : 38, 0.6);
                        else if (p.palma)
                            for (int r = 0; r < 3; ++r)
                                ruido(x, sr, t + 0.008 * r, 0.12, 0.22, 0.03, true, 900, 0, rng);
                        else
                            ruido(x, sr, t, 0.2, 0.35, 0.06, true, 400, 190, rng);
                    }
            if (s.camadas & Chimbal)
                for (int st : p.chimbal)
                    if (const double t = passoNoTempo(c, st); t >= 0) {
                        if (gm)
                            bateria(t, st % 4 == 2 ? 0.15 : 0.06, st % 4 == 2 ? 46 : 42, st % 4 == 2 ? 0.3 : 0.22);
                        else
                            ruido(x, sr, t, st % 4 == 2 ? 0.15 : 0.05, st % 4 == 2 ? 0.14 : 0.08,
                                  st % 4 == 2 ? 0.06 : 0.015, true, 7000, 0, rng);
                    }
            if ((s.camadas & Prato) && c == bar)
                if (const double t = passoNoTempo(c, 0); t >= 0) {
                    if (gm)
                        bateria(t, 1.5, 49, 0.3);
                    else
                        ruido(x, sr, t, 1.5, 0.15, 0.6, true, 5000, 0, rng);
                }
            if (s.camadas & Baixo) {
                // Root on the downbeat, then eighth-note pulses: the bar starts where the bass changes.
                const int nota = 36 + ((raiz % 12) + 12) % 12;
                for (int st : {0, 6, 8, 14}) {
                    const double t = passoNoTempo(c, st);
                    if (t < 0) continue;
                    const int n = st == 14 ? nota + 7 : nota;
                    if (gm) {
                        gravado(t, periodo * (st == 0 ? 1.4 : 0.45), 0, progBaixo, n, st == 0 ? 0.5 : 0.35);
                        continue;
                    }
                    tom(x, sr, t, periodo * (st == 0 ? 1.4 : 0.45), frequencia(n), st == 0 ? 0.32 : 0.22, 0.006, 0.25,
                        4);
                }
            }
            if (s.camadas & Acordes) {
                // A pad held over the bar; louder in a break, so a break keeps the track's loudness.
                const double t = quando(std::max(c * 4, d.batidaInicial));
                if (t >= 0) {
                    const double dur = quando((c + 1) * 4) - t;
                    const int terca = ac.menor ? 3 : 4;
                    for (int iv : {0, terca, 7, 12}) {
                        const int n = 60 + ((raiz % 12) + 12) % 12 + iv - (((raiz % 12) + 12) % 12 > 6 ? 12 : 0);
                        if (gm)
                            gravado(t, dur > 0 ? dur : periodo * 4, 0, progPad, n, quebra ? 0.16 : 0.1);
                        else
                            tom(x, sr, t, dur > 0 ? dur : periodo * 4, frequencia(n), quebra ? 0.07 : 0.045, 0.03, 3.0,
                                3);
                    }
                    // The tonic's pedal in the low end of a drumless part.
                    if (quebra && c % 2 == 0)
                        tom(x, sr, t, (dur > 0 ? dur : periodo * 4) * 2, frequencia(48 + d.tonica % 12), 0.05, 0.05,
                            4.0, 2);
                }
            }
            if (s.camadas & Melodia) {
                // Eighth-note arpeggio over the scale, leaning on the chord's root on beat 1.
                for (int st = 0; st < 16; st += 2) {
                    const double t = passoNoTempo(c, st);
                    if (t < 0) continue;
                    const int g = st == 0 ? -1 : grau(rng);
                    const int n = 72 + d.tonica % 12 + (g < 0 ? ac.raiz % 12 : escala[g]);
                    if (gm)
                        gravado(t, periodo * 0.45, 0, progLead, n, 0.12);
                    else
                        tom(x, sr, t, periodo * 0.45, frequencia(n), 0.05, 0.004, 0.12, 3);
                }
            }
        }
        bar += s.compassos;
    }

    v.notasSemAmostra = semAmostra;
    // Level: peak at `nivel`; a clipped master is driven four times harder into ±1.
    float pico = 0;
    for (float s : x)
        pico = std::max(pico, std::abs(s));
    const double ganho = pico > 0 ? d.nivel / pico * (d.estourada ? 4 : 1) : 1;
    for (float& s : x)
        s = static_cast<float>(std::clamp(s * ganho, -1.0, 1.0));
    return x;
}

inline nlohmann::json comoJson(const VerdadeDaFaixa& v) {
    nlohmann::json frases = nlohmann::json::array();
    for (const auto& f : v.frases)
        frases.push_back({{"s", f.s}, {"nome", f.nome}});
    return {{"bpm", v.bpm},
            {"tempoVaria", v.tempoVaria},
            {"batidas", v.batidas},
            {"primeiroCompasso", v.primeiroCompasso},
            {"tom", {{"tonica", v.tonica}, {"menor", v.menor}}},
            {"frases", frases},
            {"genero", v.genero},
            {"instrumentos", v.instrumentos}};
}

// Writes NAME.wav (or .mp3, .m4a) and NAME.verdade.json into `pasta`. Returns what failed, or "".
inline std::string gravarFaixaDeAvaliacao(const std::filesystem::path& pasta, const DescricaoDaFaixa& d) {
    constexpr int kTaxa = 44100;
    if (d.gravados && !BancoDeSons::doSistema())
        return "falta um banco de sons GM (apt-get install timgm6mb-soundfont, ou ZUNDA_BANCO_GM=ARQUIVO.sf2)";
    VerdadeDaFaixa v;
    std::vector<float> x = gerarFaixa(d, kTaxa, v);
    if (v.notasSemAmostra > 0)
        return std::to_string(v.notasSemAmostra) + " notas sem amostra no banco de sons " + v.instrumentos;
    // A little width: the right channel a hair quieter, so the mono mix is not just one channel.
    Canais canais{x, x};
    for (float& s : canais[1])
        s *= 0.97f;
    std::string erro;
    if (d.codec.empty())
        gravar(pasta / (d.nome + ".wav"), wav16(canais, kTaxa));
    else
        erro = codificar(pasta / (d.nome + (d.codec == "aac" ? ".m4a" : ".mp3")), canais, kTaxa, d.codec.c_str(),
                         d.bitrate);
    if (!erro.empty()) return erro;
    std::ofstream(pasta / (d.nome + ".verdade.json")) << comoJson(v).dump(1) << "\n";
    return {};
}

// The harness's tracks. `pequeno`: a handful of short ones, light enough for CTest.
inline std::vector<DescricaoDaFaixa> conjuntoDeAvaliacao(bool pequeno) {
    std::vector<DescricaoDaFaixa> t;
    auto add = [&](std::string nome, Genero g, double bpm, int tonica, bool menor) -> DescricaoDaFaixa& {
        DescricaoDaFaixa d;
        d.nome = std::move(nome);
        d.genero = g;
        d.bpm = bpm;
        d.tonica = tonica;
        d.menor = menor;
        d.semente = static_cast<std::uint32_t>(t.size() * 31 + 5);
        d.silencioSeg = 0.3 + 0.37 * static_cast<double>(t.size() % 5);
        t.push_back(d);
        return t.back();
    };
    if (pequeno) {
        add("p-house-124", Genero::House, 124, 9, true).compassosPorSecao = 4;
        add("p-dnb-174", Genero::Dnb, 174, 2, true).compassosPorSecao = 4;
        auto& h = add("p-hiphop-90-swing", Genero::HipHop, 90, 7, false);
        h.swing = 0.3;
        h.compassosPorSecao = 4;
        auto& m = add("p-techno-132-meio", Genero::Techno, 132, 4, true);
        m.batidaInicial = 2;
        m.compassosPorSecao = 4;
        auto& i = add("p-house-122-intro", Genero::House, 122, 5, false);
        i.introSemBateria = true;
        i.compassosPorSecao = 4;
        auto& b = add("p-breaks-130-mp3", Genero::Breaks, 130, 11, true);
        b.compassosPorSecao = 4;
        b.codec = "libmp3lame";
        b.bitrate = 96000;
        return t;
    }
    add("house-124", Genero::House, 124, 9, true);
    add("house-122", Genero::House, 122, 5, false);
    add("house-125", Genero::House, 125, 2, true);
    add("house-118.5", Genero::House, 118.5, 0, false);
    add("house-120-intro", Genero::House, 120, 10, true).introSemBateria = true;
    add("house-126-meio", Genero::House, 126, 7, true).batidaInicial = 1;
    add("techno-132", Genero::Techno, 132, 4, true);
    add("techno-138-estourado", Genero::Techno, 138, 11, true).estourada = true;
    add("techno-128-meio", Genero::Techno, 128, 1, true).batidaInicial = 3;
    add("techno-135-mp3", Genero::Techno, 135, 6, true).codec = "libmp3lame";
    add("breaks-130", Genero::Breaks, 130, 11, true);
    add("breaks-134-swing", Genero::Breaks, 134, 3, false).swing = 0.15;
    add("breaks-128-intro", Genero::Breaks, 128, 8, true).introSemBateria = true;
    add("dnb-170", Genero::Dnb, 170, 2, true);
    add("dnb-174", Genero::Dnb, 174, 5, true);
    add("dnb-172-meio", Genero::Dnb, 172, 9, false).batidaInicial = 2;
    add("dnb-170-estourado", Genero::Dnb, 170, 0, true).estourada = true;
    add("hiphop-85", Genero::HipHop, 85, 7, false).swing = 0.2;
    add("hiphop-90", Genero::HipHop, 90, 10, true).swing = 0.3;
    add("hiphop-94-intro", Genero::HipHop, 94, 4, true).introSemBateria = true;
    add("hiphop-88-mp3", Genero::HipHop, 88, 2, false).codec = "libmp3lame";
    add("trap-140", Genero::Trap, 140, 1, true);
    add("trap-145", Genero::Trap, 145, 6, true).batidaInicial = 1;
    add("dembow-100.5", Genero::Dembow, 100.5, 9, true);
    add("dembow-110", Genero::Dembow, 110, 4, false);
    add("downtempo-70", Genero::Downtempo, 70, 9, true).swing = 0.1;
    add("downtempo-80", Genero::Downtempo, 80, 3, false);
    add("downtempo-96-intro", Genero::Downtempo, 96, 11, false).introSemBateria = true;
    add("ambiente-75", Genero::Ambiente, 75, 2, false).nivel = 0.2;
    add("ambiente-90", Genero::Ambiente, 90, 5, true).nivel = 0.15;
    add("house-160", Genero::House, 160, 8, false);
    add("house-100", Genero::House, 100, 10, false);
    // Recorded instruments from the sound font.
    add("house-127-gm", Genero::House, 127, 3, true).gravados = true;
    add("techno-129-gm", Genero::Techno, 129, 8, true).gravados = true;
    add("breaks-131-gm", Genero::Breaks, 131, 1, false).gravados = true;
    add("dnb-171-gm", Genero::Dnb, 171, 6, true).gravados = true;
    auto& hg = add("hiphop-92-gm", Genero::HipHop, 92, 11, true);
    hg.gravados = true;
    hg.swing = 0.2;
    add("trap-142-gm", Genero::Trap, 142, 4, true).gravados = true;
    add("dembow-104-gm", Genero::Dembow, 104, 7, true).gravados = true;
    add("downtempo-85-gm", Genero::Downtempo, 85, 2, false).gravados = true;
    auto& gi = add("house-121-gm-intro-mp3", Genero::House, 121, 10, false);
    gi.gravados = true;
    gi.introSemBateria = true;
    gi.codec = "libmp3lame";
    for (auto& d : t)
        if (!d.codec.empty()) d.bitrate = 96000;
    auto& longa = add("techno-130-longa", Genero::Techno, 130, 7, true);
    longa.compassosPorSecao = 32;  // about eight and a half minutes
    auto& aac = add("house-123-aac", Genero::House, 123, 0, true);
    aac.codec = "aac";
    aac.bitrate = 128000;
    auto& mp3 = add("dnb-175-mp3-64k", Genero::Dnb, 175, 10, true);
    mp3.codec = "libmp3lame";
    mp3.bitrate = 64000;
    auto& vivo = add("breaks-112-ao-vivo", Genero::Breaks, 112, 4, false);
    vivo.variacao = 0.02;
    auto& vivo2 = add("hiphop-96-ao-vivo", Genero::HipHop, 96, 9, true);
    vivo2.variacao = 0.015;
    vivo2.swing = 0.15;
    return t;
}

// A held-out set drawn from `semente`: genres, tempi in each genre's range,
// keys and the variants (swing, mid-bar starts, drumless intros, clipping,
// codecs, recorded instruments, tempo wander, one long track) at random, so
// the detectors can be checked on tracks nobody looked at while tuning them.
inline std::vector<DescricaoDaFaixa> conjuntoSorteado(std::uint32_t semente, int quantas = 40) {
    struct Faixa {
        Genero g;
        double min, max;
    };
    constexpr Faixa kGeneros[] = {{Genero::House, 116, 128}, {Genero::Techno, 124, 140},   {Genero::Breaks, 124, 138},
                                  {Genero::Dnb, 165, 178},   {Genero::HipHop, 80, 100},    {Genero::Trap, 130, 150},
                                  {Genero::Dembow, 92, 115}, {Genero::Downtempo, 68, 105}, {Genero::Ambiente, 70, 95}};
    std::mt19937 rng(semente * 2654435761u + 17);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto sorte = [&](double p) { return u(0, 1) < p; };
    std::vector<DescricaoDaFaixa> t;
    for (int i = 0; i < quantas; ++i) {
        const Faixa& f = kGeneros[static_cast<std::size_t>(i) % std::size(kGeneros)];
        DescricaoDaFaixa d;
        d.genero = f.g;
        // Whole tempi mostly, some on the half.
        d.bpm = sorte(0.3) ? std::round(u(f.min, f.max) * 2) / 2 : std::round(u(f.min, f.max));
        d.tonica = static_cast<int>(u(0, 12)) % 12;
        d.menor = sorte(0.6);
        d.semente = semente * 1000u + static_cast<std::uint32_t>(i) * 7u + 1u;
        d.silencioSeg = u(0.1, 2.5);
        d.nivel = f.g == Genero::Ambiente ? u(0.12, 0.3) : u(0.3, 0.6);
        std::string extra;
        if ((f.g == Genero::HipHop || f.g == Genero::Downtempo || f.g == Genero::Breaks) && sorte(0.6)) {
            d.swing = std::round(u(0.08, 0.3) * 100) / 100;
            extra += "-swing";
        }
        if (sorte(0.25)) {
            d.batidaInicial = 1 + static_cast<int>(u(0, 3)) % 3;
            extra += "-meio";
        }
        if (f.g != Genero::Ambiente && sorte(0.25)) {
            d.introSemBateria = true;
            extra += "-intro";
        }
        if (f.g != Genero::Ambiente && sorte(0.1)) {
            d.estourada = true;
            extra += "-estourada";
        }
        if (sorte(0.5)) {
            d.gravados = true;
            extra += "-gm";
        }
        if (const double c = u(0, 1); c < 0.15) {
            d.codec = "libmp3lame", d.bitrate = 96000, extra += "-mp3";
        } else if (c < 0.22) {
            d.codec = "libmp3lame", d.bitrate = 64000, extra += "-mp3-64k";
        } else if (c < 0.32) {
            d.codec = "aac", d.bitrate = 128000, extra += "-aac";
        }
        if (i == 3) {
            d.compassosPorSecao = 32;
            extra += "-longa";
        } else if (i == 5 || i == 13) {
            d.variacao = u(0.01, 0.025);
            extra += "-ao-vivo";
        }
        char nome[64];
        std::snprintf(nome, sizeof nome, "s%u-%02d-%s-%g", semente, i, nomeDoGenero(f.g), d.bpm);
        d.nome = nome + extra;
        t.push_back(d);
    }
    return t;
}

}  // namespace zunda::testing
