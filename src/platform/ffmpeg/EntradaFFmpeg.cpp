#include "platform/ffmpeg/EntradaFFmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstring>

namespace zunda::platform {

namespace {

constexpr int kTamanhoDoBloco = 64 * 1024;
const char* const kFormatosAceitos = "mp3,wav,w64,aiff,mov,mp4,m4a,aac,flac,ogg,caf";

int lerCb(void* opaco, std::uint8_t* buf, int n) {
    return static_cast<Fonte*>(opaco)->ler(buf, n);
}

std::int64_t buscarCb(void* opaco, std::int64_t offset, int whence) {
    return static_cast<Fonte*>(opaco)->buscar(offset, whence);
}

// Demuxers that would open other files (playlists, image sequences) get a refusal.
int recusarAbertura(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

bool ePcm(AVCodecID id) {
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The container by the name FormatoDeAudio uses.
std::string nomeDoConteiner(const AVInputFormat* f) {
    if (!f || !f->name) return {};
    const std::string nome = f->name;
    if (nome.starts_with("mov,mp4")) return "mp4";
    return nome;  // "mp3", "flac", "wav", "aiff", "ogg", "aac", "caf", "w64"
}

}  // namespace

Fonte::Fonte(const char* caminho, std::int64_t tamanho)
    : caminho_(caminho), arquivo_(std::fopen(caminho, "rb")), tamanho_(tamanho) {}

Fonte::Fonte(const std::uint8_t* dados, std::int64_t tamanho) : dados_(dados), tamanho_(tamanho) {}

Fonte::Fonte(const Fonte& outra)
    : caminho_(outra.caminho_),
      arquivo_(outra.caminho_ ? std::fopen(outra.caminho_, "rb") : nullptr),
      dados_(outra.dados_),
      tamanho_(outra.tamanho_) {}

Fonte::~Fonte() {
    if (arquivo_) std::fclose(arquivo_);
}

int Fonte::ler(std::uint8_t* buf, int n) {
    if (arquivo_) {
        const std::size_t lidos = std::fread(buf, 1, static_cast<std::size_t>(n), arquivo_);
        if (lidos == 0) return std::ferror(arquivo_) ? AVERROR(EIO) : AVERROR_EOF;
        pos_ += static_cast<std::int64_t>(lidos);
        return static_cast<int>(lidos);
    }
    const std::int64_t resta = tamanho_ - pos_;
    if (resta <= 0) return AVERROR_EOF;
    const int k = static_cast<int>(std::min<std::int64_t>(n, resta));
    std::memcpy(buf, dados_ + pos_, static_cast<std::size_t>(k));
    pos_ += k;
    return k;
}

std::int64_t Fonte::buscar(std::int64_t offset, int whence) {
    if (whence & AVSEEK_SIZE) return tamanho_;
    std::int64_t alvo = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            alvo = offset;
            break;
        case SEEK_CUR:
            alvo = pos_ + offset;
            break;
        case SEEK_END:
            alvo = tamanho_ + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (alvo < 0) return AVERROR(EINVAL);
    if (arquivo_) {
        if (fseeko(arquivo_, static_cast<off_t>(alvo), SEEK_SET) != 0) return AVERROR(EIO);
    } else if (alvo > tamanho_) {
        alvo = tamanho_;
    }
    pos_ = alvo;
    return alvo;
}

Entrada::Entrada(Fonte& fonte, const std::string& nome) {
    try {
        abrir(fonte, nome);
    } catch (...) {
        liberar();
        throw;
    }
}

void Entrada::abrir(Fonte& fonte, const std::string& nome) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kTamanhoDoBloco));
    if (!buffer) throw Falha("memória insuficiente");
    io_ = avio_alloc_context(buffer, kTamanhoDoBloco, 0, &fonte, &lerCb, nullptr, &buscarCb);
    if (!io_) {
        av_free(buffer);
        throw Falha("memória insuficiente");
    }
    formato_ = avformat_alloc_context();
    if (!formato_) throw Falha("memória insuficiente");
    formato_->pb = io_;
    formato_->flags |= AVFMT_FLAG_CUSTOM_IO;
    formato_->io_open = &recusarAbertura;
    AVDictionary* opcoes = nullptr;
    av_dict_set(&opcoes, "format_whitelist", kFormatosAceitos, 0);
    // On failure avformat_open_input frees the context (not our IO).
    const int aberto = avformat_open_input(&formato_, nome.c_str(), nullptr, &opcoes);
    av_dict_free(&opcoes);
    if (aberto < 0) {
        formato_ = nullptr;
        throw Falha("não é um arquivo de áudio reconhecido");
    }
    if (avformat_find_stream_info(formato_, nullptr) < 0) throw Falha("arquivo danificado");
    fluxo_ = av_find_best_stream(formato_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec_, 0);
    if (fluxo_ < 0) throw Falha("o arquivo não tem áudio");
    // Only the audio stream is read; cover art and the rest are skipped by the demuxer.
    for (unsigned i = 0; i < formato_->nb_streams; ++i) {
        if (static_cast<int>(i) != fluxo_) formato_->streams[i]->discard = AVDISCARD_ALL;
    }
}

