#pragma once
// Decoding music files (mp3, wav, aif, aiff, m4a, aac, flac, ogg) with FFmpeg to
// 32-bit float at 44,100 Hz, keeping the file's channels (one vector per channel).
// Failures come back as a short Portuguese text naming the file and the cause;
// nothing is thrown.
//
// Thread rules: any thread; calls share no state.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zunda::platform {

struct AudioDecodificado {
    std::vector<std::vector<float>> canais;  // planar, all of equal length
    int taxa = 44100;                        // Hz
    std::string erro;                        // empty on success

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

class Decodificador {
public:
    explicit Decodificador(int taxa = 44100, LimitesDeDecodificacao limites = {});

    // Any thread. `arquivo` names the file in error texts.
    AudioDecodificado decodificar(const std::filesystem::path& arquivo) const;
    // Any thread. Decodes from memory; `nome` names the file in error texts and
    // hints at its format by its extension.
    AudioDecodificado decodificar(std::span<const std::uint8_t> bytes, const std::string& nome) const;

    int taxa() const { return taxa_; }

private:
    int taxa_;
    LimitesDeDecodificacao limites_;
};

}  // namespace zunda::platform
