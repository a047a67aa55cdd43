#pragma once
// The drive export without its widgets: picks the tracks, builds the drive,
// writes it file by file on a worker thread, reads export.pdb back and says
// what it found. The Qt panel and zunda-cli drive it the same way.
//
// Design notes
// - The worker measures every music file first: a missing file or one of 4 GiB
//   or more (beyond FAT32) ends the export before anything is written.
// - The drive is written as one transaction (GravacaoDoPendrive): whatever stops
//   it, the drive's export.pdb and its backups describe files that are there.
//   Another program's export on it stays listed beside ours; one whose database
//   cannot be read whole stops the export (`precisaSubstituir`) until the user
//   chooses to replace it (`substituir`).
// - Chosen folders and playlists go as the drive's tree, their entries in
//   playlist order, each track written once; a track that stays off leaves its
//   playlists, and a playlist left empty stays off.
// - Music is copied in blocks; the analysis files are built one track at a
//   time, fetching the waveforms from the collection on the UI thread a batch
//   at a time (they may live only in the store), so memory stays bounded
//   however large the export.
// - Before anything is written, what the chosen players read: a drive they
//   cannot mount stops the export, a track they cannot play is left out and
//   named (CompatibilidadeDosAparelhos.h), unless the user insists (`mesmoAssim`).
//   The summary says so before the button is pressed (`previsao`), from the
//   formats the records keep; `conferirFaixas` has a worker look at the files
//   (changed since the analysis? of a format the records do not know yet?).
// - A track whose stored waveforms do not read back is left out, named in the
//   log, and queued for a new analysis.
// - Progress and the end reach the UI thread through the dispatcher; nothing
//   posted after the flow is destroyed runs.
//
// Thread rules: UI thread only, every member. Events: "mudou" (selection,
// progress or state changed; read the fields) and "fim" (an export ended,
// `estado` says how).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "drive/CompatibilidadeDosAparelhos.h"
#include "drive/Pdb.h"
#include "drive/Pendrive.h"
#include "drive/SelecaoDeExportacao.h"
#include "library/Biblioteca.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/FonteDeEventos.h"
#include "platform/KeyValueStore.h"
#include "platform/SistemaDeArquivos.h"
#include "platform/Vivo.h"

namespace zunda::drive {

// The UTC date of a time, "AAAA-MM-DD".
std::string dataUtc(std::chrono::system_clock::time_point t);

class ExportacaoDoPendrive : public platform::FonteDeEventos {
public:
    struct Opcoes {
        // The drive's file system (the program's POSIX one; tests inject failures). Required.
        platform::SistemaDeArquivos* fs = nullptr;
        // The clock for the date written into the database and the backup's name.
        std::function<std::chrono::system_clock::time_point()> agora;
        // Tells the format of tracks whose record lacks it (imported before the
        // records kept it); without it such a track counts as of unknown format.
        std::shared_ptr<const platform::Decodificador> decodificador;
        // Where the choice of players is remembered ("rezodiz.pendrive.aparelhos"); optional.
        platform::KeyValueStore* preferencias = nullptr;
        // How long an export waits for another program writing the same drive
        // before it refuses (kOutroGravando).
        std::chrono::milliseconds esperaPelaTrava{3000};
    };
    enum class Estado { parado, gravando, pronto, falhou };

    // Throws std::invalid_argument without a file system.
    ExportacaoDoPendrive(platform::Dispatcher& ui, library::Biblioteca& biblioteca, Opcoes opcoes);
    // Stops a running export between two files and waits for its worker.
    ~ExportacaoDoPendrive();
    ExportacaoDoPendrive(const ExportacaoDoPendrive&) = delete;
    ExportacaoDoPendrive& operator=(const ExportacaoDoPendrive&) = delete;

    // The players the drive is for, remembered for the next time.
    void escolherAparelhos(Aparelhos a);

