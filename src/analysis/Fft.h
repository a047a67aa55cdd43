#pragma once
// The FFT of the key detectors: in-place iterative radix-2 Cooley-Tukey,
// forward and unscaled, over separate real and imaginary arrays of 32-bit
// floats. Sums run in double and are stored back as float at every stage.
//
// Thread rules: pure, any thread.

#include <span>
#include <vector>

namespace zunda::analysis {

// `re` and `im` have the same power-of-two size.
void fft(std::span<float> re, std::span<float> im);

// Periodic Hann window of size n: 0.5 - 0.5 cos(2 pi i / n).
std::vector<double> janelaHann(std::size_t n);

// Frequency in Hz of bin k of an n-point FFT at `taxa`.
inline double frequenciaDoBin(std::size_t k, double taxa, std::size_t n) {
    return static_cast<double>(k) * taxa / static_cast<double>(n);
}

// The frame `quadro` (as long as `janela`) windowed into `re` (imaginary part
// zeroed) and transformed; the magnitudes of bins 1..N/2-1 go to `mag` (index = bin).
void magnitudes(std::span<const float> quadro, const std::vector<double>& janela, std::vector<float>& re,
                std::vector<float>& im, std::vector<double>& mag);

// Plain average of every `fator` consecutive samples; a trailing remainder is dropped.
std::vector<float> decimar(std::span<const float> x, int fator);

}  // namespace zunda::analysis
