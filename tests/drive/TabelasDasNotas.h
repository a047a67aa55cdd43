#pragma once
// Every table of export.pdb read the way the published notes of the format
// describe it, with nothing of the program's own reader or writer (the string
// decoding is PdbDasNotas.h's). Tests check what a player would list through
// it, so a fault the writer and the program's reader share still shows.
//
// From the notes: page 0 holds the page size at 0x04, the table count at 0x08
// and, from 0x1C, one 16-byte pointer per table (type, empty candidate, first
// page, last page). A page: its index at 0x04, its type at 0x08, the next page
// at 0x0C, num_rows_small (u8) at 0x18, page_flags at 0x1B (bit 0x40: not a data
// page), num_rows_large (u16) at 0x22 (taken when larger and not 0x1FFF: the
// older reading of the row count, where PdbDasNotas.h takes the newer 13-bit
// one; a file must read whole both ways), the heap from 0x28; row groups of 16
// from the page's end: present flags (u16) at -4, row offsets (u16, from the
// heap) at -6, -8, …

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "PdbDasNotas.h"

namespace zunda::testing::notas {

struct Tabelas {
    struct Faixa {
        std::uint32_t id = 0;
        std::uint8_t cor = 0;
        std::uint8_t estrelas = 0;
        std::string titulo, comentario, caminho, analise;
    };
    struct No {
        std::uint32_t id = 0, pai = 0, ordem = 0;
        bool pasta = false;
        std::string nome;
    };
    struct Entrada {
        std::uint32_t indice = 0, faixa = 0, playlist = 0;
        bool operator==(const Entrada&) const = default;
    };
    std::vector<Faixa> faixas;
    std::vector<No> arvore;
    std::vector<Entrada> entradas;
    std::map<std::uint32_t, std::string> cores;
    std::vector<No> historicos;             // id and name
    std::vector<Entrada> itensDoHistorico;  // indice = play order, playlist = history playlist
    std::map<std::uint32_t, std::vector<std::vector<std::uint8_t>>>
        linhas;  // type -> each row from its start to the page's end
};

// Throws on anything it cannot read whole: a broken chain, a row or string
// outside its page.
inline Tabelas lerTabelas(const std::vector<std::uint8_t>& b) {
    auto u16 = [](const std::vector<std::uint8_t>& x, std::size_t o) -> std::uint32_t { return pdb::u16le(x, o); };
    auto u32 = [](const std::vector<std::uint8_t>& x, std::size_t o) { return pdb::u32le(x, o); };
    auto texto = [](const std::vector<std::uint8_t>& linha, std::size_t o) {
        return pdb::texto(linha, o, linha.size());
    };
    const std::uint32_t pagina = u32(b, 4);
    const std::uint32_t tabelas = u32(b, 8);
    if (pagina < 512 || pagina > 65536) throw std::runtime_error("tamanho de página estranho");
    Tabelas r;
    for (std::uint32_t t = 0; t < tabelas; ++t) {
        const std::size_t ponteiro = 0x1C + 16 * std::size_t{t};
        const std::uint32_t tipo = u32(b, ponteiro), ultima = u32(b, ponteiro + 12);
        std::set<std::uint32_t> vistas;
        for (std::uint32_t p = u32(b, ponteiro + 8);; p = u32(b, std::size_t{p} * pagina + 0x0C)) {
            if (!vistas.insert(p).second) throw std::runtime_error("cadeia de páginas em laço");
            const std::size_t base = std::size_t{p} * pagina;
            if (base + pagina > b.size()) throw std::out_of_range("página fora do arquivo");
            if (u32(b, base + 4) != p || u32(b, base + 8) != tipo) throw std::runtime_error("página de outra tabela");
            if (!(b[base + 0x1B] & 0x40)) {
                std::uint32_t n = b[base + 0x18];
                const std::uint32_t grande = u16(b, base + 0x22);
                if (grande > n && grande != 0x1FFF) n = grande;
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::size_t fim = base + pagina - 36 * std::size_t{i / 16};
                    if (!(u16(b, fim - 4) >> (i % 16) & 1)) continue;
                    const std::size_t inicio = base + 0x28 + u16(b, fim - 6 - 2 * (i % 16));
                    if (inicio >= base + pagina) throw std::out_of_range("linha fora da página");
                    r.linhas[tipo].emplace_back(b.begin() + static_cast<std::ptrdiff_t>(inicio),
                                                b.begin() + static_cast<std::ptrdiff_t>(base + pagina));
                }
            }
            if (p == ultima) break;
        }
    }
    for (const auto& l : r.linhas[0]) {
        auto str = [&](int i) { return texto(l, u16(l, 0x5E + 2 * static_cast<std::size_t>(i))); };
        r.faixas.push_back({u32(l, 0x48), l.at(0x58), l.at(0x59), str(17), str(16), str(20), str(14)});
    }
    for (const auto& l : r.linhas[7])
        r.arvore.push_back({u32(l, 12), u32(l, 0), u32(l, 8), u32(l, 16) != 0, texto(l, 0x14)});
    for (const auto& l : r.linhas[8])
        r.entradas.push_back({u32(l, 0), u32(l, 4), u32(l, 8)});
    for (const auto& l : r.linhas[6])
        r.cores[u16(l, 5)] = texto(l, 8);
    for (const auto& l : r.linhas[11])
        r.historicos.push_back({u32(l, 0), 0, 0, false, texto(l, 4)});
    for (const auto& l : r.linhas[12])
        r.itensDoHistorico.push_back({u32(l, 8), u32(l, 0), u32(l, 4)});
    return r;
}

}  // namespace zunda::testing::notas
