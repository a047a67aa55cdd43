#pragma once
// The user's track collection: the imported music files, the queue that
// analyses them on the library workers (one per core, at most four, one track
// each), and the store that keeps everything across restarts (analysis,
// waveforms and cues come back without a new analysis).
//
// Design notes
// - Records are shared (`std::shared_ptr<Faixa>`): a deck or the export may
//   hold one after it left the list, and the queue holds the ones waiting.
// - The store is optional: when its file cannot be opened, or its tracks cannot
//   be read back, the collection works in memory, never writes to that file
//   again, and `aviso` says so in one line.
// - The store has a thread and a connection of its own (TrabalhadorDoBanco):
//   every read and write goes there, one at a time in the order asked, and
//   comes back through the dispatcher. The UI thread never waits on it; the
//   command line and tests wait with esperarOBanco(). Closing the collection
//   finishes every write still queued.
// - Waveforms are large; once stored they leave memory and `ondas(f, pronto)`
//   reads them back on demand, on the store's thread.
// - Import reads each file's status and tags on a worker of its own
//   (adicionarSemEsperar); adicionar() does it on the calling thread.
// - Removing a track never touches the user's music file.
// - Analyses start in queue order and finish in any order; each result is
//   applied here, on the UI thread, as it arrives, and its write queued, so
//   the store's writes stay one at a time in the order the analyses
//   finished. A track removed while it is analysed is never written back.
//
// - Playlists and folders are one tree (`ArvoreDeListas`) held here and in
//   the store: the window and the export read it from memory, never waiting
//   on the store; each change is checked by the tree first (ErroDeLista, with
//   the reason for the user, and nothing changed), then made here and its
//   write queued.
//
// Thread rules: UI thread only, every member. Events: "mudou" (the list or a
// track's state changed), "analisada" (one analysis finished, with or
// without success; the track is `ultimaAnalisada`), "listas" (the playlist
// tree or a playlist's entries changed) and "erroDoBanco" (a write or read of
// the store failed; `erroDoBanco` says why).

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/ArmazemDeFaixas.h"
#include "library/Faixa.h"
#include "library/Importacao.h"
#include "library/Listas.h"
#include "library/TrabalhadorDaBiblioteca.h"
#include "library/TrabalhadorDoBanco.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/Etiquetas.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::library {

class Biblioteca : public platform::FonteDeEventos {
public:
    struct Opcoes {
        // The database file; platform::caminhoDoBanco() when not given.
        std::optional<std::filesystem::path> banco;
        // False: no store at all (tests, throwaway collections).
        bool usarBanco = true;
        // The worker's job; analisarArquivo over `decodificador` when not given.
        TrabalhadorDaBiblioteca::Analise analise;
        // False: nothing is analysed (a read-only listing); the queue only waits.
        bool analisarFila = true;
        // Tracks analysed at once; 0: one per core, at most 4.
        int trabalhadores = 0;
        // Opens the store in `banco`; required with `usarBanco`.
        AbrirArmazem abrirBanco;
        // Keeps a last good copy of the store's file when one is due; run once,
        // on a thread of its own, after the stored tracks were read back whole
        // (not for an empty collection: it has nothing to keep, and its copy
        // would be offered as the way back). Without it no copy is kept.
        std::function<void(const std::filesystem::path& banco)> guardarCopia;
        // The way back to that copy, named when the store is damaged; empty
        // when there is none.
        std::function<std::string(const std::filesystem::path& banco)> comoVoltarACopia;
        // Decodes for the default analysis; required when it runs.
        std::shared_ptr<const platform::Decodificador> decodificador;
        // Reads the imported files' tags; without it names come from the file names.
        std::shared_ptr<const platform::LeitorDeEtiquetas> etiquetas;
    };

