#pragma once
// A player-side reading of ANLZ0000.EXT written from the published format notes
// alone, never from this program's writer or reader: its own offsets, its own
// section walk, and the drawing rule the notes' readers follow. Tests hold the
// writer to what such a reader gets out of the file.
//
// - PCO2/PCP2, read strictly: every entry to its full length (the comment, the
//   four hot cue colour bytes and the 20 bytes after them), inside its section,
//   the entries filling the section exactly.
// - PWV4 drawn as the notes' readers draw it: values masked to 7 bits, colour
//   red = byte 3 (low), green = byte 4 (mid), blue = byte 5 (high), scaled so the
//   largest is full; the front layer as high as byte 5, the back layer as high
//   as the largest of bytes 3 to 5.
// - PWV5: red, green, blue in the top three 3-bit fields, height in bits 2-6.
// - PPTH: the music file's path, UTF-16BE after a u32 length at 0x0C; PQTZ:
//   u32 beats at 0x14, then per beat u16 number, u16 tempo x 100, u32 ms;
//   PWV3: u32 entries at 0x10, 150 a second.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zunda::testing::notas {

inline std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t o) {
    if (o + 4 > b.size()) throw std::runtime_error("u32 fora do arquivo em " + std::to_string(o));
    return std::uint32_t{b[o]} << 24 | std::uint32_t{b[o + 1]} << 16 | std::uint32_t{b[o + 2]} << 8 | b[o + 3];
}
inline std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t o) {
    if (o + 2 > b.size()) throw std::runtime_error("u16 fora do arquivo em " + std::to_string(o));
    return static_cast<std::uint16_t>(b[o] << 8 | b[o + 1]);
}

struct Secao {
    std::string tag;
    std::size_t inicio = 0;  // of the tag, in the file
    std::uint32_t tamanho = 0;
};

// Sections from the PMAI header's length on, each by its len_tag.
inline std::vector<Secao> secoes(const std::vector<std::uint8_t>& b) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "PMAI") throw std::runtime_error("sem PMAI");
    std::vector<Secao> r;
    for (std::size_t o = u32(b, 4); o + 12 <= b.size();) {
        Secao s{std::string(b.begin() + static_cast<long>(o), b.begin() + static_cast<long>(o) + 4), o, u32(b, o + 8)};
        if (s.tamanho < 12 || o + s.tamanho > b.size()) throw std::runtime_error(s.tag + " passa do fim");
        r.push_back(s);
        o += s.tamanho;
    }
    return r;
}

inline void anexarUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a player takes from a track's analysis file to pair it with its row.
struct Identidade {
    std::string caminho;                 // PPTH, as UTF-8
    std::optional<double> bpm;           // the first beat's tempo, when the file has a grid
    std::optional<std::uint32_t> ondas;  // PWV3 entries, when the file has them
};

inline Identidade identidade(const std::vector<std::uint8_t>& b) {
    Identidade r;
    bool comCaminho = false;
    for (const Secao& s : secoes(b)) {
        if (s.tag == "PPTH") {
            const std::uint32_t n = u32(b, s.inicio + 0x0C);
            if (0x10 + std::size_t{n} > s.tamanho) throw std::runtime_error("PPTH passa do fim");
            std::u16string c;
            for (std::uint32_t i = 0; i + 2 <= n; i += 2)
                c += static_cast<char16_t>(u16(b, s.inicio + 0x10 + i));
            while (!c.empty() && c.back() == 0)
                c.pop_back();
            for (std::size_t i = 0; i < c.size(); ++i) {
                char32_t x = c[i];
                if (x >= 0xD800 && x < 0xDC00 && i + 1 < c.size())
                    x = 0x10000 + ((x - 0xD800) << 10) + (c[++i] - 0xDC00);
                anexarUtf8(r.caminho, x);
            }
            comCaminho = true;
        } else if (s.tag == "PQTZ") {
            const std::uint32_t batidas = u32(b, s.inicio + 0x14);
            if (0x18 + 8 * std::size_t{batidas} > s.tamanho) throw std::runtime_error("PQTZ passa do fim");
            if (batidas > 0) r.bpm = u16(b, s.inicio + 0x18 + 2) / 100.0;
        } else if (s.tag == "PWV3") {
            r.ondas = u32(b, s.inicio + 0x10);
            if (0x18 + std::size_t{*r.ondas} > s.tamanho) throw std::runtime_error("PWV3 passa do fim");
        }
    }
    if (!comCaminho) throw std::runtime_error("sem PPTH");
    return r;
}

struct CueEstendido {
    std::uint32_t lista = 0;  // 1 hot cues, 0 memory
    std::uint32_t hot = 0;
    std::uint8_t tipo = 0;
    std::uint32_t ms = 0;
    std::uint32_t loopMs = 0;
    std::uint8_t corDaMemoria = 0;  // 0x1C
    std::uint8_t byte1D = 0;
    std::u16string nome;
    std::array<std::uint8_t, 4> corDoHotCue{};
    std::uint32_t tamanho = 0;
};

