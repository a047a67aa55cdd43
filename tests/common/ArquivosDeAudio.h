#pragma once
// Music files made by the tests themselves: WAV and AIFF written by hand, and
// any format FFmpeg can encode here (MP3 through libmp3lame, FLAC, Vorbis, AAC)
// through libavformat. Header-only so tests and benchmarks share it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zunda::testing {

using Canais = std::vector<std::vector<float>>;

inline std::int16_t paraPcm16(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Bytes of a header in either byte order.
struct Bytes {
    bool bigEndian = false;
    std::vector<std::uint8_t> b;

    void u(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i))));
    }
    void u16(std::uint32_t v) { u(v, 2); }
    void u32(std::uint32_t v) { u(v, 4); }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(t[i]));
    }
    void pcm16(const Canais& canais) {
        const std::size_t quadros = canais.empty() ? 0 : canais[0].size();
        for (std::size_t i = 0; i < quadros; ++i)
            for (const auto& c : canais)
                u16(static_cast<std::uint16_t>(paraPcm16(c[i])));
    }
};

// 16-bit PCM WAV, channels interleaved.
inline std::vector<std::uint8_t> wav16(const Canais& canais, int taxa) {
    const auto nc = static_cast<std::uint32_t>(canais.size());
    const auto quadros = static_cast<std::uint32_t>(canais.empty() ? 0 : canais[0].size());
    const std::uint32_t dados = quadros * nc * 2;
    Bytes w;
    w.tag("RIFF");
    w.u32(36 + dados);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1);
    w.u16(nc);
    w.u32(static_cast<std::uint32_t>(taxa));
    w.u32(static_cast<std::uint32_t>(taxa) * nc * 2);
    w.u16(nc * 2);
    w.u16(16);
    w.tag("data");
    w.u32(dados);
    w.pcm16(canais);
    return w.b;
}

// 16-bit AIFF (big-endian, the rate as an 80-bit extended float).
inline std::vector<std::uint8_t> aiff16(const Canais& canais, int taxa) {
    const auto nc = static_cast<std::uint32_t>(canais.size());
    const auto quadros = static_cast<std::uint32_t>(canais.empty() ? 0 : canais[0].size());
    const std::uint32_t dados = quadros * nc * 2;
    Bytes w{true, {}};
    w.tag("FORM");
    w.u32(4 + 26 + 16 + dados);
    w.tag("AIFF");
    w.tag("COMM");
    w.u32(18);
    w.u16(nc);
    w.u32(quadros);
    w.u16(16);
    // 80-bit extended: sign+exponent (bias 16383), then a 64-bit mantissa with explicit leading 1.
    int expoente = 0;
    auto t = static_cast<std::uint64_t>(taxa);
    while ((t >> expoente) > 1)
        ++expoente;
    w.u16(static_cast<std::uint32_t>(16383 + expoente));
    const std::uint64_t mantissa = t << (63 - expoente);
    w.u32(static_cast<std::uint32_t>(mantissa >> 32));
    w.u32(static_cast<std::uint32_t>(mantissa));
    w.tag("SSND");
    w.u32(8 + dados);
    w.u32(0);
    w.u32(0);
    w.pcm16(canais);
    return w.b;
}

inline void gravar(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> lerBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Whether this FFmpeg build can encode with `codec` ("libmp3lame", "flac", ...).
inline bool temCodificador(const char* codec) {
    return avcodec_find_encoder_by_name(codec) != nullptr;
}

// Encodes `canais` into `destino` with the given encoder; the container follows
// the file's extension. Returns an empty text on success, else what failed.
inline std::string codificar(const std::filesystem::path& destino, const Canais& canais, int taxa, const char* codec,
                             std::int64_t bitrate = 0) {
    const AVCodec* enc = avcodec_find_encoder_by_name(codec);
    if (!enc) return std::string("sem codificador ") + codec;
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, nullptr, destino.c_str()) < 0 || !fmt) return "sem contêiner";
    std::string erro;
    AVCodecContext* ctx = avcodec_alloc_context3(enc);
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVFrame* q = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    const int nc = static_cast<int>(canais.size());
    const std::size_t total = canais.empty() ? 0 : canais[0].size();
    // The first sample format the encoder takes among those we can fill.
    AVSampleFormat sf = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = enc->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P ||
            *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_S32) {
            sf = *f;
            break;
        }
    }
    auto receber = [&]() {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    do {
        if (sf == AV_SAMPLE_FMT_NONE) {
            erro = "formato de amostra";
            break;
        }
        ctx->sample_fmt = sf;
        ctx->sample_rate = taxa;
        av_channel_layout_default(&ctx->ch_layout, nc);
        ctx->time_base = AVRational{1, taxa};
        if (bitrate) ctx->bit_rate = bitrate;
        ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(ctx, enc, nullptr) < 0) {
            erro = "abrir codificador";
            break;
        }
        avcodec_parameters_from_context(st->codecpar, ctx);
        st->time_base = ctx->time_base;
        if (avio_open(&fmt->pb, destino.c_str(), AVIO_FLAG_WRITE) < 0) {
            erro = "abrir arquivo";
            break;
        }
        if (avformat_write_header(fmt, nullptr) < 0) {
            erro = "cabeçalho";
            break;
        }
        const int bloco = ctx->frame_size > 0 ? ctx->frame_size : 1024;
        std::size_t pos = 0;
        while (pos < total) {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(bloco), total - pos));
            q->nb_samples = n;
            q->format = sf;
            q->sample_rate = taxa;
            av_channel_layout_copy(&q->ch_layout, &ctx->ch_layout);
            av_frame_get_buffer(q, 0);
            for (int c = 0; c < nc; ++c) {
                for (int i = 0; i < n; ++i) {
                    const float v = canais[static_cast<std::size_t>(c)][pos + static_cast<std::size_t>(i)];
                    switch (sf) {
                        case AV_SAMPLE_FMT_FLTP:
                            reinterpret_cast<float*>(q->data[c])[i] = v;
                            break;
                        case AV_SAMPLE_FMT_S16P:
                            reinterpret_cast<std::int16_t*>(q->data[c])[i] = paraPcm16(v);
                            break;
                        case AV_SAMPLE_FMT_FLT:
                            reinterpret_cast<float*>(q->data[0])[i * nc + c] = v;
                            break;
                        case AV_SAMPLE_FMT_S16:
                            reinterpret_cast<std::int16_t*>(q->data[0])[i * nc + c] = paraPcm16(v);
                            break;
                        default:
                            reinterpret_cast<std::int32_t*>(q->data[0])[i * nc + c] =
                                static_cast<std::int32_t>(paraPcm16(v)) << 16;
                    }
                }
            }
            q->pts = static_cast<std::int64_t>(pos);
            avcodec_send_frame(ctx, q);
            av_frame_unref(q);
            receber();
            pos += static_cast<std::size_t>(n);
        }
        avcodec_send_frame(ctx, nullptr);
        receber();
        av_write_trailer(fmt);
    } while (false);
    if (fmt->pb) avio_closep(&fmt->pb);
    av_packet_free(&pkt);
    av_frame_free(&q);
    avcodec_free_context(&ctx);
    avformat_free_context(fmt);
    return erro;
}

}  // namespace zunda::testing
