#pragma once
// export.pdb read as the published format notes describe it, written from
// them alone and never from this program's writer or reader: its own offsets,
// its own page walk, its own string decoding. Tests that must judge a drive
// with a reader the writer cannot fool (a race, a crash) read it with this.
//
// - File header: u32 0, u32 page length, u32 table count, ..., then at 0x1C
//   one 16-byte pointer per table: u32 type, u32 empty candidate, u32 first
//   page, u32 last page. Little-endian throughout.
// - A table is pages chained by the next-page field at 0x0C, from the first
//   page to the last. Page header: 0x08 type, 0x18 row counts (13 bits of row
//   offsets), 0x1B flags (bit 0x40 set: no rows here). The heap starts at 0x28.
// - Rows are found from the page end in groups of 16, 0x24 bytes a group:
//   presence flags 4 bytes before the group's end, row r's heap offset at
//   6 + 2r before it.
// - A track row: 0x10 file size, 0x38 tempo x 100, 0x48 id, 0x54 duration in
//   seconds, and from 0x5E 21 u16 string offsets from the row's start; string
//   14 the analysis path, 17 the title, 20 the music file's path.
// - A string: a first byte with bit 0 set is a short ASCII one of (byte >> 1)
//   bytes with that byte; 0x40 long ASCII and 0x90 UTF-16LE carry a u16 length
//   (of the whole string) and a pad byte first.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "LeitorDasNotas.h"

namespace zunda::testing::notas {

struct FaixaDoPdb {
    std::uint32_t id = 0;
    std::uint32_t tamanho = 0;  // of the music file, bytes
    double bpm = 0;
    std::uint32_t segundos = 0;
    std::string titulo, caminho, analise;  // UTF-8
};

namespace pdb {

inline std::uint32_t u32le(const std::vector<std::uint8_t>& b, std::size_t o) {
    if (o + 4 > b.size()) throw std::runtime_error("export.pdb: u32 fora do arquivo em " + std::to_string(o));
    return std::uint32_t{b[o]} | std::uint32_t{b[o + 1]} << 8 | std::uint32_t{b[o + 2]} << 16 |
           std::uint32_t{b[o + 3]} << 24;
}
inline std::uint16_t u16le(const std::vector<std::uint8_t>& b, std::size_t o) {
    if (o + 2 > b.size()) throw std::runtime_error("export.pdb: u16 fora do arquivo em " + std::to_string(o));
    return static_cast<std::uint16_t>(b[o] | b[o + 1] << 8);
}

// The string at `o`, none of it past `fim` (the page's end).
inline std::string texto(const std::vector<std::uint8_t>& b, std::size_t o, std::size_t fim) {
    if (o >= fim) throw std::runtime_error("export.pdb: texto fora da página");
    const std::uint8_t tipo = b[o];
    if (tipo & 1) {
        const std::size_t n = tipo >> 1;
        if (n == 0 || o + n > fim) throw std::runtime_error("export.pdb: texto curto passa da página");
        return std::string(b.begin() + static_cast<long>(o) + 1, b.begin() + static_cast<long>(o + n));
    }
    const std::size_t n = u16le(b, o + 1);
    if (n < 4 || o + n > fim) throw std::runtime_error("export.pdb: texto longo passa da página");
    if (tipo == 0x40) return std::string(b.begin() + static_cast<long>(o) + 4, b.begin() + static_cast<long>(o + n));
    if (tipo != 0x90) throw std::runtime_error("export.pdb: texto de tipo " + std::to_string(tipo));
    std::string r;
    for (std::size_t i = o + 4; i + 1 < o + n; i += 2) {
        char32_t c = u16le(b, i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < o + n) {
            const char32_t baixo = u16le(b, i + 2);
            c = 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00);
            i += 2;
        }
        anexarUtf8(r, c);
    }
    return r;
}

}  // namespace pdb

// Every track row of the file; throws on the first thing the notes' layout
// does not allow (a page out of the file, a loop in the chain, a string past
// its page).
inline std::vector<FaixaDoPdb> faixasDoPdb(const std::vector<std::uint8_t>& b) {
    using pdb::u16le;
    using pdb::u32le;
    const std::uint32_t pagina = u32le(b, 4), tabelas = u32le(b, 8);
    if (pagina < 512 || b.size() % pagina != 0) throw std::runtime_error("export.pdb: páginas de tamanho estranho");
    std::vector<FaixaDoPdb> r;
    for (std::uint32_t t = 0; t < tabelas; ++t) {
        const std::size_t ponteiro = 0x1C + 16 * std::size_t{t};
        if (u32le(b, ponteiro) != 0) continue;  // tracks are table type 0
        const std::uint32_t ultima = u32le(b, ponteiro + 12);
        std::uint32_t atual = u32le(b, ponteiro + 8);
        for (std::size_t visitadas = 0;; ++visitadas) {
            if (visitadas > b.size() / pagina) throw std::runtime_error("export.pdb: páginas em laço");
            const std::size_t base = std::size_t{atual} * pagina, fim = base + pagina;
            if (fim > b.size()) throw std::runtime_error("export.pdb: página " + std::to_string(atual) + " fora");
            if (u32le(b, base + 8) != 0) throw std::runtime_error("export.pdb: página de outra tabela");
            const bool semLinhas = b[base + 0x1B] & 0x40;
            const std::uint32_t linhas = semLinhas ? 0 : (u32le(b, base + 0x18) & 0x1FFF);
            for (std::uint32_t k = 0; k < linhas; ++k) {
                const std::size_t grupo = fim - 0x24 * (k / 16);
                if (!(u16le(b, grupo - 4) >> (k % 16) & 1)) continue;
                const std::size_t linha = base + 0x28 + u16le(b, grupo - 6 - 2 * (k % 16));
                if (linha + 0x88 > fim) throw std::runtime_error("export.pdb: linha passa da página");
                auto cadeia = [&](int i) { return pdb::texto(b, linha + u16le(b, linha + 0x5E + 2 * i), fim); };
                FaixaDoPdb f;
                f.tamanho = u32le(b, linha + 0x10);
                f.bpm = u32le(b, linha + 0x38) / 100.0;
                f.id = u32le(b, linha + 0x48);
                f.segundos = u16le(b, linha + 0x54);
                f.analise = cadeia(14);
                f.titulo = cadeia(17);
                f.caminho = cadeia(20);
                r.push_back(std::move(f));
            }
            if (atual == ultima) break;
            atual = u32le(b, base + 0x0C);
        }
    }
    return r;
}

}  // namespace zunda::testing::notas
