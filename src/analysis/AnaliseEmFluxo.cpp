#include "analysis/AnaliseEmFluxo.h"

#include <condition_variable>
#include <deque>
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

// First pass: the decoding thread mixes and hands over; the analysis runs on its own thread.
class Fluxo final : public platform::ReceptorDeBlocos {
public:
    explicit Fluxo(double sr) : sr_(sr) {}
    ~Fluxo() override { terminar(); }

    void inicio(int, int canais, std::size_t quadrosPrevistos) override {
        if (analise_) return;
        loudness_.emplace(sr_, canais);
        analise_.emplace(sr_, quadrosPrevistos);
        analista_ = std::thread([this] { analisar(); });
    }

    bool bloco(std::span<const float* const> canais, std::size_t n) override {
        // Loudness needs the channels apart, so it is measured here, before the mix.
        loudness_->bloco(canais, n);
        std::vector<float> b = esteira_.livre();
        b.resize(n);
        monoEsquerdaDireita(canais, n, b.data());
        return esteira_.entregar(std::move(b));
    }

    // Decoding thread, after the last block: waits for the analysis to take it all.
    void terminar() {
        esteira_.fechar();
        if (analista_.joinable()) analista_.join();
    }

    std::optional<AnaliseEmBlocos>& analise() { return analise_; }
    double loudness() const { return loudness_ ? loudness_->integrada() : MedidorDeLoudness::kSemMedida; }
    std::exception_ptr falha() const { return falha_; }

private:
    void analisar() {
        try {
            std::vector<float> b;
            while (esteira_.proximo(b)) {
                analise_->bloco(b);
                esteira_.devolver(std::move(b));
            }
        } catch (...) {
            falha_ = std::current_exception();
            esteira_.abortar();
        }
    }

    double sr_;
    Esteira esteira_;
    std::optional<AnaliseEmBlocos> analise_;
    std::optional<MedidorDeLoudness> loudness_;  // decoding thread
    std::exception_ptr falha_;                   // written by the analysis thread, read after the join
    std::thread analista_;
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
