#include "analysis/CromaCurto.h"

#include <algorithm>
#include <cmath>

#include "analysis/Fft.h"
#include "analysis/Numeros.h"
#include "analysis/Tom.h"

namespace zunda::analysis {

CromaCurto::CromaCurto(double sr, std::size_t quadrosPrevistos) {
    if (!(sr > 0)) return;
    fator_ = static_cast<std::size_t>(std::max(1, arredondarInt(sr / 11025)));
    const double taxa = sr / static_cast<double>(fator_);
    notaDoBin_.assign(N / 2, -1);
    grave_.assign(N / 2, false);
    for (std::size_t k = 1; k < N / 2; ++k) {
        const double f = frequenciaDoBin(k, taxa, N);
        if (f < 40 || f > 2000) continue;
        notaDoBin_[k] = ((arredondarInt(notaExata(f)) % 12) + 12) % 12;
        grave_[k] = f < kTopoDoGrave;
    }
    janela_ = janelaHann(N);
    re_.resize(N);
    im_.resize(N);
    mag_.resize(N / 2);
    buf_.reserve(N);
    const std::size_t quadros = quadrosPrevistos / (N * fator_);
    agudos_.reserve(quadros);
    graves_.reserve(quadros);
}

double distanciaDeCroma(const std::array<double, 12>& a, const std::array<double, 12>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t c = 0; c < 12; ++c) {
        ab += a[c] * b[c];
        aa += a[c] * a[c];
        bb += b[c] * b[c];
    }
    return aa > 0 && bb > 0 ? 1 - ab / std::sqrt(aa * bb) : 0;
}

void CromaCurto::quadro() {
    magnitudes(buf_, janela_, re_, im_, mag_);
    buf_.clear();
    std::array<double, 12> a{}, g{};
    for (std::size_t k = 1; k < N / 2; ++k) {
        const int c = notaDoBin_[k];
        if (c < 0) continue;
        (grave_[k] ? g : a)[static_cast<std::size_t>(c)] += mag_[k];
    }
    auto normalizar = [](const std::array<double, 12>& v) {
        double s = 0;
        for (double x : v)
            s += x;
        Croma r{};
        if (s > 0)
            for (std::size_t i = 0; i < 12; ++i)
                r[i] = static_cast<float>(v[i] / s);
        return r;
    };
    agudos_.push_back(normalizar(a));
    graves_.push_back(normalizar(g));
}

}  // namespace zunda::analysis
