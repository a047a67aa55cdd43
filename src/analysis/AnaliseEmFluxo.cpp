#include "analysis/AnaliseEmFluxo.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/AnaliseEmBlocos.h"
#include "analysis/Loudness.h"
#include "analysis/Mono.h"

namespace zunda::analysis {

namespace {

// Blocks in flight between the decoding thread and the analysis: enough to
// ride out the decoder's uneven pace, few enough to stay in cache.
constexpr std::size_t kEmVoo = 8;
// Frames handed over at once: every hand-off wakes three threads, and the
// decoding thread pays for each wake-up; a few of the decoder's blocks per
// hand-off make those few enough not to slow the decoding.
constexpr std::size_t kQuadrosPorEntrega = 48 * 1024;

// Decoded blocks gathered for the consumers, their first two channels side by
// side, read by every consumer; the last to let go of it gives it back to the Reserva.
struct Bloco {
    std::vector<float> amostras;  // channel c from c * capacidade
    std::size_t n = 0, canais = 1, capacidade = 0;
    const float* canal(std::size_t c) const { return amostras.data() + (c < canais ? c : 0) * capacidade; }
    // The mono mix the analysis reads, into `saida` (room for n).
    void mono(float* saida) const {
        const float* c[2] = {canal(0), canal(1)};
        monoEsquerdaDireita(std::span(c, canais), n, saida);
    }
};
using BlocoLido = std::shared_ptr<const Bloco>;

// The blocks' buffers, so none is allocated twice: the decoding thread takes
// one (waiting while all are in flight).
class Reserva {
public:
    // Decoding thread. Null once aborted.
    std::shared_ptr<Bloco> tomar() {
        std::unique_lock lock(mutex_);
        mudou_.wait(lock, [this] { return abortada_ || !livres_.empty() || criados_ < kEmVoo; });
        if (abortada_) return nullptr;
        std::unique_ptr<Bloco> b;
        if (livres_.empty()) {
            ++criados_;
            b = std::make_unique<Bloco>();
        } else {
            b = std::move(livres_.back());
            livres_.pop_back();
        }
        return {b.release(), [this](Bloco* x) { devolver(std::unique_ptr<Bloco>(x)); }};
    }
    void abortar() {
        std::lock_guard lock(mutex_);
        abortada_ = true;
        mudou_.notify_all();
    }

private:
    void devolver(std::unique_ptr<Bloco> b) {
        std::lock_guard lock(mutex_);
        livres_.push_back(std::move(b));
        mudou_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::vector<std::unique_ptr<Bloco>> livres_;
    std::size_t criados_ = 0;
    bool abortada_ = false;
};

// The blocks on their way from the decoding thread to one consumer.
class Esteira {
public:
    // Decoding thread. False when the analysis gave up.
    bool entregar(BlocoLido b) {
        std::lock_guard lock(mutex_);
        if (abortada_) return false;
        cheios_.push_back(std::move(b));
        mudou_.notify_all();
        return true;
    }
    // Decoding thread: no more blocks.
    void fechar() {
        std::lock_guard lock(mutex_);
        fechada_ = true;
        mudou_.notify_all();
    }
    // The consumer: the next block; false once closed and empty (or aborted).
    bool proximo(BlocoLido& b) {
        std::unique_lock lock(mutex_);
        mudou_.wait(lock, [this] { return abortada_ || fechada_ || !cheios_.empty(); });
        if (abortada_ || cheios_.empty()) return false;
        b = std::move(cheios_.front());
        cheios_.pop_front();
        return true;
    }
    // Any thread: a consumer failed; the decoding stops at its next block.
    void abortar() {
        std::lock_guard lock(mutex_);
        abortada_ = true;
        cheios_.clear();
        mudou_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<BlocoLido> cheios_;
    bool fechada_ = false, abortada_ = false;
};

// One thread that takes the blocks from its conveyor and hands each to
// `trabalho`. A failure stops it and, through `aoFalhar`, everything else.
class Consumidor {
public:
    template <class F>
    void iniciar(F trabalho, std::function<void()> aoFalhar) {
        thread_ = std::thread([this, trabalho = std::move(trabalho), aoFalhar = std::move(aoFalhar)]() mutable {
            try {
                BlocoLido b;
                while (esteira_.proximo(b)) {
                    trabalho(*b);
                    b.reset();
                }
            } catch (...) {
                falha_ = std::current_exception();
                aoFalhar();
            }
        });
    }
    Esteira& esteira() { return esteira_; }
    // Decoding thread: no more blocks; waits for the last to be taken.
    void terminar() {
        esteira_.fechar();
        if (thread_.joinable()) thread_.join();
    }
    std::exception_ptr falha() const { return falha_; }  // after terminar()

private:
    Esteira esteira_;
    std::exception_ptr falha_;
    std::thread thread_;
};

// First pass: the decoding thread only copies each block out; the rhythm, the
// harmony (each mixing its own mono) and the loudness (which needs the
// channels apart) run on threads of their own, so the decoding thread does
// little more than decode.
class Fluxo final : public platform::ReceptorDeBlocos {
public:
    explicit Fluxo(double sr) : sr_(sr) {}
    ~Fluxo() override { terminar(); }

