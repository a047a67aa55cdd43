#pragma once
// Opening a container with FFmpeg over our own I/O context (over a file or a
// buffer): a path is never handed to FFmpeg, so it cannot be taken for a
// protocol ("http:", "concat:"), demuxers may not open further files, and only
// the audio containers we import are accepted.
//
// Thread rules: any thread; objects are not shared.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Decodificador.h"

namespace zunda::platform {

// Where the bytes come from: a file (opened here) or a span in memory.
class Fonte {
public:
    // A file; ok() is false when it cannot be opened.
    Fonte(const char* caminho, std::int64_t tamanho);
    // Memory that outlives the source.
    Fonte(const std::uint8_t* dados, std::int64_t tamanho);
    // Another reader of the same bytes, from the start.
    Fonte(const Fonte& outra);
    Fonte& operator=(const Fonte&) = delete;
    ~Fonte();

    bool ok() const { return caminho_ == nullptr || arquivo_ != nullptr; }
    int ler(std::uint8_t* buf, int n);
    std::int64_t buscar(std::int64_t offset, int whence);

private:
    const char* caminho_ = nullptr;
    std::FILE* arquivo_ = nullptr;
    const std::uint8_t* dados_ = nullptr;
    std::int64_t tamanho_ = 0;
    std::int64_t pos_ = 0;
};

// A failure with its Portuguese cause.
class Falha {
public:
    explicit Falha(std::string causa) : causa_(std::move(causa)) {}
    const std::string& causa() const { return causa_; }

private:
    std::string causa_;
};

// An open container over a source, and its best audio stream. Throws Falha.
class Entrada {
public:
    Entrada(Fonte& fonte, const std::string& nome);
    ~Entrada();
    Entrada(const Entrada&) = delete;
    Entrada& operator=(const Entrada&) = delete;

    AVFormatContext* formato() const { return formato_; }
    // The audio stream; its decoder, or null when FFmpeg has none for it.
    int fluxo() const { return fluxo_; }
    const AVCodec* codec() const { return codec_; }
    // What the file is: its container and the audio stream's codec, rate and depth.
    FormatoDeAudio formatoDeAudio() const;

private:
    void abrir(Fonte& fonte, const std::string& nome);
    void liberar();

    AVIOContext* io_ = nullptr;
    AVFormatContext* formato_ = nullptr;
    int fluxo_ = -1;
    const AVCodec* codec_ = nullptr;
};

// The frames a decoding of this source will give at `taxa`: the container's
// own count for plain PCM, else the packets' durations less the samples the
// container tells the decoder to drop (encoder delay and padding), read
// without decoding. 0 when it cannot tell. A forecast: a damaged file may give
// another count. Never throws.
std::size_t quadrosPrevistos(const Fonte& fonte, const std::string& nome, int taxa);

}  // namespace zunda::platform
