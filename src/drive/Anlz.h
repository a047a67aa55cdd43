#pragma once
// The analysis files as plain records: what montarDat/montarExt write and what
// lerAnlz lists. The byte layout is in AnlzFormato.h.
//
// Thread rules: any thread (pure functions over their arguments).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/OndasCdj.h"
#include "drive/Bytes.h"

namespace zunda::drive {

// A hot cue (hot 1 = A, 2 = B, …) or a memory cue (hot ignored).
struct CueAnlz {
    int hot = 0;
    double ms = 0;
    double loopMs = 0;         // non-zero: the cue is a loop
    std::uint32_t status = 0;  // 0 ordinary cue, 4 active loop
    std::string nome;          // shown on the player's hot cue; may be empty
    // The colour a DJ gave the cue, 0xRRGGBB; none: the player's own (green
    // for hot cues, uncoloured memory cues), written as before.
    std::optional<std::uint32_t> cor;
};

struct EntradaAnlz {
    std::string caminho;  // the music file's path from the drive root, "/Contents/…"
    double bpm = 0;
    double primeiroMs = 0;
    // Beat 1 of the first bar; the PQTZ numbers the beats 1 to 4 from it. Nothing: the first beat.
    std::optional<double> compassoMs;
    double duracao = 0;  // seconds
    // The CDJ waveform set; null writes empty waveforms.
    std::shared_ptr<const analysis::OndasCdj> ondas;
    std::vector<CueAnlz> hotCues;
    std::vector<CueAnlz> memoria;
    std::optional<std::vector<std::uint32_t>> vbr;  // 400 seek-index values, or none (zeros)
};

struct Batida {
    int n = 1;  // beat in the bar, 1 to 4
    double bpm = 0;
    double ms = 0;
};

// A constant-tempo grid from the first beat to the end of the track; a tempo of
// 0 gives the single beat at `primeiroMs`. The beat at `compassoMs` (the first
// beat when not given) is numbered 1, and the bars go on from it both ways.
std::vector<Batida> gradeFixa(double bpm, double primeiroMs, double duracaoS,
                              std::optional<double> compassoMs = std::nullopt);

Bytes montarDat(const EntradaAnlz& f);
Bytes montarExt(const EntradaAnlz& f);

struct SecaoAnlz {
    std::string tag;
    std::uint32_t tamanho = 0;              // section length
    std::optional<std::uint32_t> beats;     // PQTZ
    std::optional<double> bpm;              // PQTZ, from its first beat
    std::optional<double> primeiroMs;       // PQTZ, from its first beat
    std::optional<std::uint32_t> tipo;      // PCOB, PCO2: 1 hot cues, 0 memory cues
    std::optional<std::uint32_t> cues;      // PCOB, PCO2
    std::optional<std::string> caminho;     // PPTH
    std::optional<std::uint32_t> entradas;  // PWV3, PWV5, PWV4: entries (D) or columns
};

struct ErroDeAnlz : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest file worth reading whole: four hours of detail take about 7 MB.
inline constexpr std::uint64_t kMaxBytesDoAnlz = 64ull << 20;

// Checks a file before it is read whole, from its first bytes and its size:
// throws ErroDeAnlz when it is not an analysis file, declares more bytes than it
// holds, or is larger than kMaxBytesDoAnlz.
void conferirCabecalhoDeAnlz(std::span<const std::uint8_t> inicio, std::uint64_t tamanho);

// The sections of a file. Throws ErroDeAnlz "não é ANLZ" when the file does not
// start with PMAI, and a message naming the section when one is damaged or runs
// past the end of the data.
std::vector<SecaoAnlz> lerAnlz(std::span<const std::uint8_t> arquivo);

}  // namespace zunda::drive