    void inicio(int, int canais, std::size_t quadrosPrevistos) override {
        if (analise_) return;
        loudness_.emplace(sr_, canais);
        analise_.emplace(sr_, quadrosPrevistos);
        auto abortar = [this] {
            reserva_.abortar();
            for (Consumidor* c : {&ritmo_, &harmonia_, &medidor_})
                c->esteira().abortar();
        };
        // Each half of the analysis mixes its own mono from the shared block.
        using Metade = void (AnaliseEmBlocos::*)(std::span<const float>);
        auto comMono = [this](Metade metade) {
            return [this, metade, mono = std::vector<float>()](const Bloco& b) mutable {
                mono.resize(b.n);
                b.mono(mono.data());
                ((*analise_).*metade)(mono);
            };
        };
        ritmo_.iniciar(comMono(&AnaliseEmBlocos::blocoDoRitmo), abortar);
        harmonia_.iniciar(comMono(&AnaliseEmBlocos::blocoDaHarmonia), abortar);
        medidor_.iniciar(
            [this](const Bloco& b) {
                const float* c[2] = {b.canal(0), b.canal(1)};
                loudness_->bloco(std::span(c, b.canais), b.n);
            },
            abortar);
    }

    bool bloco(std::span<const float* const> canais, std::size_t n) override {
        const std::size_t nc = std::clamp<std::size_t>(canais.size(), 1, 2);
        if (aberto_ && (aberto_->n + n > aberto_->capacidade || aberto_->canais != nc) && !entregar()) return false;
        if (!aberto_) {
            aberto_ = reserva_.tomar();
            if (!aberto_) return false;
            aberto_->n = 0;
            aberto_->canais = nc;
            aberto_->capacidade = std::max(n, kQuadrosPorEntrega);
            if (aberto_->amostras.size() < aberto_->capacidade * nc) aberto_->amostras.resize(aberto_->capacidade * nc);
        }
        for (std::size_t c = 0; c < nc; ++c)
            std::copy_n(canais[c], n, aberto_->amostras.data() + c * aberto_->capacidade + aberto_->n);
        aberto_->n += n;
        return true;
    }

    // Decoding thread, after the last block: hands over what is gathered and
    // waits for every consumer to take it all.
    void terminar() {
        if (aberto_) entregar();
        ritmo_.terminar();
        harmonia_.terminar();
        medidor_.terminar();
    }

    std::optional<AnaliseEmBlocos>& analise() { return analise_; }
    double loudness() const { return loudness_ ? loudness_->integrada() : MedidorDeLoudness::kSemMedida; }
    // After terminar().
    std::exception_ptr falha() const {
        for (const Consumidor* c : {&ritmo_, &harmonia_, &medidor_})
            if (c->falha()) return c->falha();
        return nullptr;
    }

private:
    // The gathered frames to every consumer; false when the analysis gave up.
    bool entregar() {
        const BlocoLido lido = std::move(aberto_);
        aberto_.reset();
        bool ok = true;
        for (Consumidor* c : {&ritmo_, &harmonia_, &medidor_})
            ok = c->esteira().entregar(lido) && ok;
        return ok;
    }

    double sr_;
    std::optional<AnaliseEmBlocos> analise_;
    std::optional<MedidorDeLoudness> loudness_;  // the meter's thread
    Reserva reserva_;                            // before the consumers: their blocks go back to it
    std::shared_ptr<Bloco> aberto_;              // the frames being gathered, not yet handed over
    Consumidor ritmo_, harmonia_, medidor_;      // last: their threads stop before the rest goes
};

// Second pass, on the decoding thread alone: only waveforms and key, which are cheap.
class OutraPassagem final : public platform::ReceptorDeBlocos {
public:
    explicit OutraPassagem(AnaliseEmBlocos& a) : analise_(a) {}
    void inicio(int, int, std::size_t) override {}
    bool bloco(std::span<const float* const> canais, std::size_t n) override {
        mono_.resize(n);
        monoEsquerdaDireita(canais, n, mono_.data());
        analise_.bloco(mono_);
        return true;
    }

private:
    AnaliseEmBlocos& analise_;
    std::vector<float> mono_;
};

}  // namespace

AnaliseDoFluxo analisarEmFluxo(const platform::Decodificador& decodificador, const std::filesystem::path& arquivo) {
    AnaliseDoFluxo r;
    try {
        Fluxo fluxo(decodificador.taxa());
        const platform::FimDaDecodificacao fim = decodificador.decodificarEmBlocos(arquivo, fluxo);
        fluxo.terminar();
        r.passagens = 1;
        if (fluxo.falha()) {
            r.erro = mensagemDaFalha(fluxo.falha());
            return r;
        }
        if (!fim.ok()) {
            r.erro = fim.erro;
            return r;
        }
        r.duracao = fim.duracao();
        r.formato = fim.formato;
        AnaliseEmBlocos& analise = *fluxo.analise();
        if (analise.precisaDeOutraPassagem()) {
            analise.outraPassagem();
            OutraPassagem segunda(analise);
            const platform::FimDaDecodificacao outra = decodificador.decodificarEmBlocos(arquivo, segunda);
            r.passagens = 2;
            if (!outra.ok()) {
                r.erro = outra.erro;
                return r;
            }
        }
        r.resposta = analise.resultado();
        r.resposta.loudness = fluxo.loudness();
    } catch (...) {
        r = AnaliseDoFluxo{};
        r.erro = mensagemDaFalha(std::current_exception());
    }
    return r;
}

}  // namespace zunda::analysis
