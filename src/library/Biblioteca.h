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
// - Waveforms are large; once stored they leave memory and `ondas(f)` reads
//   them back on demand.
// - Removing a track never touches the user's music file.
// - Analyses start in queue order and finish in any order; each result is
//   applied and stored here, on the UI thread, as it arrives, so the store's
//   writes stay one at a time in the order the analyses finished. A track
//   removed while it is analysed is never written back.
//
// - Playlists and folders are one tree (`ArvoreDeListas`) held here and in
//   the store: the window and the export read it from memory, never waiting
//   on the store; each change is checked by the tree first (ErroDeLista, with
//   the reason for the user, and nothing changed), then made here and written.
//
// Thread rules: UI thread only, every member. Events: "mudou" (the list or a
// track's state changed), "analisada" (one analysis finished, with or
// without success; the track is `ultimaAnalisada`) and "listas" (the playlist
// tree or a playlist's entries changed).

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "library/ArmazemDeFaixas.h"
#include "library/Faixa.h"
#include "library/Importacao.h"
#include "library/Listas.h"
#include "library/TrabalhadorDaBiblioteca.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/Etiquetas.h"
#include "platform/EventSource.h"

namespace zunda::library {

class Biblioteca : public platform::EventSource {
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
        // on a thread of its own, after the stored tracks were read back whole.
        // Without it no copy is kept.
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
    // without an opener, an analysis without a decoder).
    Biblioteca(platform::Dispatcher& ui, Opcoes opcoes);
    ~Biblioteca();
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;

    // The stored collection, in import order; tracks not ready are queued again,
    // except a failed one whose file has not changed since it failed (a file
    // that does not decode is not decoded again at every start). Returns how
    // many stored records were read (0 without a store). A store whose tracks
    // cannot be read is let go (falhaDoBanco says why).
    int restaurar();
    // The same, without waiting: the records are read on a thread of its own,
    // over a second connection to the store, and taken in here when they
    // arrive; then `feito` gets how many were read. "mudou" is emitted as
    // the reading starts (restaurando() turns true) and as the records come
    // in. A large collection never holds up the window. Nothing happens
    // without a store, or while a restore runs.
    void restaurarSemEsperar(std::function<void(int lidas)> feito = {});
    // Between restaurarSemEsperar() and the records' arrival.
    bool restaurando() const { return restauro_ != nullptr; }

    // Imports files in the given order; returns the tracks added. Skipped: an
    // unsupported extension, a file already in the collection, a path that is not
    // a readable file. A missing track whose file turns up again is relinked. A
    // file of the collection that changed since (its size or modification time:
    // new tags, say) stays the same track: it takes the new key and tags, keeps
    // its cues and is analysed again (it is in `atualizadas`, not in the result).
    std::vector<std::shared_ptr<Faixa>> adicionar(const std::vector<std::filesystem::path>& arquivos);
    // The tracks the last adicionar updated in place.
    std::vector<std::shared_ptr<Faixa>> atualizadas;

    // Writes one track of the collection to the store (after a cue edit, for
    // instance). False when it could not: no store, a track no longer in the
    // collection, or a failed write (`erroDoBanco` says why).
    bool guardar(Faixa& f);

    // Applies a grid edit (EdicaoDaGrade.h) to a track of the collection and
    // stores it; emits "mudou". False when the edit refused or the track is
    // not in the collection (nothing changes then).
    bool editarGrade(const std::shared_ptr<Faixa>& f, const std::function<bool(Faixa&)>& edicao);

    // Takes the track out of the list and the store; the music file stays.
    void remover(std::shared_ptr<Faixa> f);

    // Queues a new analysis of a track in the collection. Hand-set hot cues survive it.
    void analisar(const std::shared_ptr<Faixa>& f);

    // The track's waveforms: in memory, or read from the store; null without any.
    std::shared_ptr<const OndasCdj> ondas(const Faixa& f);

    const std::vector<std::shared_ptr<Faixa>>& faixas() const { return faixas_; }
    std::vector<std::shared_ptr<Faixa>> prontas() const;
    std::shared_ptr<Faixa> porChave(const std::string& chave) const;

    // ---- Playlists and folders. A failed write to the store leaves the change
    // in memory and says why in erroDoBanco.
    const ArvoreDeListas& listas() const { return listas_; }
    // A new folder or playlist in folder `pai` (0: the top) at `posicao` among
    // its children (-1: last); returns its id.
    std::int64_t criarPasta(const std::string& nome, std::int64_t pai = 0, int posicao = -1);
    std::int64_t criarLista(const std::string& nome, std::int64_t pai = 0, int posicao = -1);
    // The folder at "Pasta/Sub" (empty: the top, 0), made with whatever of it is missing.
    std::int64_t pastaDoCaminho(const std::string& caminho);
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
    // Takes stored records and the playlist tree in (their `faltando` already
    // known); returns how many records.
    int acolher(std::vector<Faixa> guardadas, std::vector<ListaDeReproducao> listas);
    // Makes a change of the tree real: in the store, then "listas".
    void mudarListas(const MudancaDeListas& m);
    static std::vector<std::string> chaves(const std::vector<std::shared_ptr<Faixa>>& faixas);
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
    // The track's file changed: new key, size and time, tags read again; the
    // store moves the row to the new key.
    void mudouOArquivo(Faixa& f, const Identidade& id);

    platform::Dispatcher& ui_;
    bool analisarFila_;
    std::unique_ptr<ArmazemDeFaixas> banco_;
    std::shared_ptr<const platform::LeitorDeEtiquetas> etiquetas_;
    std::string aviso_;
    std::string falhaDoBanco_;
    std::string erroDoBanco_;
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
    std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
    std::unique_ptr<std::jthread> restauro_;
    std::function<void(const std::filesystem::path&)> guardarCopia_;
    std::function<std::string(const std::filesystem::path&)> comoVoltarACopia_;
    std::unique_ptr<std::jthread> copia_;
};

}  // namespace zunda::library
