#include "engine/deck/VocoderDoDeck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zunda::engine {

namespace {

constexpr double kDoisPi = 2 * std::numbers::pi;
// Hann analysis × Hann synthesis overlapping by 3/4 sums to 1.5; kissfft's
// inverse transform multiplies by N.
constexpr float kEscala = 1.0f / (1.5f * VocoderDoDeck::N);
// Onset detector: blocks of 64 frames; an onset is a block whose first-difference
// energy passes 8 times the running level (plus a floor near -60 dBFS, so
// noise in a quiet passage is no onset).
constexpr int kBloco = 64;
constexpr double kSalto = 8;
constexpr double kPiso = kBloco * 1e-6;
// In a frame over an onset, a peak whose energy at least doubled takes the
// track's own phase: that is the attack, not a tone that goes on. Not below
// about 130 Hz (bin 6 at 44.1 kHz): there the kick's body and the bass share
// the bins, and a reset would jolt the bass on every kick. Instead the whole
// low end turns as one, by the rotation of what sounded there before (the
// bass): the bass goes on unbroken, and the kick's body, copied whole since the
// frames over an onset step by the output's hop, is only turned in phase as a
// block, which keeps its envelope. When nothing sounded there before (the low
// end of the track rises by more than 20 dB at the onset) the attack takes the
// track's phases there too.
constexpr float kSubiu = 2;
constexpr int kBinGrave = 6;
constexpr float kNadaAntes = 100;
// Peaks weaker than this (relative to the frame's strongest, in power, -100 dB)
// are not worth their own rotation; their bins join a neighbour's region.
constexpr float kPicoMinimo = 1e-10f;

std::array<float, VocoderDoDeck::N> makeHann() {
    std::array<float, VocoderDoDeck::N> w{};
    for (int i = 0; i < VocoderDoDeck::N; ++i)
        w[i] = static_cast<float>(0.5 - 0.5 * std::cos(kDoisPi * i / VocoderDoDeck::N));
    return w;
}

// Built before any audio thread runs.
const std::array<float, VocoderDoDeck::N> HANN = makeHann();

double principal(double x) noexcept {
    return x - kDoisPi * std::nearbyint(x / kDoisPi);
}

// Where the playhead will be after d frames at its speed, through a loop's wrap.
double adiante(double pos, double d, const deck::PassoDaLeitura& step) noexcept {
    double p = pos + d;
    if (step.wraps) {
        while (p >= step.end)
            p -= step.len;
        while (p < step.start)
            p += step.len;
    }
    return p;
}

bool iguais(const float* a, const float* b, std::int64_t frames, std::int64_t s) noexcept {
    if (s >= 0 && s + VocoderDoDeck::N <= frames) return std::equal(a + s, a + s + VocoderDoDeck::N, b + s);
    for (std::int64_t i = s; i < s + VocoderDoDeck::N; ++i)
        if (deck::sampleAt(a, frames, i) != deck::sampleAt(b, frames, i)) return false;
    return true;
}

float potencia(const kiss_fft_cpx& c) noexcept {
    return c.r * c.r + c.i * c.i;
}

}  // namespace

VocoderDoDeck::VocoderDoDeck()
    : fwd_(kiss_fftr_alloc(N, 0, nullptr, nullptr)), inv_(kiss_fftr_alloc(N, 1, nullptr, nullptr)) {}

VocoderDoDeck::~VocoderDoDeck() {
    kiss_fftr_free(fwd_);
    kiss_fftr_free(inv_);
}

void VocoderDoDeck::render(const AudioDaFaixa& track, float* left, float* right, int n, double& pos, double r,
                           const deck::PassoDaLeitura& step) noexcept {
    for (int f = 0; f < n;) {
        if (!started_ || readAt_ == H) nextHop(track, pos, r, step);
        const int len = std::min(n - f, H - readAt_);
        std::copy_n(out_[0].data() + readAt_, len, left + f);
        std::copy_n(out_[1].data() + readAt_, len, right + f);
        for (int k = 0; k < len; ++k)
            pos = step(pos, r);
        readAt_ += len;
        f += len;
    }
}