    // Throws std::invalid_argument when `opcoes` lacks what it asks for (a store
    // without an opener, an analysis without a decoder). Waits for the store's
    // opening (once, before the window shows), not for anything else.
    Biblioteca(platform::Dispatcher& ui, Opcoes opcoes);
    ~Biblioteca();
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;

    // The stored collection, in import order; tracks not ready are queued again,
    // except a failed one whose file has not changed since it failed (a file
    // that does not decode is not decoded again at every start). Returns how
    // many stored records were read (0 without a store). A store whose tracks
    // cannot be read is let go (falhaDoBanco says why). Waits for the store:
    // the command line and tests; the window uses restaurarSemEsperar.
    int restaurar();
    // The same, without waiting: the records are read on the store's thread
    // and taken in here when they arrive; then `feito` gets how many were
    // read. "mudou" is emitted as the reading starts (restaurando() turns
    // true) and as the records come in. A large collection never holds up the
    // window. Nothing happens without a store, or while a restore runs.
    void restaurarSemEsperar(std::function<void(int lidas)> feito = {});
    // Between restaurarSemEsperar() and the records' arrival.
    bool restaurando() const { return restaurando_; }

    // Imports files in the given order; returns the tracks added. Skipped: an
    // unsupported extension, a file already in the collection, a path that is not
    // a readable file. A missing track whose file turns up again is relinked. A
    // file of the collection that changed since (its size or modification time:
    // new tags, say) stays the same track: it takes the new key and tags, keeps
    // its cues and is analysed again (it is in `atualizadas`, not in the result).
    // Reads the files' status and tags on the calling thread: the command line
    // and tests; the window uses adicionarSemEsperar.
    std::vector<std::shared_ptr<Faixa>> adicionar(const std::vector<std::filesystem::path>& arquivos);
    // The same, without waiting: the files are read on the import's worker,
    // in the order asked, and taken in here when they arrive; then `feito`
    // gets the tracks added (`atualizadas` holds those updated). Nothing
    // arrives after the collection is gone.
    void adicionarSemEsperar(std::vector<std::filesystem::path> arquivos,
                             std::function<void(std::vector<std::shared_ptr<Faixa>> novas)> feito = {});
    // The tracks the last adicionar updated in place.
    std::vector<std::shared_ptr<Faixa>> atualizadas;

    // Queues the write of one track of the collection (after a cue edit, for
    // instance), as it is now. False when it cannot: no store, or a track no
    // longer in the collection. A write that fails later sets `erroDoBanco`
    // and emits "erroDoBanco".
    bool guardar(Faixa& f);

    // Applies a grid edit (EdicaoDaGrade.h) to a track of the collection and
    // stores it; emits "mudou". False when the edit refused or the track is
    // not in the collection (nothing changes then).
    bool editarGrade(const std::shared_ptr<Faixa>& f, const std::function<bool(Faixa&)>& edicao);

    // Waits until every read and write sent to the store so far is done and
    // their results are taken in (erroDoBanco, waveforms leaving memory).
    // For the command line, tests and benchmarks; the window never calls it.
    void esperarOBanco();
    // Whether a write of this collection created the track's row in the store.
    // Not when another program importing the same file at once created it
    // first: an import then reports only the tracks it really added. Known
    // once the write's reply is in (after esperarOBanco, say).
    bool criouNoBanco(const std::string& chave) const { return criadasNoBanco_.count(chave) > 0; }

    // Takes the track out of the list and the store; the music file stays.
    void remover(std::shared_ptr<Faixa> f);
    // Removal that can be taken back: the track leaves the list (and the
    // analysis queue) but its stored row, cues, waveforms and places in
    // playlists stay until esquecer(). A program that stops before that finds
    // it again at the next start, which loses nothing.
    void esconder(const std::shared_ptr<Faixa>& f);
    // Puts a hidden track back in its place (by import order). False when a
    // track of the same key came back meanwhile (imported again).
    bool devolver(const std::shared_ptr<Faixa>& f);
    // Deletes a hidden track's stored row, unless the same key is in the list again.
    void esquecer(const std::shared_ptr<Faixa>& f);

