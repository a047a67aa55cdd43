#pragma once
// Writing a planned drive as one transaction: whatever stops it (a kill, a
// yanked drive, a full disk), the export.pdb on the drive describes files that
// are there and right, and no file a backup beside it names is removed (the
// owner's backups are never removed at all: LimpezaDoPendrive.h).
//
// Design notes
// - Nothing a database on the drive names changes. A track's analysis folder
//   is named by its content (Pendrive.h): the same analysis lands where it
//   already is and is kept; a new one goes to a new folder. A music path the
//   drive holds with other content, or that a database names, is not written
//   over: the track takes the next free name (" (2)").
// - A music file already on the drive with the size and fingerprint of the one
//   to copy is kept, so a weekly re-export copies only what changed.
// - Before anything is written: the space it needs (whole blocks of the drive)
//   against the drive's free space; then the list of our files
//   (ManifestoDoPendrive) marks what this export is about to write.
// - export.pdb goes last, after a backup of the one there, and is read back;
//   only then does LimpezaDoPendrive remove what nothing uses any more.
// - A track whose waveforms cannot be read from the collection is left out
//   and named, never written with empty waveforms.
// - One writer per drive: the whole transaction holds the OS lock of the
//   drive's folder (the window and zunda-cli alike); a second export waits a
//   moment for it, then refuses. Nothing is written for the lock, and the
//   system drops the lock of a writer that died, so a killed export never
//   blocks the next one.
// - Another program's export on the drive stays listed: its rows are carried
//   into the new export.pdb beside ours (JuncaoDoPendrive.h). A database that
//   does not read whole stops the export before anything is written
//   (Insubstituivel), unless the user chose to replace it (`substituir`); the
//   old file is backed up either way.
//
// Thread rules: one thread at a time (the export's worker); the callbacks run
// on it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/OndasCdj.h"
#include "drive/GravadorDePendrive.h"
#include "drive/LimpezaDoPendrive.h"
#include "drive/Pdb.h"
#include "drive/Pendrive.h"
#include "platform/SistemaDeArquivos.h"

namespace zunda::drive {

inline constexpr const char* kOutroGravando = "Outro programa está gravando este pendrive.";

// "812 KB", "4,7 MB", "1,2 GB": a size as the log shows it.
std::string tamanhoLegivel(std::uint64_t bytes);

class GravacaoDoPendrive {
public:
    // The waveforms of the plan's tracks at these positions, in the same order;
    // null for a track whose waveforms cannot be read.
    using BuscarOndas =
        std::function<std::vector<std::shared_ptr<const analysis::OndasCdj>>(const std::vector<std::size_t>& indices)>;

    struct Opcoes {
        platform::SistemaDeArquivos* fs = nullptr;             // required
        std::filesystem::path raiz;                            // the drive's folder
        GravadorDePendrive::Relogio agora;                     // for the backup's name
        BuscarOndas buscarOndas;                               // for tracks the plan holds without waveforms
        std::function<void(int feitos, int total)> progresso;  // after each file written
        std::function<bool()> cancelado;                       // checked between files
        std::chrono::milliseconds esperaPelaTrava{3000};       // for another writer to finish
        bool substituir = false;  // replace a database on the drive that cannot be kept beside ours
    };

    struct Resultado {
        ResumoPdb lido;                                         // export.pdb as read back
        std::optional<std::filesystem::path> copiaDeSeguranca;  // the old export.pdb's, when kept
        int musicasCopiadas = 0;
        int musicasMantidas = 0;  // already on the drive, same size and fingerprint
        int analisesGravadas = 0;
        int analisesMantidas = 0;
        std::vector<std::size_t> semOndas;  // positions in the plan left out
        ResultadoDaLimpeza limpeza;
        std::uint32_t faixasMantidas = 0;     // another program's tracks kept on the drive
        std::uint32_t playlistsMantidas = 0;  // …and its folders and playlists (the first rows read back)
    };

    // A failure worded for the user ("Não gravei …", "O pendrive não tem espaço …").
    struct Falha : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // The database on the drive does not read whole, so it cannot be kept
    // beside ours; nothing was written. Worded for the user.
    struct Insubstituivel : Falha {
        using Falha::Falha;
    };
    struct Cancelada {};

    explicit GravacaoDoPendrive(Opcoes o);

    // Throws Falha, or Cancelada when `cancelado` said so.
    Resultado gravar(PlanoDoPendrive plano);

private:
    struct Trilha;
    std::vector<std::shared_ptr<const analysis::OndasCdj>> ondas(const PlanoDoPendrive& p,
                                                                 const std::vector<std::size_t>& indices);
    void checarCancelamento() const;

    Opcoes o_;
};

}  // namespace zunda::drive
