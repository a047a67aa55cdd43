#pragma once
// Decoding music files (mp3, wav, aif, aiff, m4a, aac, flac, ogg) to 32-bit
// float at one sample rate, keeping the file's channels: whole (one vector per
// channel) or block by block as the file decodes, for work that must not hold
// a whole track in memory; and what a file is, from its bytes. Failures come
// back as a short Portuguese text naming the file and the cause; nothing is
// thrown. The layers see this interface; the program hands them the FFmpeg
// implementation (platform/ffmpeg).
//
// Thread rules: any thread; calls share no state.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zunda::platform {

// What a music file is, as the decoder found it in its bytes (never from its
// name): players pick a decoder by it and refuse what they cannot play.
struct FormatoDeAudio {
    // "mp3", "mp4" (M4A), "aac" (raw ADTS), "flac", "wav", "aiff", "ogg",
    // "caf", "w64"; empty when unknown.
    std::string conteiner;
    // "mp3", "aac", "alac", "flac", "pcm" (integer samples), "pcm_float",
    // "vorbis", "opus", or FFmpeg's name of anything else.
    std::string codec;
    int taxa = 0;  // the file's own sample rate, Hz; 0 when unknown
    int bits = 0;  // bits per sample of lossless audio; 0 for lossy or unknown

    bool operator==(const FormatoDeAudio&) const = default;
};

struct AudioDecodificado {
    std::vector<std::vector<float>> canais;  // planar, all of equal length
    int taxa = 44100;                        // Hz
    std::string erro;                        // empty on success
    FormatoDeAudio formato;                  // the file's, before resampling

    bool ok() const { return erro.empty(); }
    std::size_t quadros() const { return canais.empty() ? 0 : canais.front().size(); }
    double duracao() const { return taxa > 0 ? static_cast<double>(quadros()) / taxa : 0.0; }
};

// Caps that keep a damaged or hostile file from eating the machine.
struct LimitesDeDecodificacao {
    std::uintmax_t maxBytes = 2ull << 30;  // size of the file or buffer
    double maxSegundos = 4.0 * 3600;       // decoded audio longer than this fails
    int maxCanais = 8;
    // Sample rates outside this range are damage, not music; converting one
    // of hundreds of MHz would cost the resampler minutes and gigabytes.
    int minTaxa = 1000;    // Hz
    int maxTaxa = 768000;  // Hz
};

// Takes a decoding block by block, on the decoding thread.
class ReceptorDeBlocos {
public:
    virtual ~ReceptorDeBlocos() = default;
    // Once, before the first block. `quadrosPrevistos` is the length the file
    // announces (0: unknown); a damaged or misdescribed file may give another.
    virtual void inicio(int taxa, int canais, std::size_t quadrosPrevistos) = 0;
    // The next `n` frames, one pointer per channel, valid only during the call.
    // Returning false stops the decoding.
    virtual bool bloco(std::span<const float* const> canais, std::size_t n) = 0;
};

// How a block-by-block decoding ended.
struct FimDaDecodificacao {
    std::string erro;         // empty on success
    std::size_t quadros = 0;  // frames delivered
    int taxa = 44100;         // Hz
    FormatoDeAudio formato;   // the file's, before resampling

    bool ok() const { return erro.empty(); }
    double duracao() const { return taxa > 0 ? static_cast<double>(quadros) / taxa : 0.0; }
};

class Decodificador {
public:
    virtual ~Decodificador() = default;

    // Any thread. `arquivo` names the file in error texts.
    virtual AudioDecodificado decodificar(const std::filesystem::path& arquivo) const = 0;
    // Any thread. Decodes from memory; `nome` names the file in error texts and
    // hints at its format by its extension.
    virtual AudioDecodificado decodificar(std::span<const std::uint8_t> bytes, const std::string& nome) const = 0;

    // Any thread. What the file is, read from its headers without decoding it;
    // an empty `conteiner` when it is not audio the decoder reads.
    virtual FormatoDeAudio examinar(const std::filesystem::path& arquivo) const = 0;

    // Any thread. Decodes the file block by block into `receptor`; the same
    // samples as decodificar(arquivo), never all in memory at once. A receptor
    // that stops the decoding ends it with an error.
    virtual FimDaDecodificacao decodificarEmBlocos(const std::filesystem::path& arquivo,
                                                   ReceptorDeBlocos& receptor) const = 0;

    // The sample rate every result comes at.
    virtual int taxa() const = 0;
};

}  // namespace zunda::platform