    // Queues a new analysis of a track in the collection. Hand-set hot cues survive it.
    void analisar(const std::shared_ptr<Faixa>& f);

    // The track's waveforms, null without any. In memory (or without a store)
    // `pronto` runs at once; else they are read and unpacked on the store's
    // thread and `pronto` runs later on this thread, never after the
    // collection is gone (a caller that may go first guards its own state).
    void ondas(const Faixa& f, std::function<void(std::shared_ptr<const OndasCdj>)> pronto);
    // The same, waiting for the store: the command line and benchmarks.
    std::shared_ptr<const OndasCdj> ondasEsperando(const Faixa& f);

    const std::vector<std::shared_ptr<Faixa>>& faixas() const { return faixas_; }
    std::vector<std::shared_ptr<Faixa>> prontas() const;
    std::shared_ptr<Faixa> porChave(const std::string& chave) const;

    // ---- Playlists and folders. Each change is made in memory at once and its
    // write queued; a failed write leaves the change in memory, sets
    // erroDoBanco and emits "erroDoBanco".
    const ArvoreDeListas& listas() const { return listas_; }
    // A new folder or playlist in folder `pai` (0: the top) at `posicao` among
    // its children (-1: last); returns its id.
    std::int64_t criarPasta(const std::string& nome, std::int64_t pai = 0, int posicao = -1);
    std::int64_t criarLista(const std::string& nome, std::int64_t pai = 0, int posicao = -1);
    // The folder at "Pasta/Sub" (empty: the top, 0), made with whatever of it is missing.
    std::int64_t pastaDoCaminho(const std::string& caminho);
    // The playlist `nome` in the folder at `pasta`, made with whatever of it is
    // missing (saving the same selection again finds the same playlist).
    std::int64_t listaDoCaminho(const std::string& pasta, const std::string& nome);
    void renomearLista(std::int64_t id, const std::string& nome);
    void moverLista(std::int64_t id, std::int64_t pai, int posicao = -1);
    // The folder or playlist and everything under it; no track leaves the collection.
    void apagarLista(std::int64_t id);
    // Puts tracks of the collection into a playlist before entry `posicao`
    // (-1: at the end); tracks already in it stay where they are. Returns how
    // many went in.
    int adicionarALista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas, int posicao = -1);
    void tirarDaLista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas);
    // Moves entries (in their order) before the entry now at `destino`, as a drag drops them.
    void reordenarLista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas, int destino);
    // The playlist's tracks in its order; empty for a folder or an unknown id.
    std::vector<std::shared_ptr<Faixa>> faixasDaLista(std::int64_t id) const;

    // Tracks waiting for or in analysis.
    int pendentes() const { return static_cast<int>(fila_.size() + emAnalise_.size()); }
    // How many tracks are analysed at once.
    int trabalhadores() const { return trabalhadores_; }
    bool temBanco() const { return banco_ != nullptr; }
    // A one-line Portuguese notice when the store could not be opened or read;
    // empty otherwise.
    const std::string& aviso() const { return aviso_; }
    // Why the store was let go ("não consegui abrir o banco da coleção (…)",
    // "o banco da coleção está danificado (…)"); empty while it works.
    const std::string& falhaDoBanco() const { return falhaDoBanco_; }
    // The last store failure (a save or delete that did not happen); empty when none.
    const std::string& erroDoBanco() const { return erroDoBanco_; }

    // The track of the last "analisada" event.
    std::shared_ptr<Faixa> ultimaAnalisada;