// Every PCP2 entry of every PCO2 section; throws on the first one a strict
// reader refuses.
inline std::vector<CueEstendido> cuesEstendidos(const std::vector<std::uint8_t>& b) {
    std::vector<CueEstendido> r;
    for (const Secao& s : secoes(b)) {
        if (s.tag != "PCO2") continue;
        if (u32(b, s.inicio + 4) != 0x14) throw std::runtime_error("PCO2 com cabeçalho de outro tamanho");
        const std::uint32_t lista = u32(b, s.inicio + 0x0C);
        const std::uint16_t n = u16(b, s.inicio + 0x10);
        std::size_t o = s.inicio + 0x14;
        const std::size_t fim = s.inicio + s.tamanho;
        for (std::uint16_t k = 0; k < n; ++k) {
            if (o + 0x2C > fim ||
                std::string(b.begin() + static_cast<long>(o), b.begin() + static_cast<long>(o) + 4) != "PCP2")
                throw std::runtime_error("PCP2 " + std::to_string(k) + " não começa onde devia");
            CueEstendido c;
            c.lista = lista;
            c.tamanho = u32(b, o + 8);
            const std::uint32_t comentario = u32(b, o + 0x28);
            if (u32(b, o + 4) != 0x10) throw std::runtime_error("PCP2 com cabeçalho de outro tamanho");
            if (c.tamanho < 0x2C + comentario + 4 + 20)
                throw std::runtime_error("PCP2 " + std::to_string(k) + " curta: " + std::to_string(c.tamanho) +
                                         " bytes para um comentário de " + std::to_string(comentario));
            if (o + c.tamanho > fim) throw std::runtime_error("PCP2 passa do fim da seção");
            c.hot = u32(b, o + 0x0C);
            c.tipo = b[o + 0x10];
            c.ms = u32(b, o + 0x14);
            c.loopMs = u32(b, o + 0x18);
            c.corDaMemoria = b[o + 0x1C];
            c.byte1D = b[o + 0x1D];
            for (std::uint32_t i = 0; i + 2 <= comentario; i += 2)
                c.nome += static_cast<char16_t>(u16(b, o + 0x2C + i));
            if (!c.nome.empty() && c.nome.back() == 0) c.nome.pop_back();
            for (std::size_t i = 0; i < 4; ++i)
                c.corDoHotCue[i] = b[o + 0x2C + comentario + i];
            r.push_back(c);
            o += c.tamanho;
        }
        if (o != fim) throw std::runtime_error("PCO2 com bytes depois da última entrada");
    }
    return r;
}

struct Coluna {
    double r = 0, g = 0, b = 0;  // 0..1, the largest at 1 (all 0 for silence)
    int frente = 0, fundo = 0;   // layer heights, 0..127
};

inline Coluna colorir(int vermelho, int verde, int azul, int frente, int fundo) {
    Coluna c;
    const double maior = std::max({vermelho, verde, azul});
    if (maior > 0) c = {vermelho / maior, verde / maior, azul / maior, 0, 0};
    c.frente = frente;
    c.fundo = fundo;
    return c;
}

// Where a waveform section's entries start and how many there are, checked
// against the entry width the notes give.
inline std::pair<std::size_t, std::uint32_t> entradas(const std::vector<std::uint8_t>& b, const std::string& tag,
                                                      std::uint32_t largura) {
    for (const Secao& s : secoes(b)) {
        if (s.tag != tag) continue;
        const std::uint32_t n = u32(b, s.inicio + 0x10);
        if (u32(b, s.inicio + 0x0C) != largura || 0x18 + std::size_t{n} * largura > s.tamanho)
            throw std::runtime_error(tag + " malformada");
        return {s.inicio + 0x18, n};
    }
    throw std::runtime_error("sem " + tag);
}

// The colour preview as the notes' readers draw it.
inline std::vector<Coluna> desenharPwv4(const std::vector<std::uint8_t>& b) {
    const auto [inicio, n] = entradas(b, "PWV4", 6);
    std::vector<Coluna> r;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t o = inicio + 6 * k;
        const int baixo = b[o + 3] & 0x7F, medio = b[o + 4] & 0x7F, alto = b[o + 5] & 0x7F;
        r.push_back(colorir(baixo, medio, alto, alto, std::max({baixo, medio, alto})));
    }
    return r;
}

// The colour detail: channels 0..7 as 0..1, height 0..31 in both layers.
inline std::vector<Coluna> desenharPwv5(const std::vector<std::uint8_t>& b) {
    const auto [inicio, n] = entradas(b, "PWV5", 2);
    std::vector<Coluna> r;
    for (std::uint32_t k = 0; k < n; ++k) {
        const unsigned v = u16(b, inicio + 2 * k);
        const int altura = static_cast<int>(v >> 2 & 31);
        r.push_back({(v >> 13 & 7) / 7.0, (v >> 10 & 7) / 7.0, (v >> 7 & 7) / 7.0, altura, altura});
    }
    return r;
}

}  // namespace zunda::testing::notas
