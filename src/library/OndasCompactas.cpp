#include "library/OndasCompactas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zunda::library {

namespace {

constexpr std::uint8_t kVersao = 2;
constexpr std::uint8_t kVersaoAntiga = 1;  // see the header

std::uint8_t limitar(std::uint8_t v, std::uint8_t max) {
    return std::min(v, max);
}

class Escritor {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::size_t n) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    void bloco(const std::vector<std::uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
    std::vector<std::uint8_t> bytes;
};

class Leitor {
public:
    explicit Leitor(std::span<const std::uint8_t> b) : b_(b) {}
    bool u8(std::uint8_t& v) {
        if (pos_ >= b_.size()) return false;
        v = b_[pos_++];
        return true;
    }
    bool u32(std::size_t& n) {
        if (b_.size() - pos_ < 4) return false;
        n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<std::size_t>(b_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    // A view of the next `n` elements of `tamanho` bytes, checked against what is left.
    bool pedaco(std::size_t n, std::size_t tamanho, std::span<const std::uint8_t>& p) {
        if (n > (b_.size() - pos_) / tamanho) return false;
        p = b_.subspan(pos_, n * tamanho);
        pos_ += n * tamanho;
        return true;
    }
    bool fim() const { return pos_ == b_.size(); }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

bool lerVetor(Leitor& l, std::size_t n, std::vector<std::uint8_t>& v) {
    std::span<const std::uint8_t> p;
    if (!l.pedaco(n, 1, p)) return false;
    v.assign(p.begin(), p.end());
    return true;
}

std::uint8_t arredondar(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

// A version 1 blob's colour preview and colour points, in today's forms.
void converterDaVersao1(OndasCdj& r) {
    constexpr double kTopo = OndasCdj::kMaxPrev1200;
    auto banda = [](double de31) { return arredondar(std::sqrt(std::min(1.0, de31 / 31)) * kTopo); };
    for (auto& c : r.prev1200) {
        const std::uint8_t brilho = arredondar(std::min<double>(c[0], 7) / 7 * kTopo);
        const double l = c[2], m = c[3], a = c[4];
        c = {brilho, brilho, banda(std::hypot(l, m)), banda(l), banda(m), banda(a)};
    }
    std::array<std::uint8_t, 3> maior{};
    for (const auto& p : r.cor) {
        for (std::size_t k = 0; k < 3; ++k)
            maior[k] = std::max(maior[k], p[k]);
    }
    for (auto& p : r.cor) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (maior[k] > 0) p[k] = arredondar(7.0 * p[k] / maior[k]);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> compactarOndas(const OndasCdj& o) {
    Escritor e;
    const std::size_t d = o.detalhe.h.size();
    e.bytes.reserve(64 + 3 * o.prev400.h.size() + o.prev100.h.size() + 6 * o.prev1200.size() + 3 * d);
    e.u8('Z');
    e.u8('O');
    e.u8(kVersao);
    // The two halves of a pair always have one length; a shorter one is padded with zeros.
    const std::size_t n400 = std::max(o.prev400.h.size(), o.prev400.w.size());
    e.u32(n400);
    for (std::size_t i = 0; i < n400; ++i)
        e.u8(i < o.prev400.h.size() ? o.prev400.h[i] : 0);
    for (std::size_t i = 0; i < n400; ++i)
        e.u8(i < o.prev400.w.size() ? o.prev400.w[i] : 0);
    e.u32(o.prev100.h.size());
    e.bloco(o.prev100.h);
    e.u32(o.prev1200.size());
    for (const auto& c : o.prev1200)
        e.bytes.insert(e.bytes.end(), c.begin(), c.end());
    const std::size_t nd = std::max(d, o.detalhe.w.size());
    e.u32(nd);
    for (std::size_t i = 0; i < nd; ++i) {
        const std::uint8_t h = i < d ? limitar(o.detalhe.h[i], 31) : 0;
        const std::uint8_t w = i < o.detalhe.w.size() ? limitar(o.detalhe.w[i], 7) : 0;
        e.u8(static_cast<std::uint8_t>(h | (w << 5)));
    }
    e.u32(o.cor.size());
    for (const auto& c : o.cor) {
        e.u16(static_cast<std::uint16_t>(limitar(c[0], 7) | (limitar(c[1], 7) << 3) | (limitar(c[2], 7) << 6) |
                                         (limitar(c[3], 31) << 9)));
    }
    return std::move(e.bytes);
}

std::optional<OndasCdj> expandirOndas(std::span<const std::uint8_t> blob) {
    Leitor l(blob);
    std::uint8_t z = 0, o = 0, versao = 0;
    if (!l.u8(z) || !l.u8(o) || !l.u8(versao) || z != 'Z' || o != 'O') return std::nullopt;
    if (versao != kVersao && versao != kVersaoAntiga) return std::nullopt;
    OndasCdj r;
    std::size_t n = 0;
    if (!l.u32(n) || !lerVetor(l, n, r.prev400.h) || !lerVetor(l, n, r.prev400.w)) return std::nullopt;
    if (!l.u32(n) || !lerVetor(l, n, r.prev100.h)) return std::nullopt;
    std::span<const std::uint8_t> p;
    if (!l.u32(n) || !l.pedaco(n, 6, p)) return std::nullopt;
    r.prev1200.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(r.prev1200[i].data(), p.data() + 6 * i, 6);
    if (!l.u32(n) || !l.pedaco(n, 1, p)) return std::nullopt;
    r.detalhe.h.resize(n);
    r.detalhe.w.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        r.detalhe.h[i] = p[i] & 0x1F;
        r.detalhe.w[i] = p[i] >> 5;
    }
    if (!l.u32(n) || !l.pedaco(n, 2, p)) return std::nullopt;
    r.cor.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned v = p[2 * i] | (p[2 * i + 1] << 8);
        r.cor[i] = {static_cast<std::uint8_t>(v & 7), static_cast<std::uint8_t>((v >> 3) & 7),
                    static_cast<std::uint8_t>((v >> 6) & 7), static_cast<std::uint8_t>((v >> 9) & 31)};
    }
    if (!l.fim()) return std::nullopt;
    if (versao == kVersaoAntiga) converterDaVersao1(r);
    return r;
}

}  // namespace zunda::library