private:
    struct Guardada;
    struct Lido;
    struct ArquivoLido;
    // Takes stored records and the playlist tree in (their `faltando` already
    // known); returns how many records.
    int acolher(std::vector<Guardada> guardadas, std::vector<ListaDeReproducao> listas);
    // Makes a change of the tree real: its write queued, then "listas".
    void mudarListas(const MudancaDeListas& m);
    static std::vector<std::string> chaves(const std::vector<std::shared_ptr<Faixa>>& faixas);
    // Takes a restore's reading in (or lets a damaged store go); returns how many.
    int receber(Lido& lido);
    std::vector<std::shared_ptr<Faixa>> acolherArquivos(std::vector<ArquivoLido> lidos);
    // The store's thread: every stored record and what its file is now.
    static std::vector<Guardada> lerGuardadas(ArmazemDeFaixas& banco, const platform::LeitorDeEtiquetas* etiquetas);
    // Any thread: each file's status and, where `querTags` says so, its tags.
    static std::vector<ArquivoLido> lerArquivos(const std::vector<std::filesystem::path>& arquivos,
                                                const platform::LeitorDeEtiquetas* etiquetas,
                                                const std::function<bool(const std::string& chave)>& querTags);
    void proxima();
    bool emAnalise(const std::shared_ptr<Faixa>& f) const;
    void concluir(int numero, AnaliseDoArquivo r);
    bool naColecao(const Faixa* f) const;
    bool guardarVarias(const std::vector<Faixa*>& faixas);
    void renumerar();
    void largarBanco(std::string motivo);
    // The stored tracks read back whole: a last good copy may be kept now.
    void guardarCopiaSeFaltar();
    std::string danificado(const std::string& erro) const;
    std::shared_ptr<Faixa> porCaminho(const std::string& caminho) const;
    // Out of the list and the analysis queue, without an event.
    void tirarDaLista(const std::shared_ptr<Faixa>& f);
    // Out of the playlists and the store; true when it was in a playlist.
    bool apagarDoBanco(const std::shared_ptr<Faixa>& f);
    // The track's file changed: new key, size and time, tags read again; the
    // store moves the row to the new key.
    void mudouOArquivo(Faixa& f, const Identidade& id, const std::optional<platform::Etiquetas>& tags);
    void falhouNoBanco(const std::string& erro);

    platform::Dispatcher& ui_;
    bool analisarFila_;
    std::unique_ptr<TrabalhadorDoBanco> banco_;    // null: no store, or it was let go
    std::unique_ptr<TrabalhadorDoBanco> largado_;  // one let go: it closes at the end
    std::shared_ptr<const platform::LeitorDeEtiquetas> etiquetas_;
    std::string aviso_;
    std::string falhaDoBanco_;
    std::string erroDoBanco_;
    std::unordered_set<std::string> criadasNoBanco_;  // keys whose rows our writes created
    std::vector<std::shared_ptr<Faixa>> faixas_;
    std::unordered_map<std::string, std::shared_ptr<Faixa>> porChave_;  // the same tracks by key
    ArvoreDeListas listas_;
    std::deque<std::shared_ptr<Faixa>> fila_;
    std::map<int, std::shared_ptr<Faixa>> emAnalise_;  // by job number
    int numeroAtual_ = 0;
    int trabalhadores_ = 1;
    std::int64_t maiorOrdem_ = 0;
    AbrirArmazem abrirBanco_;
    std::filesystem::path arquivoDoBanco_;
    std::unique_ptr<TrabalhadorDaBiblioteca> trabalhador_;
    // Results posted to the UI thread check this first, so none reaches a destroyed collection.
    platform::Vivo vivo_;
    bool restaurando_ = false;
    std::function<void(const std::filesystem::path&)> guardarCopia_;
    std::function<std::string(const std::filesystem::path&)> comoVoltarACopia_;
    std::unique_ptr<std::jthread> copia_;
    struct Leitura {
        std::vector<std::filesystem::path> arquivos;
        std::function<void(std::vector<ArquivoLido>)> lidos;
    };
    // The import's reading of files (status, tags), one batch at a time.
    std::unique_ptr<platform::FilaDeTrabalho<Leitura>> leitor_;
};

}  // namespace zunda::library
