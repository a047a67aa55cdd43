#include "analysis/AnaliseEmFluxo.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/AnaliseEmBlocos.h"
#include "analysis/Loudness.h"
#include "analysis/Mono.h"

namespace zunda::analysis {

namespace {

// Blocks in flight between the two threads: enough to ride out the decoder's
// uneven pace, few enough to stay in cache.
constexpr std::size_t kEmVoo = 8;

// The mono blocks going from the decoding thread to the analysis thread, and
// the emptied buffers coming back, so no block is allocated twice.
class Esteira {
public:
    // Decoding thread: a buffer to fill (waits while every buffer is in flight).
    std::vector<float> livre() {
        std::unique_lock lock(mutex_);
        mudou_.wait(lock, [this] { return abortada_ || !livres_.empty() || criados_ < kEmVoo; });
        if (abortada_ || livres_.empty()) {
            ++criados_;
            return {};
        }
        std::vector<float> b = std::move(livres_.back());
        livres_.pop_back();
        return b;
    }
    // Decoding thread. False when the analysis gave up.
    bool entregar(std::vector<float> b) {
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
    // Analysis thread: the next block; false once closed and empty (or aborted).
    bool proximo(std::vector<float>& b) {
        std::unique_lock lock(mutex_);
        mudou_.wait(lock, [this] { return abortada_ || fechada_ || !cheios_.empty(); });
        if (abortada_ || cheios_.empty()) return false;
        b = std::move(cheios_.front());
        cheios_.pop_front();
        return true;
    }
    // Analysis thread.
    void devolver(std::vector<float> b) {
        std::lock_guard lock(mutex_);
        livres_.push_back(std::move(b));
        mudou_.notify_all();
    }
    // Analysis thread: it failed; the decoding stops at its next block.
    void abortar() {
        std::lock_guard lock(mutex_);
        abortada_ = true;
        mudou_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::vector<float>> cheios_;
    std::vector<std::vector<float>> livres_;
    std::size_t criados_ = 0;
    bool fechada_ = false, abortada_ = false;
};

// One thread that takes blocks from the decoding thread through its own
// conveyor and hands each to `trabalho`. A failure stops it and, through
// `aoFalhar`, the other consumers.
class Consumidor {
public:
    template <class F>
    void iniciar(F trabalho, std::function<void()> aoFalhar) {
        thread_ = std::thread([this, trabalho = std::move(trabalho), aoFalhar = std::move(aoFalhar)] {
            try {
                std::vector<float> b;
                while (esteira_.proximo(b)) {
                    trabalho(b);
                    esteira_.devolver(std::move(b));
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

// First pass: the decoding thread mixes and hands over; the rhythm, the
// harmony and the loudness (which needs the channels apart) each run on a
// thread of their own, so the decoding thread does little more than decode.
class Fluxo final : public platform::ReceptorDeBlocos {
public:
    explicit Fluxo(double sr) : sr_(sr) {}
    ~Fluxo() override { terminar(); }

    void inicio(int, int canais, std::size_t quadrosPrevistos) override {
        if (analise_) return;
        canaisDoMedidor_ = static_cast<std::size_t>(std::clamp(canais, 1, 2));
        loudness_.emplace(sr_, canais);
        analise_.emplace(sr_, quadrosPrevistos);
        auto abortar = [this] {
            for (Consumidor* c : {&ritmo_, &harmonia_, &medidor_})
                c->esteira().abortar();
        };
        ritmo_.iniciar([this](std::span<const float> b) { analise_->blocoDoRitmo(b); }, abortar);
        harmonia_.iniciar([this](std::span<const float> b) { analise_->blocoDaHarmonia(b); }, abortar);
        medidor_.iniciar(
            [this](std::span<const float> b) {
                const std::size_t nc = canaisDoMedidor_, n = b.size() / nc;
                const float* ponteiros[2] = {b.data(), b.data() + (nc > 1 ? n : 0)};
                loudness_->bloco(std::span(ponteiros, nc), n);
            },
            abortar);
    }

    bool bloco(std::span<const float* const> canais, std::size_t n) override {
        // The meter's channels side by side in one buffer.
        const std::size_t nc = std::min(canais.size(), canaisDoMedidor_);
        std::vector<float> l = medidor_.esteira().livre();
        l.resize(n * nc);
        for (std::size_t c = 0; c < nc; ++c)
            std::copy_n(canais[c], n, l.data() + c * n);
        if (!medidor_.esteira().entregar(std::move(l))) return false;
        std::vector<float> r = ritmo_.esteira().livre();
        r.resize(n);
        monoEsquerdaDireita(canais, n, r.data());
        std::vector<float> h = harmonia_.esteira().livre();
        h.assign(r.begin(), r.end());
        return ritmo_.esteira().entregar(std::move(r)) && harmonia_.esteira().entregar(std::move(h));
    }

    // Decoding thread, after the last block: waits for every consumer to take it all.
    void terminar() {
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
    double sr_;
    std::size_t canaisDoMedidor_ = 1;
    std::optional<AnaliseEmBlocos> analise_;
    std::optional<MedidorDeLoudness> loudness_;  // the meter's thread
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