Entrada::~Entrada() {
    liberar();
}

void Entrada::liberar() {
    avformat_close_input(&formato_);  // custom IO: the context stays ours
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
}

FormatoDeAudio Entrada::formatoDeAudio() const {
    FormatoDeAudio f;
    f.conteiner = nomeDoConteiner(formato_->iformat);
    const AVCodecParameters& p = *formato_->streams[fluxo_]->codecpar;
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
            if (ePcm(p.codec_id)) {
                f.codec = "pcm";
                f.bits = av_get_bits_per_sample(p.codec_id);
            }
        }
    }
    return f;
}

std::size_t quadrosPrevistos(const Fonte& fonte, const std::string& nome, int taxa) {
    try {
        Fonte outra(fonte);
        if (!outra.ok()) return 0;
        Entrada e(outra, nome);
        const AVStream* st = e.formato()->streams[e.fluxo()];
        const int taxaDoArquivo = st->codecpar->sample_rate;
        if (taxaDoArquivo <= 0 || taxa <= 0) return 0;
        const AVCodecParameters* par = st->codecpar;
        std::int64_t quadros = 0;
        if ((ePcm(par->codec_id) || par->codec_id == AV_CODEC_ID_VORBIS) && st->duration > 0) {
            // The header's count (PCM), or the last page's granule position (Ogg).
            quadros = av_rescale_q(st->duration, st->time_base, AVRational{1, taxaDoArquivo});
        } else {
            // AAC decoders give whole frames, whatever the container trims from the last one.
            const bool quadrosInteiros = par->codec_id == AV_CODEC_ID_AAC && par->frame_size > 0;
            AVPacket* p = av_packet_alloc();
            if (!p) return 0;
            std::int64_t duracao = 0, descartes = 0, pacotes = 0;
            bool semDuracao = false;
            while (av_read_frame(e.formato(), p) >= 0) {
                if (p->stream_index == e.fluxo()) {
                    ++pacotes;
                    semDuracao |= p->duration <= 0;
                    duracao += p->duration;
                    std::size_t tamanho = 0;
                    if (const std::uint8_t* d = av_packet_get_side_data(p, AV_PKT_DATA_SKIP_SAMPLES, &tamanho);
                        d && tamanho >= 8) {
                        descartes += static_cast<std::int64_t>(AV_RL32(d));
                        if (!quadrosInteiros) descartes += static_cast<std::int64_t>(AV_RL32(d + 4));
                    }
                }
                av_packet_unref(p);
            }
            av_packet_free(&p);
            if (quadrosInteiros)
                quadros = pacotes * par->frame_size - descartes;
            else if (!semDuracao)
                quadros = av_rescale_q(duracao, st->time_base, AVRational{1, taxaDoArquivo}) - descartes;
        }
        if (quadros <= 0) return 0;
        // The resampler gives the converted length rounded up.
        if (taxaDoArquivo != taxa) quadros = av_rescale_rnd(quadros, taxa, taxaDoArquivo, AV_ROUND_UP);
        return static_cast<std::size_t>(quadros);
    } catch (...) {
        return 0;
    }
}

}  // namespace zunda::platform
