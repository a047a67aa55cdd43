#include "platform/ffmpeg/DecodificadorFFmpeg.h"

// Every byte reaches FFmpeg through our own I/O context (EntradaFFmpeg). The
// samples go either into whole channel vectors or, block by block, to a
// receptor that never needs the whole track in memory.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/MemoriaGrande.h"
#include "platform/ffmpeg/EntradaFFmpeg.h"

namespace zunda::platform {

namespace {

// Frames the output vectors grow by inside their reservation: 256 KB per channel, cache-sized.
constexpr std::size_t kPassoDeCrescimento = 64 * 1024;
// Frames per block handed to a receptor: small enough to stay in cache, large
// enough that the hand-over costs nothing.
constexpr std::size_t kQuadrosPorBloco = 16 * 1024;
// Packets the decoder may reject in a row before the file counts as damaged.
constexpr int kMaxErrosSeguidos = 500;
struct Recursos {
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pacote = nullptr;
    AVFrame* quadro = nullptr;

    ~Recursos() {
        av_frame_free(&quadro);
        av_packet_free(&pacote);
        swr_free(&swr);
        avcodec_free_context(&codec);
    }
};

// The resampler's settings, so a change in the middle of a stream is noticed.
struct Formato {
    AVChannelLayout layout{};
    int formato = -1;
    int taxa = 0;
};

class Decodificacao {
public:
    // With a receptor the samples go to it block by block; without one, into whole channel vectors.
    Decodificacao(Fonte& fonte, const std::string& nome, int taxa, const LimitesDeDecodificacao& limites,
                  ReceptorDeBlocos* receptor = nullptr)
        : fonte_(fonte), nome_(nome), taxa_(taxa), limites_(limites), receptor_(receptor) {}
    ~Decodificacao() { av_channel_layout_uninit(&entrada_.layout); }

    AudioDecodificado executar() {
        abrir();
        decodificarTudo();
        AudioDecodificado r;
        r.taxa = taxa_;
        r.formato = aberto_->formatoDeAudio();
        for (auto& c : canais_)
            c.resize(quadros_);
        r.canais = std::move(canais_);
        if (quadros_ == 0) throw Falha("não há áudio para decodificar");
        return r;
    }

    FimDaDecodificacao executarEmBlocos() {
        abrir();
        previstos_ = quadrosPrevistos(fonte_, nome_, taxa_);
        decodificarTudo();
        entregar();
        if (quadros_ == 0) throw Falha("não há áudio para decodificar");
        FimDaDecodificacao r;
        r.quadros = quadros_;
        r.taxa = taxa_;
        r.formato = aberto_->formatoDeAudio();
        return r;
    }

private:
    void abrir() {
        aberto_.emplace(fonte_, nome_);
        fluxo_ = aberto_->fluxo();
        const AVCodec* decodificador = aberto_->codec();
        if (!decodificador) throw Falha("formato de áudio sem suporte");
        const AVStream* fluxo = aberto_->formato()->streams[fluxo_];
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
        // A file that announces more than the limit is refused before a byte is
        // decoded (a deck would otherwise fill gigabytes first); one that lies
        // is stopped at the limit below.
        const AVFormatContext* formato = aberto_->formato();
        if (formato->duration > 0 && static_cast<double>(formato->duration) / AV_TIME_BASE > limites_.maxSegundos + 1)
            throw Falha("áudio longo demais");
        // Room for the announced length at once: growing a 50 MB vector step by step costs more than decoding.
        if (!receptor_ && formato->duration > 0) {
            const double segundos = static_cast<double>(formato->duration) / AV_TIME_BASE;
            if (segundos > 0 && segundos < limites_.maxSegundos)
                reserva_ = static_cast<std::size_t>(segundos * taxa_) + taxa_;
        }
    }

