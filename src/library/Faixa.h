#pragma once
// The track record: the collection's one description of a track, read by the
// collection view, the drive export and the playlist matching.
//
// The music file is referenced by its absolute path, never copied: a native
// program must not duplicate the user's music library inside its database.
//
// Units: milliseconds for cue positions and the first beat, seconds for the
// duration, BPM with two decimals (0 = no tempo found / not analysed yet).
//
// Thread rules: a plain value; the collection's copies live on the UI thread.

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/EnergiaESecoes.h"
#include "analysis/OndasCdj.h"
#include "analysis/Tom.h"
#include "platform/Decodificador.h"

namespace zunda::library {

// The analysis's own records, under the names the collection's readers use.
using Tom = analysis::Tom;            // nome, tonica, menor, camelot, confianca
using OndasCdj = analysis::OndasCdj;  // prev400, prev100, prev1200, detalhe, cor
using Secao = analysis::Secao;        // ms, nome

// ---- Cues.

// A hot cue: pad `hot` 1…8 (A…H), position in ms, section name or empty, and
// the colour a DJ gave it (0xRRGGBB; none: the pad's own colour).
struct HotCue {
    int hot = 1;
    double ms = 0;
    std::string nome;
    std::optional<std::uint32_t> cor;
};

// A memory cue, with the name and colour another program may have given it.
struct MemoriaCue {
    double ms = 0;
    std::string nome;
    std::optional<std::uint32_t> cor;
};

// The track colours the players know, by `cor` - 1 (the stick's colour table
// numbers them the same way), with the RGB the list paints them in.
struct CorDaFaixa {
    const char* nome;
    std::uint32_t rgb;
};
inline constexpr CorDaFaixa kCoresDaFaixa[] = {{"Rosa", 0xFF007F},    {"Vermelho", 0xFF0000}, {"Laranja", 0xFFA500},
                                               {"Amarelo", 0xFFFF00}, {"Verde", 0x00FF00},    {"Água", 0x25FDE9},
                                               {"Azul", 0x0000FF},    {"Roxo", 0x660099}};

// The player colour (1…8, as `cor`) nearest to an RGB colour 0xRRGGBB. The
// stick's colour table numbers them the same way, so memory cues use it too.
// Thread rules: any thread.
constexpr int corDaFaixaMaisProxima(std::uint32_t rgb) {
    int melhor = 0;
    long menor = 0;
    for (int i = 0; i < static_cast<int>(std::size(kCoresDaFaixa)); ++i) {
        const std::uint32_t c = kCoresDaFaixa[i].rgb;
        long d = 0;
        for (int s = 0; s <= 16; s += 8) {
            const long a = static_cast<long>((rgb >> s) & 0xFF) - static_cast<long>((c >> s) & 0xFF);
            d += a * a;
        }
        if (melhor == 0 || d < menor) {
            melhor = i + 1;
            menor = d;
        }
    }
    return melhor;
}
inline constexpr int kMaiorNota = 5;

// Track states (`estado`); a failure is "erro: " followed by its message.
inline constexpr const char* kNaFila = "na fila";
inline constexpr const char* kAnalisando = "analisando";
inline constexpr const char* kPronta = "pronta";
inline constexpr const char* kErro = "erro: ";

struct Faixa {
    int id = 0;              // 1-based position in the collection list; never stored
    std::int64_t ordem = 0;  // persistent order: ms since the epoch at import + index in that import
    std::string chave;       // "{name}|{size}|{lastModified}", unique in the collection

    // The music file.
    std::string caminho;            // absolute path of the music file
    std::string arquivo;            // file name with extension
    std::int64_t tamanho = 0;       // bytes
    std::int64_t modificadoMs = 0;  // last-modified time, ms since the epoch
    bool faltando = false;          // the file is no longer at `caminho` (analysis and cues are kept)

    // From the tags, or from the file name when the tags have none.
    std::string titulo;
    std::string artista;    // empty when unknown
    std::string album;      // empty when unknown
    std::string genero;     // empty when unknown
    int ano = 0;            // year of release, from the tags; 0 when unknown
    int numeroDaFaixa = 0;  // track number on its album, from the tags; 0 when unknown
    int bitrate = 0;        // kbit/s from the file's header; 0 when unknown
    int sampleRate = 0;     // the file's own rate; 0 when unknown (the analysis runs at 44,100 Hz)

    // The DJ's own marks, set in the list and carried to the stick.
    int cor = 0;             // 0: none; 1…8 the players' colours, in kCoresDaFaixa's order
    int nota = 0;            // rating, 0…5 stars
    std::string comentario;  // free text
    // Container, codec and bit depth as the decoder found them (the rate is
    // `sampleRate`); empty until the first analysis decoded the file.
    platform::FormatoDeAudio formato;

    std::string estado = kNaFila;  // kNaFila, kAnalisando, kPronta or "erro: …"
    double bpm = 0;
    double primeiroMs = 0;  // first beat
    // Beat 1 of the first bar at or after the music's start: bars, phrases and
    // the drive's beat numbers count from it. Unknown (an older record): the first beat.
    std::optional<double> compassoMs;
    bool tempoVaria = false;  // a live band's drifting tempo: the grid is its average
    // The grid was set by the DJ or came with an imported library: a later
    // analysis keeps bpm, first beat, bar 1 and tempoVaria as they are.
    bool gradeFixa = false;
    bool gradeTravada = false;  // locked: no edit moves it either (see EdicaoDaGrade.h)
    double variacaoBpm = 0;     // how far the local tempo strays (standard deviation)
    std::optional<Tom> tom;
    double duracao = 0;           // seconds of decoded audio
    std::vector<HotCue> hotCues;  // at most 8
    std::vector<MemoriaCue> memoria;
    std::optional<bool> cuesAuto;  // true: made by the analysis and replaceable by the next one
    int energia = 0;               // 1…10; 0 without a tempo or before analysis
    std::vector<Secao> secoes;     // the analysis's sections (the source of the automatic hot cues)
    int ms = 0;                    // how long the analysis took
    // Integrated loudness (EBU R128), LUFS; none before the analysis measured
    // it, or for silence. Loading the track sets its trim from it.
    std::optional<double> loudness;

    // The CDJ waveform set. Large (a few hundred KB per track), so once stored
    // it leaves memory: `temOndas` says the track has one and
    // `Biblioteca::ondas(f)` gives it, reading the store when `ondas` is null.
    std::shared_ptr<const OndasCdj> ondas;
    bool temOndas = false;

    bool pronta() const { return estado == kPronta; }
    double compasso() const { return compassoMs.value_or(primeiroMs); }
    bool comErro() const { return estado.rfind(kErro, 0) == 0; }
    // The key, when the analysis found one: a key of confidence 0 (silence, a
    // track too short for the detector) is no key, however it is named.
    const Tom* tomConhecido() const { return tom && tom->confianca > 0 ? &*tom : nullptr; }
};

// Whether a re-analysis moved the grid a DJ sees: another tempo (to the
// hundredth), lines more than a millisecond away, or bar 1 on another beat.
inline bool gradeMudou(double bpm, double primeiroMs, double compassoMs, const Faixa& nova) {
    if (std::abs(bpm - nova.bpm) >= 0.005) return true;
    if (!(bpm > 0)) return false;
    const double batida = 60000 / bpm;
    const double fase = std::remainder(nova.primeiroMs - primeiroMs, batida);
    return std::abs(fase) > 1 || std::abs(nova.compasso() - compassoMs) > batida / 2;
}

}  // namespace zunda::library
