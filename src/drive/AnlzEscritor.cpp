// montarDat, montarExt and gradeFixa. Sections are written in one pass, each
// length patched once its body is known; layout in AnlzFormato.h.
#include <algorithm>
#include <cmath>

#include "drive/Anlz.h"
#include "drive/AnlzFormato.h"
#include "drive/Utf16.h"
#include "library/Faixa.h"

namespace zunda::drive {

using namespace anlz;

namespace {

std::uint32_t maisProximo(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(std::floor(v + 0.5));
}

std::uint8_t ate(std::uint8_t v, std::uint8_t maximo) {
    return std::min(v, maximo);
}

// Opens a section: tag, header length, a placeholder for the section length.
std::size_t abrir(Bytes& b, const char (&tag)[5], std::uint32_t cabecalho) {
    const std::size_t inicio = b.size();
    b.insert(b.end(), tag, tag + 4);
    anexarU32BE(b, cabecalho);
    anexarU32BE(b, 0);
    return inicio;
}

void fechar(Bytes& b, std::size_t inicio) {
    escreverU32BE(&b[inicio + 8], static_cast<std::uint32_t>(b.size() - inicio));
}

// The detail sections hold tens of thousands of points: sized once, then filled.
std::uint8_t* crescer(Bytes& b, std::size_t n) {
    const std::size_t antes = b.size();
    b.resize(antes + n);
    return b.data() + antes;
}

void anexarUtf16BE(Bytes& b, const std::u16string& u) {
    for (char16_t c : u)
        anexarU16BE(b, c);
    anexarU16BE(b, 0);
}

void ppth(Bytes& b, const std::string& caminho) {
    const std::u16string u = paraUtf16(caminho);
    const std::size_t s = abrir(b, "PPTH", 16);
    anexarU32BE(b, static_cast<std::uint32_t>(2 * (u.size() + 1)));
    anexarUtf16BE(b, u);
    fechar(b, s);
}

void pvbr(Bytes& b, const std::optional<std::vector<std::uint32_t>>& vbr) {
    const std::size_t s = abrir(b, "PVBR", 16);
    anexarU32BE(b, 0);
    for (std::uint32_t k = 0; k < kEntradasVbr; ++k)
        anexarU32BE(b, vbr && k < vbr->size() ? (*vbr)[k] : 0);
    fechar(b, s);
}

void pqtz(Bytes& b, const std::vector<Batida>& grade) {
    const std::size_t s = abrir(b, "PQTZ", 24);
    anexarU32BE(b, 0);
    anexarU32BE(b, 0x00080000);
    anexarU32BE(b, static_cast<std::uint32_t>(grade.size()));
    std::uint8_t* p = crescer(b, 8 * grade.size());
    for (const Batida& x : grade) {
        const auto tempo = static_cast<std::uint16_t>(std::min<std::uint32_t>(maisProximo(x.bpm * 100), 0xFFFF));
        p[0] = 0;
        p[1] = static_cast<std::uint8_t>(x.n);
        p[2] = static_cast<std::uint8_t>(tempo >> 8);
        p[3] = static_cast<std::uint8_t>(tempo);
        escreverU32BE(p + 4, maisProximo(x.ms));
        p += 8;
    }
    fechar(b, s);
}

// A fixed-width preview; a shorter source leaves zero columns at the end.
void preview(Bytes& b, const char (&tag)[5], std::uint32_t colunas, const std::vector<std::uint8_t>& h,
             const std::vector<std::uint8_t>* w, std::uint8_t maxH) {
    const std::size_t s = abrir(b, tag, 20);
    anexarU32BE(b, colunas);
    anexarU32BE(b, 0x00010000);
    for (std::uint32_t c = 0; c < colunas; ++c) {
        const std::uint8_t altura = c < h.size() ? ate(h[c], maxH) : 0;
        const std::uint8_t brilho = w && c < w->size() ? ate((*w)[c], 7) : 0;
        anexarU8(b, static_cast<std::uint8_t>(altura | brilho << 5));
    }
    fechar(b, s);
}

void pwv3(Bytes& b, const analysis::OndasCdj::Detalhe& d) {
    const std::size_t s = abrir(b, "PWV3", 24);
    const std::size_t n = d.h.size();
    anexarU32BE(b, 1);
    anexarU32BE(b, static_cast<std::uint32_t>(n));
    anexarU32BE(b, 0x00960000);
    // Local restrict pointers: byte stores may alias anything, and without them
    // the loops reload the vectors' data pointers on every point.
    std::uint8_t* __restrict p = crescer(b, n);
    const std::uint8_t* __restrict h = d.h.data();
    const std::uint8_t* __restrict w = d.w.data();
    const std::size_t comBrilho = std::min(n, d.w.size());
    for (std::size_t i = 0; i < comBrilho; ++i) {
        p[i] = static_cast<std::uint8_t>(std::min<unsigned>(h[i], 31) | std::min<unsigned>(w[i], 7) << 5);
    }
    for (std::size_t i = comBrilho; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(std::min<unsigned>(h[i], 31));
    fechar(b, s);
}

void pwv5(Bytes& b, const std::vector<std::array<std::uint8_t, 4>>& cor) {
    const std::size_t s = abrir(b, "PWV5", 24);
    const std::size_t n = cor.size();
    anexarU32BE(b, 2);
    anexarU32BE(b, static_cast<std::uint32_t>(n));
    anexarU32BE(b, 0x00960305);
    static_assert(sizeof(std::array<std::uint8_t, 4>) == 4, "colour points are read as a flat byte array");
    std::uint8_t* __restrict p = crescer(b, 2 * n);
    const std::uint8_t* __restrict c = cor.empty() ? nullptr : cor.front().data();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned v = std::min<unsigned>(c[4 * i], 7) << 13 | std::min<unsigned>(c[4 * i + 1], 7) << 10 |
                           std::min<unsigned>(c[4 * i + 2], 7) << 7 | std::min<unsigned>(c[4 * i + 3], 31) << 2;
        p[2 * i] = static_cast<std::uint8_t>(v >> 8);
        p[2 * i + 1] = static_cast<std::uint8_t>(v);
    }
    fechar(b, s);
}

void pwv4(Bytes& b, const std::vector<std::array<std::uint8_t, 6>>& colunas) {
    const std::size_t s = abrir(b, "PWV4", 24);
    anexarU32BE(b, 6);
    anexarU32BE(b, kColunasPwv4);
    anexarU32BE(b, 0);
    std::uint8_t* p = crescer(b, 6 * kColunasPwv4);
    for (std::size_t c = 0; c < kColunasPwv4 && c < colunas.size(); ++c) {
        for (std::size_t k = 0; k < 6; ++k)
            p[6 * c + k] = ate(colunas[c][k], analysis::OndasCdj::kMaxPrev1200);
    }
    fechar(b, s);
}

std::uint8_t tipoDoCue(const CueAnlz& c) {
    return c.loopMs > 0 ? 2 : 1;
}
std::uint32_t fimDoLoop(const CueAnlz& c) {
    return tipoDoCue(c) == 2 ? maisProximo(c.loopMs) : kSemLoop;
}
std::uint32_t numeroHot(const CueAnlz& c, std::uint32_t lista) {
    return lista == kListaHot ? static_cast<std::uint32_t>(std::max(0, c.hot)) : 0;
}

// The colour table's row (1-8) nearest the cue's colour; 0 without one.
std::uint8_t linhaDaCor(const CueAnlz& c) {
    return c.cor ? static_cast<std::uint8_t>(library::corDaFaixaMaisProxima(*c.cor & 0xFFFFFF)) : 0;
}

// The notes' sort pattern: ffff for the first cue, 0000 for the second, then
// each cue's own index.
std::uint16_t ordemDoCue(std::size_t i) {
    return i == 0 ? kSemVizinho : i == 1 ? 0 : static_cast<std::uint16_t>(i);
}

void pcob(Bytes& b, std::uint32_t lista, const std::vector<CueAnlz>& cues) {
    const std::size_t s = abrir(b, "PCOB", 24);
    anexarU32BE(b, lista);
    anexarU16BE(b, 0);
    anexarU16BE(b, static_cast<std::uint16_t>(cues.size()));
    anexarU32BE(b, 0);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const CueAnlz& c = cues[i];
        b.insert(b.end(), {'P', 'C', 'P', 'T'});
        anexarU32BE(b, 0x1C);
        anexarU32BE(b, kPcpt);
        anexarU32BE(b, numeroHot(c, lista));
        anexarU32BE(b, c.status);
        anexarU32BE(b, 0x00010000);
        anexarU16BE(b, ordemDoCue(i));
        anexarU16BE(b, i + 1 == cues.size() ? kSemVizinho : static_cast<std::uint16_t>(i + 1));
        anexarU8(b, tipoDoCue(c));
        anexarU8(b, 0);
        anexarU16BE(b, 1000);
        anexarU32BE(b, maisProximo(c.ms));
        anexarU32BE(b, fimDoLoop(c));
        b.insert(b.end(), 16, 0);
    }
    fechar(b, s);
}

void pco2(Bytes& b, std::uint32_t lista, const std::vector<CueAnlz>& cues) {
    const std::size_t s = abrir(b, "PCO2", 20);
    anexarU32BE(b, lista);
    anexarU16BE(b, static_cast<std::uint16_t>(cues.size()));
    anexarU16BE(b, 0);
    for (const CueAnlz& c : cues) {
        const std::u16string nome = paraUtf16(c.nome);
        const std::uint32_t bytesDoNome = nome.empty() ? 0 : static_cast<std::uint32_t>(2 * (nome.size() + 1));
        b.insert(b.end(), {'P', 'C', 'P', '2'});
        anexarU32BE(b, 0x10);
        anexarU32BE(b, kPcp2SemNome + bytesDoNome);
        anexarU32BE(b, numeroHot(c, lista));
        anexarU8(b, tipoDoCue(c));
        anexarU8(b, 0);
        anexarU16BE(b, 1000);
        anexarU32BE(b, maisProximo(c.ms));
        anexarU32BE(b, fimDoLoop(c));
        anexarU8(b, lista == kListaMemoria ? linhaDaCor(c) : 0);
        anexarU8(b, 1);           // 1 in every entry the notes show
        b.insert(b.end(), 6, 0);  // no known use
        anexarU16BE(b, 0);
        anexarU16BE(b, 0);
        anexarU32BE(b, bytesDoNome);
        if (!nome.empty()) anexarUtf16BE(b, nome);
        if (lista == kListaHot && c.cor) {
            anexarU8(b, linhaDaCor(c));
            anexarU8(b, static_cast<std::uint8_t>(*c.cor >> 16));
            anexarU8(b, static_cast<std::uint8_t>(*c.cor >> 8));
            anexarU8(b, static_cast<std::uint8_t>(*c.cor));
        } else {
            b.insert(b.end(), 4, 0);  // the default green
        }
        b.insert(b.end(), 20, 0);  // no known use
    }
    fechar(b, s);
}

Bytes cabecalho() {
    Bytes b;
    b.reserve(4096);
    b.insert(b.end(), {'P', 'M', 'A', 'I'});
    anexarU32BE(b, kCabecalho);
    anexarU32BE(b, 0);
    anexarU32BE(b, 1);
    anexarU32BE(b, 0x00010000);
    anexarU32BE(b, 0x00010000);
    anexarU32BE(b, 0);
    return b;
}

void concluir(Bytes& b) {
    escreverU32BE(&b[8], static_cast<std::uint32_t>(b.size()));
}

const analysis::OndasCdj& ondasOuVazias(const EntradaAnlz& f) {
    static const analysis::OndasCdj vazias;
    return f.ondas ? *f.ondas : vazias;
}

}  // namespace

