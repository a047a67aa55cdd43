#pragma once
// What a drive holds before an export writes to it: its export.pdb and the
// backups beside it, the files each of them names, and which files earlier
// exports wrote (ManifestoDoPendrive). Paths are compared as FAT32 compares
// them, ignoring case.
//
// Thread rules: one thread at a time (the export's worker).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "drive/GravadorDePendrive.h"
#include "drive/ManifestoDoPendrive.h"
#include "drive/Pdb.h"

namespace zunda::drive {

// The music, ANLZ0000.DAT and ANLZ0000.EXT paths a database names.
std::vector<std::string> arquivosDoBanco(const ResumoPdb& r);

// "/PIONEER/rekordbox/{nome}" for a file beside export.pdb.
std::string aoLadoDoBanco(const std::string& nome);

class InventarioDoPendrive {
public:
    struct Banco {
        std::string caminho;              // from the drive root
        std::optional<ResumoPdb> resumo;  // nothing when it does not read as a database
    };

    // Reads the drive; throws platform::ErroDeArquivo when it cannot.
    explicit InventarioDoPendrive(GravadorDePendrive& g);

    std::optional<Banco> atual;  // export.pdb, when there is one
    std::vector<Banco> copias;   // the backups beside it ("export.pdb.antes-zundadj-…")
    ManifestoDoPendrive manifesto;

    // Whether a database on the drive names the path.
    bool referenciado(const std::string& caminho) const;

private:
    std::set<std::u16string> referenciados_;
};

// Whether a database copied over export.pdb would describe files that are
// there and right: each track's music file of the size the row says, its
// analysis files, the DAT naming that music file. Paths in `removidos` (as
// dobrarCaixa folds them) count as gone. Answers for one drive; remembers what
// it read.
class ConferenciaDeBancos {
public:
    explicit ConferenciaDeBancos(GravadorDePendrive& g) : g_(g) {}
    bool restauravel(const ResumoPdb& r, const std::set<std::u16string>& removidos);

private:
    std::optional<std::uint64_t> tamanho(const std::string& caminho);
    std::optional<std::string> caminhoNoDat(const std::string& dat);

    GravadorDePendrive& g_;
    std::map<std::string, std::optional<std::uint64_t>> tamanhos_;
    std::map<std::string, std::optional<std::string>> caminhos_;
};

}  // namespace zunda::drive
