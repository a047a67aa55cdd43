// montarPdb: builds export.pdb in memory in two passes, numbering then filling.
// Page layout in PdbFormato.h; the row layouts are beside their builders below.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "drive/Pdb.h"
#include "drive/PdbFormato.h"
#include "drive/StringDS.h"
#include "drive/Utf16.h"

namespace zunda::drive {

using namespace pdb;

namespace {

std::uint32_t inteiroMaisProximo(double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::floor(v + 0.5));
}

std::uint16_t u16(std::uint64_t v) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF));
}
std::uint32_t u32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFF));
}

// Track row: 0x88 bytes of fixed fields, then 21 DeviceSQL strings whose offsets
// from the row's start sit in the u16 table at 0x5E.
//   0x00 u16 0x24 subtype    0x02 u16 index_shift     0x04 u32 0x000C0700
//   0x08 u32 sample rate     0x0C u32 0 (composer)    0x10 u32 file size
//   0x14 u32 0               0x18 u16 0x4A68          0x1A u16 0x78F7
//   0x1C u32 0 (artwork)     0x20 u32 key id          0x24 u32 0 (original artist)
//   0x28 u32 label id        0x2C u32 0 (remixer)     0x30 u32 bit rate
//   0x34 u32 track number    0x38 u32 BPM x 100       0x3C u32 genre id
//   0x40 u32 album id        0x44 u32 artist id       0x48 u32 track id
//   0x4C u16 0 (disc)        0x4E u16 0 (play count)  0x50 u16 year
//   0x52 u16 sample depth    0x54 u16 seconds         0x56 u16 0x29
//   0x58 u8 colour id        0x59 u8 rating           0x5A u16 file type   0x5C u16 3
// A UTF-16 string starts on a 4-byte boundary from the row's start, the gap
// zero-filled: readers follow the offsets either way, and players are reported
// to freeze on UTF-16 text at odd positions.
Bytes linhaFaixa(const FaixaPdb& t) {
    Bytes r;
    r.reserve(kFaixaFixa + 160);
    anexarU16LE(r, 0x24);
    anexarU16LE(r, 0);
    anexarU32LE(r, 0x000C0700);
    anexarU32LE(r, t.sampleRate);
    anexarU32LE(r, 0);
    anexarU32LE(r, u32(t.fileSize));
    anexarU32LE(r, 0);
    anexarU16LE(r, 0x4A68);
    anexarU16LE(r, 0x78F7);
    anexarU32LE(r, 0);
    anexarU32LE(r, t.keyId);
    anexarU32LE(r, 0);
    anexarU32LE(r, t.labelId);
    anexarU32LE(r, 0);
    anexarU32LE(r, t.bitrate);
    anexarU32LE(r, t.trackNumber);
    anexarU32LE(r, inteiroMaisProximo(t.bpm * 100));
    anexarU32LE(r, t.genreId);
    anexarU32LE(r, t.albumId);
    anexarU32LE(r, t.artistId);
    anexarU32LE(r, t.id);
    anexarU16LE(r, 0);
    anexarU16LE(r, 0);
    anexarU16LE(r, u16(t.year));
    anexarU16LE(r, u16(t.sampleDepth));
    anexarU16LE(r, u16(inteiroMaisProximo(t.duration)));
    anexarU16LE(r, 0x29);
    anexarU8(r, static_cast<std::uint8_t>(std::min<std::uint32_t>(t.colorId, 0xFF)));
    anexarU8(r, static_cast<std::uint8_t>(std::min<std::uint32_t>(t.rating, 0xFF)));
    anexarU16LE(r, t.fileType);
    anexarU16LE(r, 3);
    r.resize(kFaixaFixa, 0);

    const std::array<std::string_view, kFaixaStrings> strings = {
        "", "", "1", "1",           "1",           "",        "",      "ON", "",         "",        t.dateAdded,
        "", "", "",  t.analyzePath, t.analyzeDate, t.comment, t.title, "",   t.filename, t.filePath};
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (!soAscii(strings[i])) alinhar(r, 4);
        escreverU16LE(&r[kFaixaOffsets + 2 * i], u16(r.size()));
        anexarStrDS(r, strings[i]);
    }
    return r;
}

// Artist row: u16 0x60, u16 index_shift, u32 id, u8 0x03, u8 0x0A (name offset),
// the name at 0x0A, zero-padded to the 28 bytes rekordbox reserves.
Bytes linhaArtista(const NomePdb& a) {
    Bytes r;
    anexarU16LE(r, 0x60);
    anexarU16LE(r, 0);
    anexarU32LE(r, a.id);
    anexarU8(r, 0x03);
    anexarU8(r, 0x0A);
    anexarStrDS(r, a.name);
    if (r.size() < 28) r.resize(28, 0);
    return r;
}

