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

// Track row: the layout is in PdbFormato.h (namespace faixa).
// A UTF-16 string starts on a 4-byte boundary from the row's start, the gap
// zero-filled: readers follow the offsets either way, and players are reported
// to freeze on UTF-16 text at odd positions.
Bytes linhaFaixa(const FaixaPdb& t) {
    Bytes r(kFaixaFixa, 0);
    r.reserve(kFaixaFixa + 160);
    std::uint8_t* p = r.data();
    escreverU16LE(p + faixa::kSubtipo, 0x24);
    escreverU32LE(p + faixa::kBitmask, 0x000C0700);
    escreverU32LE(p + faixa::kSampleRate, t.sampleRate);
    escreverU32LE(p + faixa::kFileSize, u32(t.fileSize));
    escreverU16LE(p + faixa::kU2, 0x4A68);
    escreverU16LE(p + faixa::kU3, 0x78F7);
    escreverU32LE(p + faixa::kKeyId, t.keyId);
    escreverU32LE(p + faixa::kLabelId, t.labelId);
    escreverU32LE(p + faixa::kBitrate, t.bitrate);
    escreverU32LE(p + faixa::kTrackNumber, t.trackNumber);
    escreverU32LE(p + faixa::kTempo, inteiroMaisProximo(t.bpm * 100));
    escreverU32LE(p + faixa::kGenreId, t.genreId);
    escreverU32LE(p + faixa::kAlbumId, t.albumId);
    escreverU32LE(p + faixa::kArtistId, t.artistId);
    escreverU32LE(p + faixa::kId, t.id);
    escreverU16LE(p + faixa::kYear, u16(t.year));
    escreverU16LE(p + faixa::kSampleDepth, u16(t.sampleDepth));
    escreverU16LE(p + faixa::kDuration, u16(inteiroMaisProximo(t.duration)));
    escreverU16LE(p + faixa::kU5, 0x29);
    p[faixa::kColorId] = static_cast<std::uint8_t>(std::min<std::uint32_t>(t.colorId, 0xFF));
    p[faixa::kRating] = static_cast<std::uint8_t>(std::min<std::uint32_t>(t.rating, 0xFF));
    escreverU16LE(p + faixa::kFileType, t.fileType);
    escreverU16LE(p + faixa::kU6, 3);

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

// Artist row (PdbFormato.h, namespace artista), zero-padded to the 28 bytes
// rekordbox reserves.
Bytes linhaArtista(const NomePdb& a) {
    Bytes r(artista::kNome, 0);
    escreverU16LE(&r[artista::kSubtipo], 0x60);
    escreverU32LE(&r[artista::kId], a.id);
    r[artista::kMarca] = 0x03;
    r[artista::kPosicaoDoNome] = artista::kNome;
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

// Key row (PdbFormato.h, namespace tom).
Bytes linhaTom(const NomePdb& n) {
    Bytes r(tom::kNome, 0);
    escreverU32LE(&r[tom::kId], n.id);
    escreverU32LE(&r[tom::kId2], n.id);
    anexarStrDS(r, n.name);
    return r;
}

// Colour row (PdbFormato.h, namespace cor).
Bytes linhaCor(const Cor& c) {
    Bytes r(cor::kNome, 0);
    r[cor::kId8] = c.id;
    escreverU16LE(&r[cor::kId], c.id);
    anexarStrDS(r, c.nome);
    return r;
}

// Playlist row (PdbFormato.h, namespace playlist).
Bytes linhaPlaylist(const PlaylistPdb& p) {
    Bytes r(playlist::kNome, 0);
    escreverU32LE(&r[playlist::kPai], p.parentId);
    escreverU32LE(&r[playlist::kOrdem], p.sort);
    escreverU32LE(&r[playlist::kId], p.id);
    escreverU32LE(&r[playlist::kPasta], p.folder ? 1 : 0);
    anexarStrDS(r, p.name);
    return r;
}

// Playlist entry row (PdbFormato.h, namespace item).
Bytes linhaItem(const ItemPdb& e) {
    Bytes r(item::kTamanho, 0);
    escreverU32LE(&r[item::kIndice], e.index);
    escreverU32LE(&r[item::kFaixa], e.trackId);
    escreverU32LE(&r[item::kPlaylist], e.playlistId);
    return r;
}

// Column row: u16 id, u16 code, the name as a column-name string.
Bytes linhaColuna(const Coluna& c) {
    const Bytes nome = strColuna(c.nome);
    Bytes r(4 + nome.size(), 0);
    escreverU16LE(&r[0], c.id);
    escreverU16LE(&r[2], c.codigo);
    std::copy(nome.begin(), nome.end(), r.begin() + 4);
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