    // The playlist's name goes to the name field (cut to 60 characters); the log empties.
    void selecionarPlaylist(const std::string& nome, std::vector<std::string> chaves);
    // Chosen folders and playlists go as the drive's tree, with their tracks;
    // an empty tree is the whole collection again. The log empties.
    void selecionarPlaylists(std::vector<PlaylistParaExportar> arvore);
    // Back to the whole collection; the name field back to "Zunda DJ".
    void usarColecaoToda();
    // What the export would write and leave out now, and the summary saying it.
    PrevisaoDaExportacao previsao() const {
        return preverExportacao(selecao, biblioteca_, aparelhos, mesmoAssim, exame_);
    }
    std::string resumo() const { return resumoDaSelecao(selecao, biblioteca_, previsao(), aparelhos); }
    // Examines on a worker the selection's ready tracks, so the summary names
    // what the export will leave out: whether each file changed since its
    // analysis, and the format of those whose records lack it (each answer kept
    // in its record; without a decoder those stay unknown). "mudou" follows each
    // finding. False when there is no ready track, or when one is running (a new
    // one then follows it).
    bool conferirFaixas();
    bool conferindoFaixas() const { return conferindo_; }

    // Starts writing the selection to the folder `destino`. False when nothing
    // started: no ready track (the log says so) or an export already running.
    bool exportar(const std::filesystem::path& destino);
    bool gravando() const { return estado == Estado::gravando; }

    // Read by listeners.
    SelecaoDeExportacao selecao;
    std::string nomeDaPlaylist = "Zunda DJ";  // the panel's field; empty exports "Zunda DJ"
    Aparelhos aparelhos = Aparelhos::nxs2;    // set through escolherAparelhos to remember it
    bool mesmoAssim = false;                  // write what the players cannot read, saying so
    // Replace a database on the drive that cannot be kept beside ours (backed up
    // all the same). Set after the export refused one (`precisaSubstituir`).
    bool substituir = false;
    bool precisaSubstituir = false;  // the last export stopped for that database, writing nothing
    Estado estado = Estado::parado;
    std::string destaque;  // shown in bold before the log ("Pendrive pronto.")
    std::string log;
    int feitos = 0;                                         // files written so far
    int total = 0;                                          // files to write
    std::optional<ResumoPdb> lido;                          // the database read back
    std::optional<std::filesystem::path> copiaDeSeguranca;  // the old export.pdb's backup, when kept
    int musicasCopiadas = 0;                                // the last export's music files copied
    int musicasMantidas = 0;                                // …and those already on the drive
    std::vector<std::string> deFora;                        // tracks left out: "{file} ({why})"
    std::vector<std::string> gravadasMesmoAssim;            // written though the players will not play them

private:
    struct Trabalho;
    struct Cancelado {};
    void trabalhar(std::shared_ptr<Trabalho> t);
    void gravarTudo(Trabalho& t);
    // The export's worker: the batch's waveforms, asked of the collection on the
    // UI thread and read on its store's thread; waits for them (or a cancel).
    std::vector<std::shared_ptr<const analysis::OndasCdj>> ondasDaColecao(std::vector<library::Faixa> faixas);
    // Drops the tracks the players cannot play (unless `mesmoAssim`); false when
    // the drive itself stops the export (the end is posted then).
    bool conferirAparelhos(Trabalho& t, std::vector<std::string>& avisos, std::vector<std::string>& deFora,
                           std::vector<std::string>& mesmoAssim);
    void postar(std::function<void(ExportacaoDoPendrive&)> mudanca);
    // Keeps a track's format in its record, from a worker, so no export asks again.
    void guardarFormato(const std::string& chave, const platform::FormatoDeAudio& formato);
    // Posts the end: state, texts, and what a successful export found.
    void terminar(Estado e, std::string destaque, std::string log,
                  std::function<void(ExportacaoDoPendrive&)> resultado = {});

    platform::Dispatcher& ui_;
    library::Biblioteca& biblioteca_;
    platform::SistemaDeArquivos& fs_;
    std::shared_ptr<const platform::Decodificador> decodificador_;
    platform::KeyValueStore* preferencias_;
    std::function<std::chrono::system_clock::time_point()> agora_;
    std::chrono::milliseconds esperaPelaTrava_;
    platform::Vivo vivo_;
    std::atomic<bool> cancelar_{false};
    std::thread trabalhador_;
    bool conferindo_ = false;  // UI thread
    bool deNovo_ = false;      // another examination asked for meanwhile, UI thread
    ExameDasFaixas exame_;     // UI thread
    std::thread conferente_;   // examines formats for the summary
};

}  // namespace zunda::drive
