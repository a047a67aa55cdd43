#pragma once
// export.pdb: the DeviceSQL page file CDJ players read from a USB drive.
// Shared by the writer (PdbEscritor.cpp) and the reader (PdbLeitor.cpp).
//
// Everything is little-endian. The file is a run of PAGINA-byte pages numbered
// from 0; page 0 is the file header, every table is an index page followed by
// data pages chained through their next-page field.
//
// File header (page 0)
//   0x00 u32 0          0x04 u32 page size      0x08 u32 table count (20)
//   0x0C u32 next unused page number            0x10 u32 1
//   0x14 u32 21 (sequence after the last table) 0x18 u32 0
//   0x1C 20 x 16 bytes table pointers: u32 table, u32 empty candidate,
//        u32 first page (the index page), u32 last page; zero to the page end.
//
// Common page header (index and data pages)
//   0x00 u32 0   0x04 u32 page number   0x08 u32 table   0x0C u32 next page
//   0x10 u32 sequence of the table (i + 1 for table i)   0x14 u32 0
//   0x18 3 bytes row counts, 24-bit LE: bits 0-12 row offsets, bits 13-23 rows
//   0x1B u8 flags: 0x64 index page, 0x24 data page (bit 0x40 tells them apart)
//
// Index page (row counts 0)
//   0x1C u16 0, 0x1E u16 0, 0x20 u16 0x1FFF, 0x22 u16 0x1FFF, 0x24 u16 1004,
//   0x26 u16 0, 0x28 u32 page number, 0x2C u32 first data page or 0x03FFFFFF,
//   0x30 u32 0x03FFFFFF, 0x34 u32 0, 0x38 u16 0, 0x3A u16 0x1FFF,
//   0x3C 1004 x u32 0x1FFFFFF8, then 20 zero bytes.
//
// Data page (row counts n | n << 13)
//   0x1C u16 free space = PAGINA - 0x28 - heap used - (2n + 4g)
//   0x1E u16 heap bytes used   0x20 u16 n   0x22 u16 0   0x24 u32 0
//   0x28 heap: rows one after another, each padded with zeros to 4 bytes.
//   Row index groups from the page end: group g (16 rows) is the 36 bytes that
//   end at PAGINA - 36g; counting back from that end, u16 control flags at -2,
//   u16 presence flags at -4, u16 heap offset of row r at -6 - 2r. A full group
//   has flags 0xFFFF, a last group of k rows 2^k - 1.
//
// A page closes before a row of rounded length s when it already holds k rows
// and 0x28 + used + s + 36 * (k / 16 + 1) > PAGINA, or when it holds 255: the
// published notes read the row count from the byte at 0x18 alone, so a page of
// short rows (playlist entries) holding more would lose rows to such readers.
//
// Row layouts are written next to their builders in PdbEscritor.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zunda::drive {

inline constexpr std::uint32_t PAGINA = 4096;

// Table numbers, in file order; the file always holds all 20.
enum class TABELA : std::uint32_t {
    faixas = 0,
    generos = 1,
    artistas = 2,
    albuns = 3,
    selos = 4,
    tons = 5,
    cores = 6,
    playlists = 7,
    playlist_itens = 8,
    t9 = 9,
    t10 = 10,
    historico_playlists = 11,
    historico_itens = 12,
    capas = 13,
    t14 = 14,
    t15 = 15,
    colunas = 16,
    t17 = 17,
    t18 = 18,
    propriedades = 19,
};
inline constexpr std::uint32_t kTabelas = 20;
inline constexpr std::array<std::string_view, kTabelas> kNomesDasTabelas = {
    "faixas",          "generos", "artistas", "albuns",
    "selos",           "tons",    "cores",    "playlists",
    "playlist_itens",  "t9",      "t10",      "historico_playlists",
    "historico_itens", "capas",   "t14",      "t15",
    "colunas",         "t17",     "t18",      "propriedades"};

