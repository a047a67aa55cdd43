#pragma once
// The canonical 44-byte header of a PCM WAV file (RIFF, little-endian):
//
//   0  "RIFF"            4  u32 file size − 8     8  "WAVE"
//  12  "fmt "           16  u32 16 (fmt size)    20  u16 1 (PCM)
//  22  u16 channels     24  u32 sample rate      28  u32 byte rate
//  32  u16 block align  34  u16 bits per sample
//  36  "data"           40  u32 data size        44  samples, interleaved
//
// Thread rules: pure functions, any thread.

#include <array>
#include <cstdint>

namespace zunda::platform {

inline constexpr int kBytesDoCabecalhoWav = 44;
// The RIFF sizes are 32-bit: a file stops growing at this much sample data.
inline constexpr std::uint32_t kMaxBytesDeDadosWav = 0xFFFFFFFFu - 36u;

inline std::array<std::uint8_t, kBytesDoCabecalhoWav> cabecalhoWav(int channels, int sampleRate, int bitsPerSample,
                                                                   std::uint32_t dataBytes) {
    std::array<std::uint8_t, kBytesDoCabecalhoWav> h{};
    auto u32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](std::size_t at, std::uint32_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto tag = [&](std::size_t at, const char* s) {
        for (std::size_t i = 0; i < 4; ++i)
            h[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    const auto blockAlign = static_cast<std::uint32_t>(channels * bitsPerSample / 8);
    tag(0, "RIFF");
    u32(4, 36u + dataBytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    u32(16, 16);
    u16(20, 1);
    u16(22, static_cast<std::uint32_t>(channels));
    u32(24, static_cast<std::uint32_t>(sampleRate));
    u32(28, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    u16(32, blockAlign);
    u16(34, static_cast<std::uint32_t>(bitsPerSample));
    tag(36, "data");
    u32(40, dataBytes);
    return h;
}

}  // namespace zunda::platform