// Album row: u16 0x80, u16 index_shift, u32 0, u32 artist id, u32 album id, u32 0,
// u8 0x03, u8 0x16 (name offset), the name at 0x16.
Bytes linhaAlbum(const AlbumPdb& a) {
    Bytes r;
    anexarU16LE(r, 0x80);
    anexarU16LE(r, 0);
    anexarU32LE(r, 0);
    anexarU32LE(r, a.artistId);
    anexarU32LE(r, a.id);
    anexarU32LE(r, 0);
    anexarU8(r, 0x03);
    anexarU8(r, 0x16);
    anexarStrDS(r, a.name);
    return r;
}

// Genre and label rows: u32 id, the name at 4.
Bytes linhaNome(const NomePdb& n) {
    Bytes r;
    anexarU32LE(r, n.id);
    anexarStrDS(r, n.name);
    return r;
}

// Key row: u32 id, u32 id again, the name at 8.
Bytes linhaTom(const NomePdb& n) {
    Bytes r;
    anexarU32LE(r, n.id);
    anexarU32LE(r, n.id);
    anexarStrDS(r, n.name);
    return r;
}

// Colour row: u32 0, u8 id, u16 id (at 5), u8 0, the name at 8.
Bytes linhaCor(const Cor& c) {
    Bytes r;
    anexarU32LE(r, 0);
    anexarU8(r, c.id);
    anexarU16LE(r, c.id);
    anexarU8(r, 0);
    anexarStrDS(r, c.nome);
    return r;
}

// Playlist row: u32 parent, u32 0, u32 sort, u32 id, u32 folder (1) or playlist (0),
// the name at 0x14.
Bytes linhaPlaylist(const PlaylistPdb& p) {
    Bytes r;
    anexarU32LE(r, p.parentId);
    anexarU32LE(r, 0);
    anexarU32LE(r, p.sort);
    anexarU32LE(r, p.id);
    anexarU32LE(r, p.folder ? 1 : 0);
    anexarStrDS(r, p.name);
    return r;
}

// Playlist entry row: u32 index, u32 track id, u32 playlist id.
Bytes linhaItem(const ItemPdb& e) {
    Bytes r;
    anexarU32LE(r, e.index);
    anexarU32LE(r, e.trackId);
    anexarU32LE(r, e.playlistId);
    return r;
}

// Column row: u16 id, u16 code, the name as a column-name string.
Bytes linhaColuna(const Coluna& c) {
    Bytes r;
    anexarU16LE(r, c.id);
    anexarU16LE(r, c.codigo);
    const Bytes nome = strColuna(c.nome);
    r.insert(r.end(), nome.begin(), nome.end());
    return r;
}

Bytes deHex(std::string_view hex) {
    auto digito = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    Bytes r;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        r.push_back(digito(hex[i]) << 4 | digito(hex[i + 1]));
    return r;
}

// Properties row: u32 0x280, u32 track count (1 when none), u32 0, the date,
// u8 0x19, u8 0x1E, the string "1000", the device name.
Bytes linhaPropriedades(const EntradaPdb& b) {
    Bytes r;
    anexarU32LE(r, 0x280);
    const std::uint64_t faixas = b.tracks.size() + b.faixasMantidas;
    anexarU32LE(r, faixas == 0 ? 1 : u32(faixas));
    anexarU32LE(r, 0);
    anexarStrDS(r, b.data);
    anexarU8(r, 0x19);
    anexarU8(r, 0x1E);
    anexarStrDS(r, "1000");
    anexarStrDS(r, b.aparelho);
    return r;
}

std::size_t arredondar4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

struct PaginaDeDados {
    std::size_t primeira = 0;  // rows [primeira, fim) of the table
    std::size_t fim = 0;
    std::size_t heap = 0;
    std::uint32_t numero = 0;
};

struct Tabela {
    std::vector<Bytes> linhas;
    bool temDeslocamento = false;  // track, artist and album rows carry index_shift
    std::vector<PaginaDeDados> paginas;
    std::uint32_t indice = 0;
    std::uint32_t candidata = 0;  // empty candidate: the blank page, or one past the file
};

