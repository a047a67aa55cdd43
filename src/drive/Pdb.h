#pragma once
// export.pdb as plain records: what montarPdb writes and what lerPdb finds.
// The byte layout is in PdbFormato.h.
//
// Thread rules: any thread (pure functions over their arguments).

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "drive/Bytes.h"

namespace zunda::drive {

// One track row. Numbers the caller leaves alone are written as 0, except the
// sample rate and depth, whose defaults are what a CDJ expects of a CD-quality file.
struct FaixaPdb {
    std::uint32_t id = 0;
    std::string title;
    std::uint32_t artistId = 0;
    std::uint32_t albumId = 0;
    std::uint32_t genreId = 0;
    std::uint32_t labelId = 0;
    std::uint32_t keyId = 0;
    double bpm = 0;       // stored x 100, to the nearest integer
    double duration = 0;  // seconds, stored whole (nearest)
    std::uint32_t sampleRate = 44100;
    std::uint32_t sampleDepth = 16;
    std::uint32_t bitrate = 0;
    std::uint64_t fileSize = 0;  // bytes; the field holds 32 bits
    std::uint32_t trackNumber = 0;
    std::uint32_t year = 0;
    std::uint32_t colorId = 0;
    std::uint32_t rating = 0;
    std::uint16_t fileType = 0;  // TipoDeArquivo (PdbFormato.h): players pick their decoder by it
    std::string filename;
    std::string filePath;
    std::string analyzePath;
    std::string dateAdded;
    std::string analyzeDate;
    std::string comment;
};

struct NomePdb {  // artists, genres, labels, keys
    std::uint32_t id = 0;
    std::string name;
};

struct AlbumPdb {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t artistId = 0;
};

struct PlaylistPdb {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t parentId = 0;  // 0 = the root
    std::uint32_t sort = 0;
    bool folder = false;
};

struct ItemPdb {
    std::uint32_t index = 0;  // 1-based position in the playlist
    std::uint32_t trackId = 0;
    std::uint32_t playlistId = 0;
    bool operator==(const ItemPdb&) const = default;
};

// Rows kept as they are, by table number: another program's rows carried into
// a new file (JuncaoDoPendrive.h). Each is one row's bytes, written before the
// rows montarPdb builds; for the fixed tables (colours, columns, the two menu
// tables) they take the place of ours.
using LinhasBrutas = std::map<std::uint32_t, std::vector<Bytes>>;

// The input of montarPdb; every list may be empty.
struct EntradaPdb {
    std::vector<FaixaPdb> tracks;
    std::vector<NomePdb> artists;
    std::vector<AlbumPdb> albums;
    std::vector<NomePdb> genres;
    std::vector<NomePdb> labels;
    std::vector<NomePdb> keys;
    std::vector<PlaylistPdb> playlists;
    std::vector<ItemPdb> entries;
    std::string data = "2026-01-01";  // "AAAA-MM-DD"
    std::string aparelho = "Zunda DJ";
    LinhasBrutas mantidas;
    std::uint32_t faixasMantidas = 0;  // track rows among `mantidas`, for the properties row
};

// The complete file. Throws std::length_error only for a row too big for one page
// (about 4,000 bytes of text in one track), which the drive builder never produces.
Bytes montarPdb(const EntradaPdb& b);

struct FaixaLida {
    std::uint32_t id = 0;
    double bpm = 0;
    std::uint32_t keyId = 0;
    std::uint32_t artistId = 0;
    std::uint32_t duration = 0;  // whole seconds
    std::uint32_t sampleRate = 0;
    std::uint32_t fileSize = 0;
    std::uint16_t fileType = 0;
    std::uint16_t sampleDepth = 0;
    std::uint16_t year = 0;
    std::uint32_t trackNumber = 0;
    std::uint8_t colorId = 0;
    std::uint8_t rating = 0;
    std::string title;
    std::string filename;
    std::string filePath;
    std::string analyzePath;
    std::string comment;
};

struct PlaylistLida {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t parentId = 0;  // 0 = the root
    std::uint32_t sort = 0;
    bool folder = false;
};

// A history playlist a player added to the drive (one session), and its rows.
struct HistoricoLido {
    std::uint32_t id = 0;
    std::string name;
};
struct ItemDeHistorico {
    std::uint32_t trackId = 0;
    std::uint32_t playlistId = 0;
    std::uint32_t index = 0;  // play order
    bool operator==(const ItemDeHistorico&) const = default;
};

struct ResumoPdb {
    std::map<std::uint32_t, std::size_t> tabelas;  // table number -> rows found
    std::vector<FaixaLida> faixas;                 // in page order
    std::map<std::uint32_t, std::string> artistas;
    std::map<std::uint32_t, std::string> tons;
    std::vector<PlaylistLida> playlists;  // folders and playlists, in page order
    std::vector<ItemPdb> itens;
    std::map<std::uint32_t, std::string> cores;  // colour id -> name
    std::vector<HistoricoLido> historicos;
    std::vector<ItemDeHistorico> itensDeHistorico;
    // Some table ran past the end of the data, looped, or held a row or string
    // that does not fit its page: what could be read is above, the rest is lost.
    bool incompleto = false;
};

// Not a page file at all (too short for its header, an impossible page size or
// table count).
struct ErroDePdb : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest file worth reading whole: thousands of tracks take a few hundred pages.
inline constexpr std::uint64_t kMaxBytesDoPdb = 256ull << 20;

// Checks a file before it is read whole, from its first bytes (the header page,
// or the whole file when shorter) and its size: throws ErroDePdb when the header
// is not a page file's or the size is more than the header's pages or kMaxBytesDoPdb.
void conferirCabecalhoDePdb(std::span<const std::uint8_t> inicio, std::uint64_t tamanho);

// Reads what a file holds. Throws ErroDePdb for input that is not a page file;
// a damaged or truncated one gives what could be read, with `incompleto` set.
ResumoPdb lerPdb(std::span<const std::uint8_t> arquivo);

// Every live row of every table as its bytes, to carry them into a new file.
// A row runs from its offset to the next row's (or the heap's end). `inteiras`
// is false when anything could not be read whole: a table beyond the 20 the
// format has, a page chain that breaks or loops, a row outside its page, or a
// text field of a row this program knows whose string runs past the row.
struct LinhasDoPdb {
    LinhasBrutas tabelas;
    bool inteiras = true;
    std::string porque;  // what was not whole, for the user
};
// Throws ErroDePdb for input that is not a page file.
LinhasDoPdb lerLinhasDoPdb(std::span<const std::uint8_t> arquivo);

}  // namespace zunda::drive