    void decodificarTudo() {
        int errosSeguidos = 0;
        for (;;) {
            const int lido = av_read_frame(aberto_->formato(), rec_.pacote);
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
                reservarPreparado(c, receptor_ ? kQuadrosPorBloco : reserva_);
            if (receptor_) receptor_->inicio(taxa_, nCanais, previstos_);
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

    // Converts `n` input frames (nullptr: flush) straight into the channel vectors:
    // after what they hold (whole), or into the open block (a receptor).
    void escrever(const std::uint8_t** entrada, int n) {
        const int cabe = swr_get_out_samples(rec_.swr, n);
        if (cabe <= 0) return;
        if (receptor_ && emBloco_ + static_cast<std::size_t>(cabe) > kQuadrosPorBloco) entregar();
        const std::size_t base = receptor_ ? emBloco_ : quadros_;
        const std::size_t necessario = base + static_cast<std::size_t>(cabe);
        saida_.resize(canais_.size());
        for (std::size_t c = 0; c < canais_.size(); ++c) {
            auto& v = canais_[c];
            if (receptor_) {
                if (v.size() < necessario) v.resize(std::max(necessario, kQuadrosPorBloco));
            } else if (v.size() < necessario) {
                // Grow a step at a time inside the reservation, so the zeros resize writes are still in
                // cache when the resampler overwrites them; past it, grow by half (every reallocation copies).
                std::size_t alvo = std::max(necessario, quadros_ + kPassoDeCrescimento);
                if (alvo > v.capacity())
                    alvo = necessario <= v.capacity() ? v.capacity() : std::max(necessario, v.capacity() * 3 / 2);
                v.resize(alvo);
            }
            saida_[c] = reinterpret_cast<std::uint8_t*>(v.data() + base);
        }
        const int feitos = swr_convert(rec_.swr, saida_.data(), cabe, entrada, n);
        if (feitos < 0) throw Falha("arquivo danificado");
        quadros_ += static_cast<std::size_t>(feitos);
        if (quadros_ > maxQuadros_) throw Falha("áudio longo demais");
        if (receptor_) {
            emBloco_ += static_cast<std::size_t>(feitos);
            if (emBloco_ >= kQuadrosPorBloco) entregar();
        }
    }

    // Hands the open block to the receptor.
    void entregar() {
        if (!receptor_ || emBloco_ == 0) return;
        blocos_.resize(canais_.size());
        for (std::size_t c = 0; c < canais_.size(); ++c)
            blocos_[c] = canais_[c].data();
        const std::size_t n = emBloco_;
        emBloco_ = 0;
        if (!receptor_->bloco(blocos_, n)) throw Falha("decodificação interrompida");
    }

    Fonte& fonte_;
    const std::string& nome_;
    int taxa_;
    LimitesDeDecodificacao limites_;
    Recursos rec_;
    int fluxo_ = -1;
    Formato entrada_;
    std::vector<std::vector<float>> canais_;
    std::vector<std::uint8_t*> saida_;  // where the resampler writes next, per channel
    std::size_t quadros_ = 0;           // frames written; the vectors may be longer
    std::size_t maxQuadros_ = 0;
    std::size_t reserva_ = 0;
    std::optional<Entrada> aberto_;
    ReceptorDeBlocos* receptor_;
    std::size_t previstos_ = 0;         // the length the file announces (blocks only)
    std::size_t emBloco_ = 0;           // frames in the open block
    std::vector<const float*> blocos_;  // the channels handed over
};

template <class Resultado>
Resultado falhou(const std::string& nome, const std::string& causa) {
    Resultado r;
    r.erro = "não consegui decodificar " + nome + ": " + causa;
    return r;
}

// What every file must pass before it is opened: a regular file, not too large. Empty when it may go on.
template <class Resultado>
std::optional<Resultado> recusado(const std::filesystem::path& arquivo, const LimitesDeDecodificacao& limites,
                                  std::uintmax_t& tamanho) {
    const std::string nome = arquivo.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec)) {
        return falhou<Resultado>(nome,
                                 std::filesystem::exists(arquivo, ec) ? "não é um arquivo" : "arquivo não encontrado");
    }
    tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) return falhou<Resultado>(nome, "não consegui ler o arquivo");
    if (tamanho > limites.maxBytes) return falhou<Resultado>(nome, "arquivo grande demais");
    return std::nullopt;
}

// Runs `fazer` with the decoding's failures turned into the result's error text.
template <class Resultado, class Fazer>
Resultado protegido(const std::string& nome, Fazer&& fazer) {
    std::string causa;
    try {
        return fazer();
    } catch (const Falha& f) {
        causa = f.causa();
    } catch (const std::bad_alloc&) {
        causa = "memória insuficiente";
    } catch (const std::exception& e) {
        causa = e.what();
    }
    return falhou<Resultado>(nome, causa);
}

}  // namespace

DecodificadorFFmpeg::DecodificadorFFmpeg(int taxa, LimitesDeDecodificacao limites) : taxa_(taxa), limites_(limites) {
    av_log_set_level(AV_LOG_QUIET);  // failures are reported as our own text
}

AudioDecodificado DecodificadorFFmpeg::decodificar(const std::filesystem::path& arquivo) const {
    std::uintmax_t tamanho = 0;
    if (auto r = recusado<AudioDecodificado>(arquivo, limites_, tamanho)) return *r;
    const std::string nome = arquivo.filename().string();
    Fonte fonte(arquivo.c_str(), static_cast<std::int64_t>(tamanho));
    if (!fonte.ok()) return falhou<AudioDecodificado>(nome, "não consegui abrir o arquivo");
    return protegido<AudioDecodificado>(nome, [&] { return Decodificacao(fonte, nome, taxa_, limites_).executar(); });
}

AudioDecodificado DecodificadorFFmpeg::decodificar(std::span<const std::uint8_t> bytes, const std::string& nome) const {
    if (bytes.size() > limites_.maxBytes) return falhou<AudioDecodificado>(nome, "arquivo grande demais");
    if (bytes.empty()) return falhou<AudioDecodificado>(nome, "arquivo vazio");
    Fonte fonte(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return protegido<AudioDecodificado>(nome, [&] { return Decodificacao(fonte, nome, taxa_, limites_).executar(); });
}

FormatoDeAudio DecodificadorFFmpeg::examinar(const std::filesystem::path& arquivo) const {
    std::uintmax_t tamanho = 0;
    if (recusado<AudioDecodificado>(arquivo, limites_, tamanho)) return {};
    Fonte fonte(arquivo.c_str(), static_cast<std::int64_t>(tamanho));
    if (!fonte.ok()) return {};
    try {
        const Entrada e(fonte, arquivo.filename().string());
        // Audio we could not decode is not audio we read.
        return e.codec() ? e.formatoDeAudio() : FormatoDeAudio{};
    } catch (...) {
        return {};
    }
}

FimDaDecodificacao DecodificadorFFmpeg::decodificarEmBlocos(const std::filesystem::path& arquivo,
                                                            ReceptorDeBlocos& receptor) const {
    std::uintmax_t tamanho = 0;
    if (auto r = recusado<FimDaDecodificacao>(arquivo, limites_, tamanho)) return *r;
    const std::string nome = arquivo.filename().string();
    Fonte fonte(arquivo.c_str(), static_cast<std::int64_t>(tamanho));
    if (!fonte.ok()) return falhou<FimDaDecodificacao>(nome, "não consegui abrir o arquivo");
    return protegido<FimDaDecodificacao>(
        nome, [&] { return Decodificacao(fonte, nome, taxa_, limites_, &receptor).executarEmBlocos(); });
}

}  // namespace zunda::platform