void repartir(Tabela& t) {
    PaginaDeDados atual;
    for (std::size_t i = 0; i < t.linhas.size(); ++i) {
        const std::size_t s = arredondar4(t.linhas[i].size());
        if (kHeap + s + kGrupo > PAGINA) throw std::length_error("linha grande demais para uma página do export.pdb");
        const std::size_t k = i - atual.primeira;
        if (k >= kMaxLinhasPorPagina ||
            (k > 0 && kHeap + atual.heap + s + kGrupo * (k / kLinhasPorGrupo + 1) > PAGINA)) {
            atual.fim = i;
            t.paginas.push_back(atual);
            atual = {i, i, 0, 0};
        }
        atual.heap += s;
    }
    if (!t.linhas.empty()) {
        atual.fim = t.linhas.size();
        t.paginas.push_back(atual);
    }
}

void cabecalhoDePagina(std::uint8_t* p, std::uint32_t numero, std::uint32_t tabela, std::uint32_t proxima,
                       std::uint32_t contagens, std::uint8_t flags) {
    escreverU32LE(p + kNumeroDaPagina, numero);
    escreverU32LE(p + kTabelaDaPagina, tabela);
    escreverU32LE(p + kProximaPagina, proxima);
    escreverU32LE(p + kSequencia, tabela + 1);
    p[kContagens] = static_cast<std::uint8_t>(contagens);
    p[kContagens + 1] = static_cast<std::uint8_t>(contagens >> 8);
    p[kContagens + 2] = static_cast<std::uint8_t>(contagens >> 16);
    p[kFlags] = flags;
}

void paginaDeIndice(std::uint8_t* p, std::uint32_t tabela, const Tabela& t) {
    const std::uint32_t primeiraDeDados = t.paginas.empty() ? 0 : t.paginas.front().numero;
    cabecalhoDePagina(p, t.indice, tabela, t.paginas.empty() ? t.candidata : primeiraDeDados, 0, kFlagsIndice);
    escreverU16LE(p + 0x20, 0x1FFF);
    escreverU16LE(p + 0x22, 0x1FFF);
    escreverU16LE(p + 0x24, kEntradasDoIndice);
    escreverU32LE(p + 0x28, t.indice);
    escreverU32LE(p + 0x2C, t.paginas.empty() ? kSemPagina : primeiraDeDados);
    escreverU32LE(p + 0x30, kSemPagina);
    escreverU16LE(p + 0x3A, 0x1FFF);
    for (std::uint32_t i = 0; i < kEntradasDoIndice; ++i)
        escreverU32LE(p + 0x3C + 4 * i, 0x1FFFFFF8);
}

void paginaDeDados(std::uint8_t* p, std::uint32_t tabela, const Tabela& t, std::size_t qual) {
    const PaginaDeDados& pg = t.paginas[qual];
    const auto n = static_cast<std::uint32_t>(pg.fim - pg.primeira);
    const std::uint32_t proxima = qual + 1 < t.paginas.size() ? t.paginas[qual + 1].numero : t.candidata;
    cabecalhoDePagina(p, pg.numero, tabela, proxima, n | (n << 13), kFlagsDados);

    const std::uint32_t grupos = (n + kLinhasPorGrupo - 1) / kLinhasPorGrupo;
    std::size_t usado = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const Bytes& linha = t.linhas[pg.primeira + k];
        std::uint8_t* destino = p + kHeap + usado;
        std::copy(linha.begin(), linha.end(), destino);
        if (t.temDeslocamento) escreverU16LE(destino + 2, static_cast<std::uint16_t>(0x20 * k));
        const std::uint32_t fimDoGrupo = PAGINA - kGrupo * (k / kLinhasPorGrupo);
        escreverU16LE(p + fimDoGrupo - 6 - 2 * (k % kLinhasPorGrupo), static_cast<std::uint16_t>(usado));
        usado += arredondar4(linha.size());
    }
    for (std::uint32_t g = 0; g < grupos; ++g) {
        const std::uint32_t nesteGrupo = std::min(kLinhasPorGrupo, n - g * kLinhasPorGrupo);
        const auto flags = static_cast<std::uint16_t>(nesteGrupo == 16 ? 0xFFFF : (1u << nesteGrupo) - 1);
        const std::uint32_t fim = PAGINA - kGrupo * g;
        escreverU16LE(p + fim - 2, flags);
        escreverU16LE(p + fim - 4, flags);
    }
    escreverU16LE(p + kEspacoLivre, static_cast<std::uint16_t>(PAGINA - kHeap - usado - (2 * n + 4 * grupos)));
    escreverU16LE(p + kHeapUsado, static_cast<std::uint16_t>(usado));
    escreverU16LE(p + kLinhas, static_cast<std::uint16_t>(n));
}