void VocoderDoDeck::nextHop(const AudioDaFaixa& track, double pos, double r,
                            const deck::PassoDaLeitura& step) noexcept {
    // The frame whose centre the output reaches N/2 frames from now.
    const double target = adiante(pos, r * (N / 2), step);
    if (!started_) {
        started_ = true;
        for (auto& a : acc_)
            a.fill(0);
        energia_ = -1;
        onset_ = INT64_MIN / 2;
        scanned_ = INT64_MIN / 4;
        travado_ = false;
        // The three frames before this one, made and dropped: the output starts
        // at full level instead of fading in over a frame.
        for (int k = 3; k >= 1; --k) {
            const auto a = std::llround(adiante(pos, r * (N / 2 - k * H), step));
            const bool fresh = k == 3 || std::fabs(static_cast<double>(a - aPrev_) - r * H) > N / 2;
            scanOnsets(track, a + N / 2);
            frame(track, a, fresh, false);
            emit();
        }
    }
    const double nominal = static_cast<double>(aPrev_) + r * H;
    const double desvio = target - nominal;
    std::int64_t a;
    bool fresh = false, locked = false;
    if (std::fabs(desvio) > N / 2) {  // a loop's wrap, or the rate jumped
        a = std::llround(target);
        fresh = true;
        scanOnsets(track, a + N / 2);
    } else {
        // Over an onset the frames step through the track at the output's own
        // hop, so every frame that holds the attack places it at the same time.
        // The run starts off the grid by half the drift it will build, so the
        // attack lands on the grid on average.
        // Any next frame lies within 2 hops (the fastest keylocked speed, 1.6,
        // plus the catch-up, moves 947 frames).
        scanOnsets(track, aPrev_ + 2 * H + N / 2);
        const auto livre = std::llround(nominal + std::clamp(desvio, -H / 4.0, H / 4.0));
        const auto preso = travado_ ? aPrev_ + H : std::llround(target - 1.5 * (1 - r) * H);
        auto sobre = [this](std::int64_t x) { return onset_ > x - N / 2 && onset_ <= x + N / 2; };
        locked = r > 0 && (sobre(livre) || sobre(preso)) && std::fabs(target - static_cast<double>(preso)) <= N / 4;
        a = locked ? preso : livre;
        if (locked && !travado_) graveLivre_ = graveSurge(track);
    }
    travado_ = locked;
    frame(track, a, fresh, locked);
    emit();
}

void VocoderDoDeck::scanOnsets(const AudioDaFaixa& track, std::int64_t upTo) noexcept {
    if (upTo - scanned_ > 8 * N || upTo < scanned_ - N) {  // somewhere new: learn its level first
        scanned_ = upTo - N;
        energia_ = -1;
    }
    const auto frames = static_cast<std::int64_t>(track.length());
    const float* x0 = track.channels[0].data();
    const float* x1 = track.channels.size() > 1 ? track.channels[1].data() : nullptr;
    auto em = [&](std::int64_t i) {
        return deck::sampleAt(x0, frames, i) + (x1 ? deck::sampleAt(x1, frames, i) : 0.0f);
    };
    while (scanned_ + kBloco <= upTo) {
        double e = 0;
        float antes = em(scanned_ - 1);
        for (std::int64_t i = scanned_; i < scanned_ + kBloco; ++i) {
            const float agora = em(i);
            const double d = agora - antes;
            e += d * d;
            antes = agora;
        }
        // The first block of a rise marks the onset; the blocks after it rise too.
        if (energia_ >= 0 && e > kSalto * energia_ + kPiso && scanned_ - onset_ > N / 2) onset_ = scanned_;
        energia_ = energia_ < 0 ? e : energia_ + 0.125 * (e - energia_);
        scanned_ += kBloco;
    }
}

bool VocoderDoDeck::graveSurge(const AudioDaFaixa& track) const noexcept {
    const auto frames = static_cast<std::int64_t>(track.length());
    const float* x0 = track.channels[0].data();
    const float* x1 = track.channels.size() > 1 ? track.channels[1].data() : nullptr;
    // One pole at about 140 Hz.
    double y = 0, antes = 0, depois = 0;
    for (std::int64_t i = onset_ - N; i < onset_ + N; ++i) {
        const double x = deck::sampleAt(x0, frames, i) + (x1 ? deck::sampleAt(x1, frames, i) : 0.0f);
        y += 0.02 * (x - y);
        (i < onset_ ? antes : depois) += y * y;
    }
    return depois > kNadaAntes * antes + kPiso;
}

void VocoderDoDeck::analyse(const float* x, std::int64_t frames, std::int64_t s, int c) noexcept {
    if (s >= 0 && s + N <= frames) {
        for (int k = 0; k < N; ++k)
            quadro_[k] = HANN[k] * x[s + k];
    } else {
        for (int k = 0; k < N; ++k)
            quadro_[k] = HANN[k] * deck::sampleAt(x, frames, s + k);
    }
    kiss_fftr(fwd_, quadro_.data(), x_[c].data());
}

