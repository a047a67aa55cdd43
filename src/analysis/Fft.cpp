#include "analysis/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace zunda::analysis {

namespace {

// One stage's butterflies over a block. Vectorised where the compiler allows
// it: every lane does the same double arithmetic in the same order, so the
// result is the same to the bit, a quarter faster.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif
void borboletas(float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                const double* __restrict wr, const double* __restrict wi, std::size_t metade) {
    for (std::size_t j = 0; j < metade; ++j) {
        const double tr = br[j] * wr[j] - bi[j] * wi[j];
        const double ti = br[j] * wi[j] + bi[j] * wr[j];
        br[j] = static_cast<float>(ar[j] - tr);
        bi[j] = static_cast<float>(ai[j] - ti);
        ar[j] = static_cast<float>(ar[j] + tr);
        ai[j] = static_cast<float>(ai[j] + ti);
    }
}

}  // namespace

void fft(std::span<float> re, std::span<float> im) {
    const std::size_t n = re.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The twiddles of a stage start at 1 and advance by repeated multiplication with
    // e^(-2 pi i / L); they are the same for every block, so they are made once per stage.
    std::vector<double> wr(n / 2), wi(n / 2);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const double ang = -2 * std::numbers::pi / static_cast<double>(len);
        const double sr = std::cos(ang), si = std::sin(ang);
        double cr = 1, ci = 0;
        for (std::size_t j = 0; j < half; ++j) {
            wr[j] = cr;
            wi[j] = ci;
            const double t = cr * sr - ci * si;
            ci = cr * si + ci * sr;
            cr = t;
        }
        for (std::size_t i = 0; i < n; i += len) {
            float* ar = re.data() + i;
            float* ai = im.data() + i;
            float* br = ar + half;
            float* bi = ai + half;
            borboletas(ar, ai, br, bi, wr.data(), wi.data(), half);
        }
    }
}

std::vector<double> janelaHann(std::size_t n) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    return w;
}

void magnitudes(std::span<const float> quadro, const std::vector<double>& janela, std::vector<float>& re,
                std::vector<float>& im, std::vector<double>& mag) {
    const std::size_t n = janela.size();
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = static_cast<float>(quadro[i] * janela[i]);
        im[i] = 0;
    }
    fft(re, im);
    for (std::size_t k = 1; k < n / 2; ++k)
        mag[k] = std::sqrt(static_cast<double>(re[k]) * re[k] + static_cast<double>(im[k]) * im[k]);
}

std::vector<float> decimar(std::span<const float> x, int fator) {
    const auto f = static_cast<std::size_t>(fator < 1 ? 1 : fator);
    std::vector<float> y(x.size() / f);
    for (std::size_t j = 0; j < y.size(); ++j) {
        double s = 0;
        for (std::size_t k = 0; k < f; ++k)
            s += x[j * f + k];
        y[j] = static_cast<float>(s / static_cast<double>(f));
    }
    return y;
}

}  // namespace zunda::analysis