std::vector<Batida> gradeFixa(double bpm, double primeiroMs, double duracaoS, std::optional<double> compassoMs) {
    if (!(bpm > 0)) return {{1, 0, primeiroMs}};
    const double passo = 60000.0 / bpm;
    const double fim = duracaoS * 1000;
    std::vector<Batida> grade;
    if (primeiroMs < fim) grade.reserve(static_cast<std::size_t>((fim - primeiroMs) / passo) + 1);
    // The grid's first beat is beat n of its bar, counted back from bar 1.
    const long antes = compassoMs ? std::lround((*compassoMs - primeiroMs) / passo) : 0;
    int n = static_cast<int>(((-antes) % 4 + 4) % 4) + 1;
    for (double t = primeiroMs; t < fim; t += passo) {
        grade.push_back({n, bpm, t});
        n = n % 4 + 1;
    }
    return grade;
}

Bytes montarDat(const EntradaAnlz& f) {
    const analysis::OndasCdj& o = ondasOuVazias(f);
    Bytes b = cabecalho();
    ppth(b, f.caminho);
    pvbr(b, f.vbr);
    pqtz(b, gradeFixa(f.bpm, f.primeiroMs, f.duracao, f.compassoMs));
    preview(b, "PWAV", kColunasPwav, o.prev400.h, &o.prev400.w, 31);
    preview(b, "PWV2", kColunasPwv2, o.prev100.h, nullptr, 15);
    pcob(b, kListaHot, f.hotCues);
    pcob(b, kListaMemoria, f.memoria);
    concluir(b);
    return b;
}

Bytes montarExt(const EntradaAnlz& f) {
    const analysis::OndasCdj& o = ondasOuVazias(f);
    Bytes b = cabecalho();
    b.reserve(3 * o.detalhe.h.size() + 8192 + (o.prev1200.empty() ? 0 : 6 * kColunasPwv4) +
              200 * (f.hotCues.size() + f.memoria.size()));
    ppth(b, f.caminho);
    pwv3(b, o.detalhe);
    pcob(b, kListaHot, {});  // empty in the EXT: the cues are in PCO2 (AnlzFormato.h)
    pcob(b, kListaMemoria, {});
    pco2(b, kListaHot, f.hotCues);
    pco2(b, kListaMemoria, f.memoria);
    pwv5(b, o.cor);
    if (!o.prev1200.empty()) pwv4(b, o.prev1200);
    concluir(b);
    return b;
}

}  // namespace zunda::drive