kiss_fft_cpx VocoderDoDeck::rotation(int p, int hop, bool fresh, bool locked) const noexcept {
    constexpr kiss_fft_cpx kNenhuma{1, 0};
    if (fresh) return kNenhuma;
    if (locked) {
        const float antes = std::max({mag2Prev_[p - 1], mag2Prev_[p], mag2Prev_[p + 1]});
        if (mag2_[p] > kSubiu * antes) return kNenhuma;
    }
    // Over the output's own hop the track's phase advance is the right one.
    if (hop == H || hop == 0) return uPrev_[p];
    const int c = chans_ == 2 && potencia(x_[1][p]) > potencia(x_[0][p]) ? 1 : 0;
    const kiss_fft_cpx x = x_[c][p], xp = xPrev_[c][p], u = uPrev_[p];
    const float nx = std::sqrt(potencia(x)), np = std::sqrt(potencia(xp));
    if (nx <= 0 || np <= 0) return u;
    const double omega = kDoisPi * p / N;
    // The peak's frequency, from its phase advance over the analysis hop.
    const double avanco = std::atan2(x.i * xp.r - x.r * xp.i, x.r * xp.r + x.i * xp.i);
    const double desvio = principal(avanco - omega * hop);
    const auto giro = static_cast<float>(principal(omega * H + desvio * H / hop));
    // The new rotation turns the peak from its phase now to the one it had
    // at the last output frame (xp turned by u) advanced by that frequency over H.
    const kiss_fft_cpx antes{(xp.r * u.r - xp.i * u.i) / np, (xp.r * u.i + xp.i * u.r) / np};
    const kiss_fft_cpx desfaz{x.r / nx, -x.i / nx};
    const kiss_fft_cpx a{antes.r * desfaz.r - antes.i * desfaz.i, antes.r * desfaz.i + antes.i * desfaz.r};
    const float cg = std::cos(giro), sg = std::sin(giro);
    const kiss_fft_cpx v{a.r * cg - a.i * sg, a.r * sg + a.i * cg};
    // Renormalised: rounding must not let a rotation grow or shrink over the frames.
    const float nv = std::sqrt(potencia(v));
    return nv > 0 ? kiss_fft_cpx{v.r / nv, v.i / nv} : u;
}

void VocoderDoDeck::frame(const AudioDaFaixa& track, std::int64_t a, bool fresh, bool locked) noexcept {
    const auto frames = static_cast<std::int64_t>(track.length());
    const std::int64_t s = a - N / 2;
    const float* x0 = track.channels[0].data();
    const float* x1 = track.channels.size() > 1 ? track.channels[1].data() : x0;
    chans_ = x1 != x0 && !iguais(x0, x1, frames, s) ? 2 : 1;
    analyse(x0, frames, s, 0);
    if (chans_ == 2) {
        analyse(x1, frames, s, 1);
        if (chansPrev_ == 1) xPrev_[1] = xPrev_[0];
    }

    float maior = 0;
    for (int k = 0; k < kBins; ++k) {
        mag2_[k] = chans_ == 2 ? potencia(x_[0][k]) + potencia(x_[1][k]) : potencia(x_[0][k]);
        maior = std::max(maior, mag2_[k]);
    }
    const float piso = maior * kPicoMinimo;
    int np = 0;
    for (int k = 1; k < kBins - 1; ++k) {
        if (mag2_[k] > piso && mag2_[k] > mag2_[k - 1] && mag2_[k] >= mag2_[k + 1]) peaks_[np++] = k;
    }
    const int hop = static_cast<int>(a - aPrev_);
    kiss_fft_cpx grave{1, 0};
    const bool graveJunto = locked && !fresh && !graveLivre_;
    if (graveJunto) {
        int ancora = 1;
        for (int k = 2; k < kBinGrave; ++k)
            if (mag2Prev_[k] > mag2Prev_[ancora]) ancora = k;
        grave = rotation(ancora, hop, false, false);
    }
    if (np == 0) {
        u_.fill(kiss_fft_cpx{1, 0});
    } else {
        // Each peak rules the bins down to the weakest bin between it and the next.
        int lo = 0;
        for (int i = 0; i < np; ++i) {
            int hi = kBins;
            if (i + 1 < np) {
                hi = peaks_[i] + 1;
                for (int k = peaks_[i] + 1; k < peaks_[i + 1]; ++k)
                    if (mag2_[k] < mag2_[hi]) hi = k;
            }
            const kiss_fft_cpx u =
                graveJunto && peaks_[i] < kBinGrave ? grave : rotation(peaks_[i], hop, fresh, locked);
            std::fill(u_.begin() + lo, u_.begin() + hi, u);
            lo = hi;
        }
    }

    for (int c = 0; c < chans_; ++c) {
        const Espectro& x = x_[c];
        for (int k = 0; k < kBins; ++k)
            y_[k] = {x[k].r * u_[k].r - x[k].i * u_[k].i, x[k].r * u_[k].i + x[k].i * u_[k].r};
        kiss_fftri(inv_, y_.data(), quadro_.data());
        float* acc = acc_[c].data();
        for (int k = 0; k < N; ++k)
            acc[k] += quadro_[k] * HANN[k] * kEscala;
        if (chans_ == 1) {
            float* acc1 = acc_[1].data();
            for (int k = 0; k < N; ++k)
                acc1[k] += quadro_[k] * HANN[k] * kEscala;
        }
    }

    for (int c = 0; c < chans_; ++c)
        xPrev_[c] = x_[c];
    mag2Prev_ = mag2_;
    uPrev_ = u_;
    aPrev_ = a;
    chansPrev_ = chans_;
}

void VocoderDoDeck::emit() noexcept {
    for (int c = 0; c < 2; ++c) {
        float* acc = acc_[c].data();
        std::copy_n(acc, H, out_[c].data());
        std::memmove(acc, acc + H, sizeof(float) * (N - H));
        std::fill(acc + N - H, acc + N, 0.0f);
    }
    readAt_ = 0;
}

}  // namespace zunda::engine
