#include "devices/TelaNXS2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devices/TabelasNXS2.h"

namespace zunda::devices {

void montarOnda(std::span<const float> picos, double b0, Onda& onda) {
    onda.barras.clear();
    onda.linhas.clear();
    if (picos.empty()) return;
    const auto n = static_cast<long long>(picos.size());
    const double meio = kOndaLargura / 2.0;
    for (int x = 0; x < kOndaLargura; x += kOndaPassoColuna) {
        const double b = b0 + ((x - meio) / kOndaLargura) * kOndaBatidas;
        long long i = static_cast<long long>(std::floor(16 * b)) % n;
        if (i < 0) i += n;  // before the first beat the window shows the track's end
        onda.barras.push_back({static_cast<double>(x), picos[static_cast<size_t>(i)] * kOndaAlturaMax, x < meio});
    }
    const double meiaJanela = kOndaBatidas / 2;
    for (double k = std::ceil(b0 - meiaJanela); k < b0 + meiaJanela; k += 1) {
        const double x = meio + ((k - b0) / kOndaBatidas) * kOndaLargura;
        onda.linhas.push_back({x, std::fmod(k, 4) == 0});
    }
}

std::string formatarTempoDaTela(double segundos, bool restante) {
    // Rounded to tenths before splitting, so 59.96 s reads 1:00.0, not 0:60.0.
    const long long decimos = std::llround(std::max(0.0, segundos) * 10);
    const long long minutos = decimos / 600;
    const long long resto = decimos % 600;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld.%lld", restante ? "-" : "", minutos, resto / 10, resto % 10);
    return buf;
}

std::string formatarBpm(double bpm) {
    if (bpm == 0 || !std::isfinite(bpm)) return "---.-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", bpm);
    return buf;
}

std::string formatarTempoPct(double pct) {
    const double arredondado = std::round(pct * 100) / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(arredondado));
    return std::string(arredondado < 0 ? "\u2212" : "+") + buf;
}

std::string formatarTempoDoJog(double segundos) {
    const long long s = static_cast<long long>(std::floor(std::max(0.0, segundos)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

namespace {

// The largest absolute value of every fourth sample from `de` to before `ate`;
// samples past the end are silence.
float picoDaColuna(std::span<const float> amostras, long long de, long long ate) {
    float m = 0;
    const auto n = static_cast<long long>(amostras.size());
    for (long long j = std::max(0LL, de); j < ate && j < n; j += 4)
        m = std::max(m, std::abs(amostras[static_cast<size_t>(j)]));
    return m;
}

void normalizar(std::vector<float>& picos) {
    float maior = 0;
    for (float p : picos)
        maior = std::max(maior, p);
    const float divisor = maior > 0 ? maior : 1;
    for (float& p : picos)
        p /= divisor;
}

bool tempoValido(double sampleRate, double bpm) {
    return bpm > 0 && sampleRate > 0 && std::isfinite(bpm) && std::isfinite(sampleRate);
}

}  // namespace

std::vector<float> calcularPicos(std::span<const float> amostras, double sampleRate, double bpm) {
    std::vector<float> picos;
    if (!tempoValido(sampleRate, bpm)) return picos;
    const double passo = (60 / bpm) * sampleRate / 16;
    const auto n = static_cast<size_t>(std::floor(static_cast<double>(amostras.size()) / passo));
    picos.resize(n);
    for (size_t i = 0; i < n; ++i)
        picos[i] = picoDaColuna(amostras, static_cast<long long>(std::floor(static_cast<double>(i) * passo)),
                                static_cast<long long>(std::floor(static_cast<double>(i + 1) * passo)));
    normalizar(picos);
    return picos;
}

std::vector<float> picosAlinhados(std::span<const float> amostras, double sampleRate, double bpm, double primeiro) {
    std::vector<float> picos;
    if (!tempoValido(sampleRate, bpm) || !std::isfinite(primeiro)) return picos;
    const double passo = (60 / bpm) * sampleRate / 16;
    const double colunas = std::floor((static_cast<double>(amostras.size()) - primeiro) / passo);
    picos.resize(static_cast<size_t>(std::max(1.0, colunas)));
    for (size_t i = 0; i < picos.size(); ++i) {
        const double i0 = primeiro + static_cast<double>(i) * passo;
        picos[i] = picoDaColuna(amostras, static_cast<long long>(std::floor(i0)),
                                static_cast<long long>(std::floor(i0 + passo)));
    }
    normalizar(picos);
    return picos;
}

LayoutDaTela layoutDaTela() {
    const double w = nxs2::kLargura;
    const double margem = kTelaMargem * w;
    const double espaco = kTelaEspaco * w;
    // A line is as tall as its largest text.
    const double altoTopo = kTelaTempo * w * 1.1;
    const double altoRodape = kTelaBpm * w * 1.1;
    const Caixa lcd = nxs2::LCD;
    LayoutDaTela l;
    l.largura = w;
    l.topo = {lcd.x0 + margem, lcd.y0 + margem, lcd.x1 - margem, lcd.y0 + margem + altoTopo};
    l.rodape = {lcd.x0 + margem, lcd.y1 - margem - altoRodape, lcd.x1 - margem, lcd.y1 - margem};
    l.faixa = {lcd.x0, l.topo.y1 + espaco, lcd.x1, l.rodape.y0 - espaco};
    return l;
}

}  // namespace zunda::devices
