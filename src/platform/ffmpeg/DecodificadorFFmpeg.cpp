#include "platform/ffmpeg/DecodificadorFFmpeg.h"

// FFmpeg reads every byte through our own AVIOContext (over a file or a buffer):
// a path is never handed to FFmpeg, so it cannot be taken for a protocol
// ("http:", "concat:"), demuxers may not open further files, and only the
// audio containers we import are accepted.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/MemoriaGrande.h"

namespace zunda::platform {

namespace {

constexpr int kTamanhoDoBloco = 64 * 1024;
// Frames the output vectors grow by inside their reservation: 256 KB per channel, cache-sized.
constexpr std::size_t kPassoDeCrescimento = 64 * 1024;
// Packets the decoder may reject in a row before the file counts as damaged.
constexpr int kMaxErrosSeguidos = 500;
const char* const kFormatosAceitos = "mp3,wav,w64,aiff,mov,mp4,m4a,aac,flac,ogg,caf";

// Where the bytes come from: an open file or a span in memory.
struct Fonte {
    std::FILE* arquivo = nullptr;
    const std::uint8_t* dados = nullptr;
    std::int64_t tamanho = 0;
    std::int64_t pos = 0;
};

int ler(void* opaco, std::uint8_t* buf, int n) {
    auto* f = static_cast<Fonte*>(opaco);
    if (f->arquivo) {
        const std::size_t lidos = std::fread(buf, 1, static_cast<std::size_t>(n), f->arquivo);
        if (lidos == 0) return std::ferror(f->arquivo) ? AVERROR(EIO) : AVERROR_EOF;
        f->pos += static_cast<std::int64_t>(lidos);
        return static_cast<int>(lidos);
    }
    const std::int64_t resta = f->tamanho - f->pos;
    if (resta <= 0) return AVERROR_EOF;
    const int k = static_cast<int>(std::min<std::int64_t>(n, resta));
    std::memcpy(buf, f->dados + f->pos, static_cast<std::size_t>(k));
    f->pos += k;
    return k;
}

std::int64_t buscar(void* opaco, std::int64_t offset, int whence) {
    auto* f = static_cast<Fonte*>(opaco);
    if (whence & AVSEEK_SIZE) return f->tamanho;
    std::int64_t alvo = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            alvo = offset;
            break;
        case SEEK_CUR:
            alvo = f->pos + offset;
            break;
        case SEEK_END:
            alvo = f->tamanho + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (alvo < 0) return AVERROR(EINVAL);
    if (f->arquivo) {
        if (fseeko(f->arquivo, static_cast<off_t>(alvo), SEEK_SET) != 0) return AVERROR(EIO);
    } else if (alvo > f->tamanho) {
        alvo = f->tamanho;
    }
    f->pos = alvo;
    return alvo;
}

// Demuxers that would open other files (playlists, image sequences) get a refusal.
int recusarAbertura(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct Recursos {
    AVIOContext* io = nullptr;
    AVFormatContext* formato = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pacote = nullptr;
    AVFrame* quadro = nullptr;

    ~Recursos() {
        av_frame_free(&quadro);
        av_packet_free(&pacote);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&formato);  // custom IO: the context stays ours
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

class Falha {
public:
    explicit Falha(std::string causa) : causa_(std::move(causa)) {}
    const std::string& causa() const { return causa_; }

private:
    std::string causa_;
};

// The container and codec by the names FormatoDeAudio uses.
std::string nomeDoConteiner(const AVInputFormat* f) {
    if (!f || !f->name) return {};
    const std::string nome = f->name;
    if (nome.starts_with("mov,mp4")) return "mp4";
    return nome;  // "mp3", "flac", "wav", "aiff", "ogg", "aac", "caf", "w64"
}

FormatoDeAudio formatoDoFluxo(const AVFormatContext& c, const AVStream& s) {
    FormatoDeAudio f;
    f.conteiner = nomeDoConteiner(c.iformat);
    const AVCodecParameters& p = *s.codecpar;
    f.taxa = p.sample_rate;
    switch (p.codec_id) {
        case AV_CODEC_ID_MP3:
            f.codec = "mp3";
            break;
        case AV_CODEC_ID_AAC:
            f.codec = "aac";
            break;
        case AV_CODEC_ID_ALAC:
            f.codec = "alac";
            f.bits = p.bits_per_raw_sample;
            break;
        case AV_CODEC_ID_FLAC:
            f.codec = "flac";
            f.bits = p.bits_per_raw_sample;
            break;
        case AV_CODEC_ID_PCM_F32LE:
        case AV_CODEC_ID_PCM_F32BE:
        case AV_CODEC_ID_PCM_F64LE:
        case AV_CODEC_ID_PCM_F64BE:
            f.codec = "pcm_float";
            f.bits = av_get_bits_per_sample(p.codec_id);
            break;
        default: {
            const char* nome = avcodec_get_name(p.codec_id);
            f.codec = nome ? nome : "";
            if (f.codec.starts_with("pcm_")) {
                f.codec = "pcm";
                f.bits = av_get_bits_per_sample(p.codec_id);
            }
        }
    }
    return f;
}

// The resampler's settings, so a change in the middle of a stream is noticed.
struct Formato {
    AVChannelLayout layout{};
    int formato = -1;
    int taxa = 0;
};

class Decodificacao {
public:
    Decodificacao(Fonte& fonte, const std::string& nome, int taxa, const LimitesDeDecodificacao& limites)
        : fonte_(fonte), nome_(nome), taxa_(taxa), limites_(limites) {}
    ~Decodificacao() { av_channel_layout_uninit(&entrada_.layout); }

    AudioDecodificado executar() {
        abrir();
        decodificarTudo();
        AudioDecodificado r;
        r.taxa = taxa_;
        r.formato = formato_;
        for (auto& c : canais_)
            c.resize(quadros_);
        r.canais = std::move(canais_);
        if (quadros_ == 0) throw Falha("não há áudio para decodificar");
        return r;
    }

    // Opens the file and finds its audio stream, decoding nothing.
    FormatoDeAudio examinar() {
        abrirFluxo();
        return formato_;
    }

private:
    void abrirFluxo() {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kTamanhoDoBloco));
        if (!buffer) throw Falha("memória insuficiente");
        rec_.io = avio_alloc_context(buffer, kTamanhoDoBloco, 0, &fonte_, &ler, nullptr, &buscar);
        if (!rec_.io) {
            av_free(buffer);
            throw Falha("memória insuficiente");
        }
        rec_.formato = avformat_alloc_context();
        if (!rec_.formato) throw Falha("memória insuficiente");
        rec_.formato->pb = rec_.io;
        rec_.formato->flags |= AVFMT_FLAG_CUSTOM_IO;
        rec_.formato->io_open = &recusarAbertura;
        AVDictionary* opcoes = nullptr;
        av_dict_set(&opcoes, "format_whitelist", kFormatosAceitos, 0);
        // On failure avformat_open_input frees the context (not our IO).
        const int aberto = avformat_open_input(&rec_.formato, nome_.c_str(), nullptr, &opcoes);
        av_dict_free(&opcoes);
        if (aberto < 0) {
            rec_.formato = nullptr;
            throw Falha("não é um arquivo de áudio reconhecido");
        }
        if (avformat_find_stream_info(rec_.formato, nullptr) < 0) throw Falha("arquivo danificado");
        const AVCodec* decodificador = nullptr;
        fluxo_ = av_find_best_stream(rec_.formato, AVMEDIA_TYPE_AUDIO, -1, -1, &decodificador, 0);
        if (fluxo_ < 0) throw Falha("o arquivo não tem áudio");
        if (!decodificador) throw Falha("formato de áudio sem suporte");
        // Only the audio stream is read; cover art and the rest are skipped by the demuxer.
        for (unsigned i = 0; i < rec_.formato->nb_streams; ++i) {
            if (static_cast<int>(i) != fluxo_) rec_.formato->streams[i]->discard = AVDISCARD_ALL;
        }
        formato_ = formatoDoFluxo(*rec_.formato, *rec_.formato->streams[fluxo_]);
        decodificador_ = decodificador;
    }

    void abrir() {
        abrirFluxo();
        const AVCodec* decodificador = decodificador_;
        const AVStream* fluxo = rec_.formato->streams[fluxo_];
        const int nCanais = fluxo->codecpar->ch_layout.nb_channels;
        if (nCanais > limites_.maxCanais) throw Falha("canais demais (" + std::to_string(nCanais) + ")");
        rec_.codec = avcodec_alloc_context3(decodificador);
        if (!rec_.codec) throw Falha("memória insuficiente");
        if (avcodec_parameters_to_context(rec_.codec, fluxo->codecpar) < 0) throw Falha("formato de áudio sem suporte");
        rec_.codec->pkt_timebase = fluxo->time_base;
        if (avcodec_open2(rec_.codec, decodificador, nullptr) < 0) throw Falha("formato de áudio sem suporte");
        rec_.pacote = av_packet_alloc();
        rec_.quadro = av_frame_alloc();
        if (!rec_.pacote || !rec_.quadro) throw Falha("memória insuficiente");
        maxQuadros_ = static_cast<std::size_t>(limites_.maxSegundos * taxa_);
        // Room for the announced length at once: growing a 50 MB vector step by step costs more than decoding.
        if (rec_.formato->duration > 0) {
            const double segundos = static_cast<double>(rec_.formato->duration) / AV_TIME_BASE;
            if (segundos > 0 && segundos < limites_.maxSegundos)
                reserva_ = static_cast<std::size_t>(segundos * taxa_) + taxa_;
        }
    }

    void decodificarTudo() {
        int errosSeguidos = 0;
        for (;;) {
            const int lido = av_read_frame(rec_.formato, rec_.pacote);
            if (lido == AVERROR_EOF) break;
            if (lido < 0) {
                // A read error in the middle: keep what was decoded, like a truncated file.
                if (lido == AVERROR(EIO) && quadros_ == 0) throw Falha("erro de leitura");
                break;
            }
            if (rec_.pacote->stream_index == fluxo_) {
                const int enviado = avcodec_send_packet(rec_.codec, rec_.pacote);
                av_packet_unref(rec_.pacote);
                if (enviado < 0 && enviado != AVERROR(EAGAIN)) {
                    if (enviado == AVERROR(ENOMEM)) throw Falha("memória insuficiente");
                    if (++errosSeguidos > kMaxErrosSeguidos) throw Falha("arquivo danificado");
                    continue;
                }
                errosSeguidos = 0;
                receber();
            } else {
                av_packet_unref(rec_.pacote);
            }
        }
        avcodec_send_packet(rec_.codec, nullptr);
        receber();
        if (rec_.swr) escrever(nullptr, 0);  // what the resampler still holds
    }

    void receber() {
        for (;;) {
            const int r = avcodec_receive_frame(rec_.codec, rec_.quadro);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) return;  // a damaged frame: skip it
            prepararConversao(*rec_.quadro);
            escrever(const_cast<const std::uint8_t**>(rec_.quadro->extended_data), rec_.quadro->nb_samples);
            av_frame_unref(rec_.quadro);
        }
    }

