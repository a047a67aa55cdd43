#include "drive/ImpressaoDigital.h"

#include <vector>

namespace zunda::drive {

namespace {

constexpr std::uint64_t kPonta = 32 << 10;
constexpr std::uint64_t kAmostra = 4 << 10;
constexpr std::uint64_t kAmostras = 16;
constexpr std::uint64_t kInteiro = 2 * kPonta + kAmostras * kAmostra;

std::uint64_t trecho(platform::ArquivoDeEntrada& arquivo, std::uint64_t posicao, std::uint64_t n, std::uint64_t h,
                     std::vector<std::uint8_t>& bloco) {
    bloco.resize(static_cast<std::size_t>(n));
    std::size_t lidos = 0;
    while (lidos < bloco.size()) {
        const std::size_t k = arquivo.lerEm(posicao + lidos, std::span(bloco).subspan(lidos));
        if (k == 0) break;
        lidos += k;
    }
    return fnv1a(std::span(bloco).first(lidos), h);
}

}  // namespace

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t h) {
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t impressaoDoArquivo(platform::ArquivoDeEntrada& arquivo, std::uint64_t tamanho) {
    std::vector<std::uint8_t> bloco;
    if (tamanho <= kInteiro) return trecho(arquivo, 0, tamanho, kFnvInicio, bloco);
    std::uint64_t h = trecho(arquivo, 0, kPonta, kFnvInicio, bloco);
    const std::uint64_t meio = tamanho - 2 * kPonta - kAmostra;
    for (std::uint64_t k = 0; k < kAmostras; ++k)
        h = trecho(arquivo, kPonta + meio * k / (kAmostras - 1), kAmostra, h, bloco);
    return trecho(arquivo, tamanho - kPonta, kPonta, h, bloco);
}

}  // namespace zunda::drive