struct Cor {
    std::uint8_t id;
    std::string_view nome;
};
// The eight colours rekordbox writes on every drive.
inline constexpr std::array<Cor, 8> CORES = {
    {{1, "Pink"}, {2, "Red"}, {3, "Orange"}, {4, "Yellow"}, {5, "Green"}, {6, "Aqua"}, {7, "Blue"}, {8, "Purple"}}};

// The file type of a track row (u16 at 0x5A), by container: players pick the
// decoder by it, and a WAV or AIFF announced as something else is reported to
// stop them. The reference writer puts 1 for MP3; the public notes of the
// format give the rest. 0 for a container they do not list.
enum TipoDeArquivo : std::uint16_t { mp3 = 1, m4a = 4, flac = 5, wav = 0x0B, aiff = 0x0C };

namespace pdb {

// Page header fields.
inline constexpr std::uint32_t kNumeroDaPagina = 0x04;
inline constexpr std::uint32_t kTabelaDaPagina = 0x08;
inline constexpr std::uint32_t kProximaPagina = 0x0C;
inline constexpr std::uint32_t kSequencia = 0x10;
inline constexpr std::uint32_t kContagens = 0x18;
inline constexpr std::uint32_t kFlags = 0x1B;
inline constexpr std::uint8_t kFlagsIndice = 0x64;
inline constexpr std::uint8_t kFlagsDados = 0x24;
inline constexpr std::uint8_t kBitIndice = 0x40;

// Data page fields.
inline constexpr std::uint32_t kEspacoLivre = 0x1C;
inline constexpr std::uint32_t kHeapUsado = 0x1E;
inline constexpr std::uint32_t kLinhas = 0x20;
inline constexpr std::uint32_t kHeap = 0x28;
inline constexpr std::uint32_t kGrupo = 36;
inline constexpr std::uint32_t kLinhasPorGrupo = 16;
inline constexpr std::size_t kMaxLinhasPorPagina = 255;

// File header fields.
inline constexpr std::uint32_t kTamanhoDaPagina = 0x04;
inline constexpr std::uint32_t kNumeroDeTabelas = 0x08;
inline constexpr std::uint32_t kProximaLivre = 0x0C;
inline constexpr std::uint32_t kPonteiros = 0x1C;
inline constexpr std::uint32_t kPonteiro = 16;

inline constexpr std::uint32_t kSemPagina = 0x03FFFFFF;
inline constexpr std::uint32_t kEntradasDoIndice = 1004;

// ---- Rows: offsets from a row's start, for the writer and the reader alike.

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
namespace faixa {
inline constexpr std::uint32_t kSubtipo = 0x00, kIndexShift = 0x02, kBitmask = 0x04, kSampleRate = 0x08,
                               kFileSize = 0x10, kU2 = 0x18, kU3 = 0x1A, kKeyId = 0x20, kLabelId = 0x28,
                               kBitrate = 0x30, kTrackNumber = 0x34, kTempo = 0x38, kGenreId = 0x3C, kAlbumId = 0x40,
                               kArtistId = 0x44, kId = 0x48, kYear = 0x50, kSampleDepth = 0x52, kDuration = 0x54,
                               kU5 = 0x56, kColorId = 0x58, kRating = 0x59, kFileType = 0x5A, kU6 = 0x5C;
}  // namespace faixa
// Artist row: u16 0x60, u16 index_shift, u32 id, u8 0x03, u8 0x0A (name offset),
// the name at 0x0A.
namespace artista {
inline constexpr std::uint32_t kSubtipo = 0x00, kId = 0x04, kMarca = 0x08, kPosicaoDoNome = 0x09, kNome = 0x0A;
}
// Key row: u32 id, u32 id again, the name at 8.
namespace tom {
inline constexpr std::uint32_t kId = 0x00, kId2 = 0x04, kNome = 0x08;
}
// Playlist row: u32 parent, u32 0, u32 sort, u32 id, u32 folder (1) or playlist (0),
// the name at 0x14.
namespace playlist {
inline constexpr std::uint32_t kPai = 0x00, kOrdem = 0x08, kId = 0x0C, kPasta = 0x10, kNome = 0x14;
}
// Colour row: u32 0, u8 id, u16 id (at 5), u8 0, the name at 8.
namespace cor {
inline constexpr std::uint32_t kId8 = 0x04, kId = 0x05, kNome = 0x08;
}
// History rows (another program's; we only read them): a playlist is u32 id
// and the name at 4; an entry is u32 track id, u32 playlist id, u32 play order.
namespace historico {
inline constexpr std::uint32_t kId = 0x00, kNome = 0x04;
inline constexpr std::uint32_t kFaixaDoItem = 0x00, kPlaylistDoItem = 0x04, kOrdemDoItem = 0x08, kTamanhoDoItem = 0x0C;
}  // namespace historico
// Playlist entry row: u32 index, u32 track id, u32 playlist id.
namespace item {
inline constexpr std::uint32_t kIndice = 0x00, kFaixa = 0x04, kPlaylist = 0x08, kTamanho = 0x0C;
}

inline constexpr std::uint32_t kFaixaFixa = 0x88;
inline constexpr std::uint32_t kFaixaOffsets = 0x5E;
inline constexpr std::uint32_t kFaixaStrings = 21;
enum StringDaFaixa : std::uint32_t {
    isrc = 0,
    texter,
    u2,
    u3,
    u4,
    message,
    kuvo,
    autoload,
    u5,
    u6,
    date_added,
    release_date,
    mix_name,
    u7,
    analyze_path,
    analyze_date,
    comment,
    title,
    u8,
    filename,
    file_path
};

struct Coluna {
    std::uint16_t id;
    std::uint16_t codigo;
    std::string_view nome;
};
// The browse-menu columns (table 16), in file order.
inline constexpr std::array<Coluna, 27> kColunas = {{
    {1, 128, "GENRE"},
    {2, 129, "ARTIST"},
    {3, 130, "ALBUM"},
    {4, 131, "TRACK"},
    {5, 133, "BPM"},
    {6, 134, "RATING"},
    {7, 135, "YEAR"},
    {8, 136, "REMIXER"},
    {9, 137, "LABEL"},
    {10, 138, "ORIGINAL ARTIST"},
    {11, 139, "KEY"},
    {12, 141, "CUE"},
    {13, 142, "COLOR"},
    {14, 146, "TIME"},
    {15, 147, "BITRATE"},
    {16, 148, "FILE NAME"},
    {17, 132, "PLAYLIST"},
    {18, 152, "HOT CUE BANK"},
    {19, 149, "HISTORY"},
    {20, 145, "SEARCH"},
    {21, 150, "COMMENTS"},
    {22, 140, "DATE ADDED"},
    {23, 151, "DJ PLAY COUNT"},
    {24, 144, "FOLDER"},
    {25, 161, "DEFAULT"},
    {26, 162, "ALPHABET"},
    {27, 170, "MATCHING"},
}};

// The two menu tables (17 and 18): fixed 8-byte rows, as the hex of their bytes.
inline constexpr std::array<std::string_view, 22> kMenu17 = {
    "0100010063010000", "0500060005010000", "0600070063010000", "0700080063010000", "0800090063010000",
    "09000a0063010000", "0a000b0063010000", "0d000f0063010000", "0e00130004010000", "0f00140006010000",
    "1000150063010000", "1200170063010000", "0200020002000100", "0300030003000200", "0400040001000300",
    "0b000c0063000400", "1100050063000500", "1300160063000600", "1400120063000700", "1b001a0063020800",
    "1800110063000900", "16001b0063000a00"};
inline constexpr std::array<std::string_view, 17> kMenu18 = {
    "0100060001000000", "1500070001000000", "0e00080001000000", "0800090001000000", "09000a0001000000",
    "0a000b0001000000", "0f000d0001000000", "0d000f0001000000", "1700100001000000", "1600110001000000",
    "1900000000010000", "1a00010000020000", "0200020000030000", "0300030000040000", "0500040000050000",
    "0600050000060000", "0b000c0000070000"};

}  // namespace pdb
}  // namespace zunda::drive