    void prepararConversao(const AVFrame& q) {
        if (rec_.swr && q.format == entrada_.formato && q.sample_rate == entrada_.taxa &&
            av_channel_layout_compare(&q.ch_layout, &entrada_.layout) == 0)
            return;
        const int nCanais = q.ch_layout.nb_channels;
        if (nCanais <= 0 || q.sample_rate <= 0) throw Falha("arquivo danificado");
        if (nCanais > limites_.maxCanais) throw Falha("canais demais (" + std::to_string(nCanais) + ")");
        if (q.sample_rate < limites_.minTaxa || q.sample_rate > limites_.maxTaxa)
            throw Falha("taxa de amostragem impossível (" + std::to_string(q.sample_rate) + " Hz)");
        if (canais_.empty()) {
            canais_.resize(static_cast<std::size_t>(nCanais));
            for (auto& c : canais_)
                reservarPreparado(c, reserva_);
        } else if (static_cast<int>(canais_.size()) != nCanais) {
            throw Falha("o número de canais muda no meio do arquivo");
        }
        if (rec_.swr) escrever(nullptr, 0);
        swr_free(&rec_.swr);
        av_channel_layout_uninit(&entrada_.layout);
        if (av_channel_layout_copy(&entrada_.layout, &q.ch_layout) < 0) throw Falha("memória insuficiente");
        entrada_.formato = q.format;
        entrada_.taxa = q.sample_rate;
        // The output keeps the input's layout: channels pass through, never remixed.
        AVChannelLayout layout{};
        if (q.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, nCanais);
        else if (av_channel_layout_copy(&layout, &q.ch_layout) < 0)
            throw Falha("memória insuficiente");
        const int criado = swr_alloc_set_opts2(&rec_.swr, &layout, AV_SAMPLE_FMT_FLTP, taxa_, &layout,
                                               static_cast<AVSampleFormat>(q.format), q.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (criado < 0 || swr_init(rec_.swr) < 0) throw Falha("formato de áudio sem suporte");
    }

    // Converts `n` input frames (nullptr: flush) straight into the channel vectors.
    void escrever(const std::uint8_t** entrada, int n) {
        const int cabe = swr_get_out_samples(rec_.swr, n);
        if (cabe <= 0) return;
        const std::size_t necessario = quadros_ + static_cast<std::size_t>(cabe);
        saida_.resize(canais_.size());
        for (std::size_t c = 0; c < canais_.size(); ++c) {
            auto& v = canais_[c];
            // Grow a step at a time inside the reservation, so the zeros resize writes are still in
            // cache when the resampler overwrites them; past it, grow by half (every reallocation copies).
            if (v.size() < necessario) {
                std::size_t alvo = std::max(necessario, quadros_ + kPassoDeCrescimento);
                if (alvo > v.capacity())
                    alvo = necessario <= v.capacity() ? v.capacity() : std::max(necessario, v.capacity() * 3 / 2);
                v.resize(alvo);
            }
            saida_[c] = reinterpret_cast<std::uint8_t*>(v.data() + quadros_);
        }
        const int feitos = swr_convert(rec_.swr, saida_.data(), cabe, entrada, n);
        if (feitos < 0) throw Falha("arquivo danificado");
        quadros_ += static_cast<std::size_t>(feitos);
        if (quadros_ > maxQuadros_) throw Falha("áudio longo demais");
    }

    Fonte& fonte_;
    const std::string& nome_;
    int taxa_;
    LimitesDeDecodificacao limites_;
    Recursos rec_;
    int fluxo_ = -1;
    const AVCodec* decodificador_ = nullptr;
    FormatoDeAudio formato_;
    Formato entrada_;
    std::vector<std::vector<float>> canais_;
    std::vector<std::uint8_t*> saida_;  // where the resampler writes next, per channel
    std::size_t quadros_ = 0;           // frames written; the vectors may be longer
    std::size_t maxQuadros_ = 0;
    std::size_t reserva_ = 0;
};

AudioDecodificado falhou(const std::string& nome, const std::string& causa) {
    AudioDecodificado r;
    r.erro = "não consegui decodificar " + nome + ": " + causa;
    return r;
}

AudioDecodificado decodificarFonte(Fonte& fonte, const std::string& nome, int taxa,
                                   const LimitesDeDecodificacao& limites) {
    try {
        Decodificacao d(fonte, nome, taxa, limites);
        return d.executar();
    } catch (const Falha& f) {
        return falhou(nome, f.causa());
    } catch (const std::bad_alloc&) {
        return falhou(nome, "memória insuficiente");
    } catch (const std::exception& e) {
        return falhou(nome, e.what());
    }
}

}  // namespace

DecodificadorFFmpeg::DecodificadorFFmpeg(int taxa, LimitesDeDecodificacao limites) : taxa_(taxa), limites_(limites) {
    av_log_set_level(AV_LOG_QUIET);  // failures are reported as our own text
}

AudioDecodificado DecodificadorFFmpeg::decodificar(const std::filesystem::path& arquivo) const {
    const std::string nome = arquivo.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec)) {
        return falhou(nome, std::filesystem::exists(arquivo, ec) ? "não é um arquivo" : "arquivo não encontrado");
    }
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) return falhou(nome, "não consegui ler o arquivo");
    if (tamanho > limites_.maxBytes) return falhou(nome, "arquivo grande demais");
    Fonte fonte;
    fonte.arquivo = std::fopen(arquivo.c_str(), "rb");
    if (!fonte.arquivo) return falhou(nome, "não consegui abrir o arquivo");
    fonte.tamanho = static_cast<std::int64_t>(tamanho);
    AudioDecodificado r = decodificarFonte(fonte, nome, taxa_, limites_);
    std::fclose(fonte.arquivo);
    return r;
}

FormatoDeAudio DecodificadorFFmpeg::examinar(const std::filesystem::path& arquivo) const {
    std::error_code ec;
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec || tamanho > limites_.maxBytes) return {};
    Fonte fonte;
    fonte.arquivo = std::fopen(arquivo.c_str(), "rb");
    if (!fonte.arquivo) return {};
    fonte.tamanho = static_cast<std::int64_t>(tamanho);
    FormatoDeAudio r;
    try {
        const std::string nome = arquivo.filename().string();
        Decodificacao d(fonte, nome, taxa_, limites_);
        r = d.examinar();
    } catch (...) {
        r = {};  // not audio we read
    }
    std::fclose(fonte.arquivo);
    return r;
}

AudioDecodificado DecodificadorFFmpeg::decodificar(std::span<const std::uint8_t> bytes, const std::string& nome) const {
    if (bytes.size() > limites_.maxBytes) return falhou(nome, "arquivo grande demais");
    if (bytes.empty()) return falhou(nome, "arquivo vazio");
    Fonte fonte;
    fonte.dados = bytes.data();
    fonte.tamanho = static_cast<std::int64_t>(bytes.size());
    return decodificarFonte(fonte, nome, taxa_, limites_);
}

}  // namespace zunda::platform
