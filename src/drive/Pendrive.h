#pragma once
// The CDJ drive as a plan: per track its music path, its analysis input and its
// database row; the database last.
//
//   /Contents/{artist folder}/{file name}                 the music, copied as it is
//   /PIONEER/rekordbox/export.pdb                         the database
//   /PIONEER/USBANLZ/P{xxx}/{xxxxxxxx}/ANLZ0000.DAT|.EXT  the analysis files
//
// Design note: where a track goes belongs to the track itself. Its music path
// comes from its artist and file name; its analysis folder is named by a hash
// of everything its analysis files hold, so the same analysis always lands in
// the same folder and a changed one in another: writing a new export never
// changes what a folder the old export.pdb names holds (GravacaoDoPendrive
// relies on it). Only export.pdb is built here; the analysis files are built
// when written and the music is copied from its file, so a large export never
// holds more than one track's files in memory.
//
// Thread rules: any thread (pure functions over their arguments).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "drive/Anlz.h"
#include "drive/Bytes.h"
#include "drive/Pdb.h"
#include "library/Faixa.h"

namespace zunda::drive {

// A folder or playlist of the drive's tree. A playlist's entries are positions
// in the export's track list, in playlist order (a track may come back).
struct PlaylistDoPendrive {
    std::string nome;
    bool pasta = false;
    std::vector<PlaylistDoPendrive> filhos;  // a folder's, in order
    std::vector<std::size_t> faixas;         // a playlist's
};

struct OpcoesPendrive {
    std::string playlist = "Zunda DJ";  // empty means "Zunda DJ"
    std::string data = "2026-01-01";    // "AAAA-MM-DD", written into the database
    std::string aparelho = "Zunda DJ";  // empty means "Zunda DJ"
    // The playlist tree; empty: one playlist named `playlist` holding every track.
    // A playlist without entries, and a folder holding nothing, are left off the
    // drive: the next export tells our rows from another program's by their
    // tracks (JuncaoDoPendrive.h), and an empty one would be taken for theirs.
    std::vector<PlaylistDoPendrive> arvore;
};

// The largest music file FAT32 holds is 4 GiB - 1 byte.
inline constexpr std::uint64_t kMaxArquivoFat32 = 0xFFFFFFFFull;
// Text fields longer than this (in UTF-16 units) are cut in the database, so a
// track row always fits one page.
inline constexpr std::size_t kMaxTextoNoBanco = 255;
// The path of the database on the drive.
inline constexpr const char* kCaminhoDoBanco = "/PIONEER/rekordbox/export.pdb";

// One track on its way to the drive. planejarPendrive fills everything but the
// music path and the analysis folder, which depend on what the drive holds.
struct FaixaNoPendrive {
    std::size_t indice = 0;  // position in the export, from 0
    std::string pasta;       // "/Contents/{artist folder}"
    std::string nome;        // the cleaned file name, before it is made unique
    std::string origem;      // the music file on this computer; empty: no music goes
    std::uint64_t tamanho = 0;
    EntradaAnlz anlz;  // `caminho` is the music path once chosen
    FaixaPdb linha;    // filename, filePath and analyzePath once chosen
};

struct PlanoDoPendrive {
    std::vector<FaixaNoPendrive> faixas;
    EntradaPdb banco;  // everything but the track rows, which come from `faixas`
};

// The file type code (PdbFormato.h) of a container the decoder found; 0 for one
// the players do not list.
std::uint16_t tipoDeArquivo(const platform::FormatoDeAudio& f);

// The plan for `faixas`, in export order. A track without `caminho` gets its
// analysis files and database row but no music file. Throws
// std::invalid_argument for a music file of 4 GiB or more.
PlanoDoPendrive planejarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o);

// After track rows left the plan or were renumbered: `ids` maps each staying
// row's old id to its new one. Entries of rows not in it go, each playlist's
// positions close ranks from 1, and playlists left empty (and folders left
// holding nothing) go too.
void renumerarFaixas(EntradaPdb& b, const std::map<std::uint32_t, std::uint32_t>& ids);

// Names unique within one export, ignoring case as FAT32 does: the first
// spelling of a folder is kept for every later track, and a file name already
// taken gets " (2)", " (3)"… before its extension, so no track overwrites
// another. `livre` may refuse a name for a reason of its own (the drive holds
// another file there): the next number is tried.
class CaminhosUnicos {
public:
    using Livre = std::function<bool(const std::string& caminho)>;
    std::string pasta(const std::string& limpa);
    // The full path "{pasta}/{name}".
    std::string arquivo(const std::string& pasta, const std::string& nome, const Livre& livre = {});

private:
    std::map<std::u16string, std::string> pastas_;
    std::set<std::u16string> usados_;
};

// Sets the track's music path (file name, path in the row and in its analysis).
void definirMusica(FaixaNoPendrive& f, const std::string& caminho);

// The analysis files' name: a 32-bit hash of everything they hold (the music
// path, the grid, the cues, the seek index, the waveforms) and of the writer's
// byte layout. `hashDasOndas` comes from hashOndas.
std::uint64_t hashOndas(const analysis::OndasCdj* ondas);
std::uint32_t numeroDaAnalise(const EntradaAnlz& e, std::uint64_t hashDasOndas);
// Sets the track's analysis folder ("/PIONEER/USBANLZ/P…/…").
void definirAnalise(FaixaNoPendrive& f, const std::string& pasta);

// The database of a plan whose paths are all chosen.
Bytes montarBanco(const PlanoDoPendrive& p);

// A whole drive for an empty folder, in memory, in writing order: per track its
// ANLZ0000.DAT, its ANLZ0000.EXT and its music file, then export.pdb.
struct ArquivoDoPendrive {
    enum class Tipo { banco, dat, ext, musica };
    Tipo tipo = Tipo::banco;
    std::string caminho;                      // from the drive root, starting with "/"
    Bytes bytes;                              // banco: the whole file
    std::shared_ptr<const EntradaAnlz> anlz;  // dat, ext: the analysis input
    std::size_t faixa = 0;                    // dat, ext, musica: the track's position in the export (from 0)
    std::string origem;                       // musica: the music file on this computer
    std::uint64_t tamanho = 0;                // musica: its size in bytes
};
std::vector<ArquivoDoPendrive> montarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o);

// The bytes of a database or analysis file (the music is copied from `origem`).
Bytes conteudo(const ArquivoDoPendrive& a);

}  // namespace zunda::drive
