#include "analysis/Tom.h"

// The key records, Camelot codes, the choice of key from a chroma, and the
// plain chromagram detector (the Zunda Key detector is in TomZunda.cpp).

#include <algorithm>
#include <cmath>

#include "analysis/Fft.h"
#include "analysis/Numeros.h"

namespace zunda::analysis {

const std::array<const char*, 12> NOMES_DAS_NOTAS = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::array<double, 12> MAIOR = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
const std::array<double, 12> MENOR = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

namespace {

// Camelot numbers by tonic.
constexpr int kCamelotMaior[12] = {8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1};
constexpr int kCamelotMenor[12] = {5, 12, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10};

double correlacao(const std::array<double, 12>& a, const std::array<double, 12>& b) {
    double ma = 0, mb = 0;
    for (int i = 0; i < 12; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= 12;
    mb /= 12;
    double num = 0, da = 0, db = 0;
    for (int i = 0; i < 12; ++i) {
        num += (a[i] - ma) * (b[i] - mb);
        da += (a[i] - ma) * (a[i] - ma);
        db += (b[i] - mb) * (b[i] - mb);
    }
    const double produto = da * db;
    return num / std::sqrt(produto == 0 ? 1 : produto);
}

}  // namespace

double notaExata(double f) {
    return 69 + 12 * std::log2(f / 440);
}

std::string camelotDe(int tonica, bool menor) {
    const int t = ((tonica % 12) + 12) % 12;
    return std::to_string(menor ? kCamelotMenor[t] : kCamelotMaior[t]) + (menor ? "A" : "B");
}

double correlacaoComTom(const std::array<double, 12>& chroma, int tonica, bool menor) {
    const std::array<double, 12>& perfil = menor ? MENOR : MAIOR;
    std::array<double, 12> girado{};
    for (int i = 0; i < 12; ++i)
        girado[i] = perfil[(i - tonica + 12) % 12];
    return correlacao(girado, chroma);
}

Tom escolherTom(const std::array<double, 12>& chroma) {
    double melhor = -2, segundo = -2;
    int tonica = 0;
    bool menor = false;
    for (int t = 0; t < 12; ++t) {
        for (bool m : {false, true}) {
            const std::array<double, 12>& perfil = m ? MENOR : MAIOR;
            std::array<double, 12> girado{};
            for (int i = 0; i < 12; ++i)
                girado[i] = perfil[(i - t + 12) % 12];
            const double r = correlacao(girado, chroma);
            if (r > melhor) {
                segundo = melhor;
                melhor = r;
                tonica = t;
                menor = m;
            } else if (r > segundo) {
                segundo = r;
            }
        }
    }
    Tom tom;
    tom.tonica = tonica;
    tom.menor = menor;
    tom.nome = std::string(NOMES_DAS_NOTAS[tonica]) + (menor ? "m" : "");
    tom.camelot = camelotDe(tonica, menor);
    tom.confianca = std::clamp((melhor - segundo) * 5, 0.0, 1.0);
    return tom;
}

Tom detectarTom(std::span<const float> x, double sr) {
    std::array<double, 12> chroma{};
    if (!(sr > 0)) return escolherTom(chroma);
    const int fator = std::max(1, static_cast<int>(std::floor(sr / 11025)));
    const std::vector<float> y = decimar(x, fator);
    const double taxa = sr / fator;
    constexpr std::size_t N = 4096;
    if (y.size() < N) return escolherTom(chroma);

    std::vector<int> classe(N / 2, -1);
    std::vector<double> peso(N / 2, 0);
    for (std::size_t k = 1; k < N / 2; ++k) {
        const double f = frequenciaDoBin(k, taxa, N);
        if (f < 55 || f > 2000) continue;
        const double exata = notaExata(f);
        const double inteira = arredondar(exata);
        if (std::abs(exata - inteira) > 0.35) continue;
        classe[k] = static_cast<int>(inteira) % 12;
        peso[k] = 1 / std::sqrt(f / 55);
    }
    const std::vector<double> janela = janelaHann(N);
    std::vector<float> re(N), im(N);
    std::vector<double> mag(N / 2);
    for (std::size_t inicio = 0; inicio + N <= y.size(); inicio += N) {
        magnitudes(std::span(y).subspan(inicio, N), janela, re, im, mag);
        std::array<double, 12> c{};
        for (std::size_t k = 1; k < N / 2; ++k)
            if (classe[k] >= 0) c[classe[k]] += mag[k] * peso[k];
        double total = 0;
        for (double v : c)
            total += v;
        if (total == 0) total = 1;
        for (int i = 0; i < 12; ++i)
            chroma[i] += c[i] / total;
    }
    return escolherTom(chroma);
}

}  // namespace zunda::analysis