template <typename T, typename F>
void linhasDe(Tabela& t, const std::vector<T>& itens, F construir) {
    t.linhas.reserve(t.linhas.size() + itens.size());
    for (const T& item : itens)
        t.linhas.push_back(construir(item));
}

}  // namespace

Bytes montarPdb(const EntradaPdb& b) {
    std::array<Tabela, kTabelas> tabelas;
    auto tab = [&](TABELA t) -> Tabela& { return tabelas[static_cast<std::size_t>(t)]; };
    // Rows kept from another file go first, each table's in its own order.
    for (const auto& [numero, linhas] : b.mantidas) {
        if (numero >= kTabelas || numero == static_cast<std::uint32_t>(TABELA::propriedades)) continue;
        tabelas[numero].linhas = linhas;
    }
    linhasDe(tab(TABELA::faixas), b.tracks, linhaFaixa);
    linhasDe(tab(TABELA::generos), b.genres, linhaNome);
    linhasDe(tab(TABELA::artistas), b.artists, linhaArtista);
    linhasDe(tab(TABELA::albuns), b.albums, linhaAlbum);
    linhasDe(tab(TABELA::selos), b.labels, linhaNome);
    linhasDe(tab(TABELA::tons), b.keys, linhaTom);
    linhasDe(tab(TABELA::playlists), b.playlists, linhaPlaylist);
    linhasDe(tab(TABELA::playlist_itens), b.entries, linhaItem);
    // The fixed tables: the kept file's own, when it had them.
    auto fixa = [&](TABELA t, auto&& linhas) {
        if (tab(t).linhas.empty()) linhas(tab(t).linhas);
    };
    fixa(TABELA::cores, [](std::vector<Bytes>& l) {
        for (const Cor& c : CORES)
            l.push_back(linhaCor(c));
    });
    fixa(TABELA::colunas, [](std::vector<Bytes>& l) {
        for (const Coluna& c : kColunas)
            l.push_back(linhaColuna(c));
    });
    fixa(TABELA::t17, [](std::vector<Bytes>& l) {
        for (std::string_view h : kMenu17)
            l.push_back(deHex(h));
    });
    fixa(TABELA::t18, [](std::vector<Bytes>& l) {
        for (std::string_view h : kMenu18)
            l.push_back(deHex(h));
    });
    tab(TABELA::propriedades).linhas.push_back(linhaPropriedades(b));
    tab(TABELA::faixas).temDeslocamento = true;
    tab(TABELA::artistas).temDeslocamento = true;
    tab(TABELA::albuns).temDeslocamento = true;

    // First pass: page numbers. Index page, then data pages (or one blank page)
    // table by table; the tables with rows get their empty candidate beyond the end.
    std::uint32_t proxima = 1;
    for (Tabela& t : tabelas) {
        repartir(t);
        t.indice = proxima++;
        for (PaginaDeDados& pg : t.paginas)
            pg.numero = proxima++;
        if (t.paginas.empty()) t.candidata = proxima++;
    }
    const std::uint32_t paginas = proxima;
    for (Tabela& t : tabelas) {
        if (!t.paginas.empty()) t.candidata = proxima++;
    }
    const std::uint32_t proximaLivre = proxima;

    // Second pass: fill.
    Bytes arquivo(static_cast<std::size_t>(paginas) * PAGINA, 0);
    std::uint8_t* cabecalho = arquivo.data();
    escreverU32LE(cabecalho + kTamanhoDaPagina, PAGINA);
    escreverU32LE(cabecalho + kNumeroDeTabelas, kTabelas);
    escreverU32LE(cabecalho + kProximaLivre, proximaLivre);
    escreverU32LE(cabecalho + 0x10, 1);
    escreverU32LE(cabecalho + 0x14, kTabelas + 1);
    for (std::uint32_t i = 0; i < kTabelas; ++i) {
        const Tabela& t = tabelas[i];
        std::uint8_t* ponteiro = cabecalho + kPonteiros + kPonteiro * i;
        escreverU32LE(ponteiro, i);
        escreverU32LE(ponteiro + 4, t.candidata);
        escreverU32LE(ponteiro + 8, t.indice);
        escreverU32LE(ponteiro + 12, t.paginas.empty() ? t.indice : t.paginas.back().numero);

        paginaDeIndice(arquivo.data() + std::size_t{t.indice} * PAGINA, i, t);
        for (std::size_t k = 0; k < t.paginas.size(); ++k) {
            paginaDeDados(arquivo.data() + std::size_t{t.paginas[k].numero} * PAGINA, i, t, k);
        }
    }
    return arquivo;
}

}  // namespace zunda::drive
