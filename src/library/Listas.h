#pragma once
// Playlists and their folders: one tree, kept in the collection's store beside
// the tracks and read by the window, the command line and the drive export.
//
// Design notes
// - A node is a folder (it holds folders and playlists) or a playlist (it holds
//   tracks, by their key `chave`, in the DJ's order). A track may be in many
//   playlists, once in each; taking a playlist or a track out of one never
//   takes a track out of the collection.
// - Siblings are ordered by `posicao` (0, 1, … without gaps) and their names
//   are unique among them, so "Pasta/Sub/Lista" names one node.
// - The tree checks every change before making it and hands back what the
//   store must write (`MudancaDeListas`): a refused change leaves it as it was.
//
// Thread rules: plain values; the collection's tree lives on the UI thread.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::library {

// Folders within folders go this deep at most (a name is at most kMaiorNome bytes).
inline constexpr int kMaisFundo = 32;
inline constexpr std::size_t kMaiorNome = 200;

struct ListaDeReproducao {
    std::int64_t id = 0;   // > 0; given by the tree, never reused in one store
    std::int64_t pai = 0;  // the folder it is in; 0: the top of the tree
    int posicao = 0;       // among its siblings, from 0
    bool pasta = false;    // a folder; otherwise a playlist
    std::string nome;
    std::vector<std::string> faixas;  // track keys in playlist order; a folder has none
};

// What a change asks of the store, all in one transaction: rows written whole
// (with their entries when `comFaixas`) and nodes deleted with their entries.
struct MudancaDeListas {
    struct No {
        ListaDeReproducao lista;
        bool comFaixas = false;
    };
    std::vector<No> gravar;
    std::vector<std::int64_t> apagar;
    std::int64_t criada = 0;  // the node a creation made
    int acrescentadas = 0;    // tracks an addition put in (the others were there already)
    bool vazia() const { return gravar.empty() && apagar.empty(); }
};

// A change the tree refuses; the message is for the user, in Portuguese.
class ErroDeLista : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArvoreDeListas {
public:
    // Takes the stored nodes as they are read back; a node whose folder is
    // missing (or not a folder, or inside itself) goes to the top, positions are
    // made contiguous, names made unique and repeated entries dropped.
    // Returns what must be written to make the store agree (empty when it does).
    MudancaDeListas carregar(std::vector<ListaDeReproducao> nos);

    bool vazia() const { return nos_.empty(); }
    std::size_t tamanho() const { return nos_.size(); }
    const ListaDeReproducao* porId(std::int64_t id) const;
    // The children of a folder (0: the top), in order.
    std::vector<const ListaDeReproducao*> filhos(std::int64_t pai) const;
    // Every node, depth first, each folder before what it holds, siblings in order.
    std::vector<const ListaDeReproducao*> emOrdem() const;
    // How deep a node is: 0 at the top.
    int profundidade(std::int64_t id) const;
    // "Pasta/Sub/Lista"; empty for an unknown id.
    std::string caminho(std::int64_t id) const;
    // The node of a path as caminho() writes it; null when there is none.
    const ListaDeReproducao* porCaminho(std::string_view caminho) const;
    // The playlists that hold the track.
    std::vector<const ListaDeReproducao*> comFaixa(const std::string& chave) const;
    // `nome` when no sibling under `pai` has it, else "nome (2)", "nome (3)", …
    std::string nomeLivre(std::int64_t pai, const std::string& nome) const;

    // The changes; each throws ErroDeLista, and then changes nothing.
    // A new folder or playlist under `pai` at `posicao` (-1: last).
    MudancaDeListas criar(const std::string& nome, std::int64_t pai, bool pasta, int posicao = -1);
    MudancaDeListas renomear(std::int64_t id, const std::string& nome);
    // Into folder `pai` (0: the top) at `posicao` among its children (-1: last);
    // a folder never goes into itself or below itself.
    MudancaDeListas mover(std::int64_t id, std::int64_t pai, int posicao = -1);
    // The node and, for a folder, everything under it. The tracks stay in the collection.
    MudancaDeListas apagar(std::int64_t id);
    // Puts tracks into a playlist before entry `posicao` (-1: at the end); a
    // track already in it, or given twice, stays where it was.
    MudancaDeListas acrescentar(std::int64_t id, const std::vector<std::string>& chaves, int posicao = -1);
    // Takes the tracks out of the playlist (not out of the collection).
    MudancaDeListas tirar(std::int64_t id, const std::vector<std::string>& chaves);
    // Moves the given entries, keeping their order, to stand before the entry
    // now at `destino` (the list's length: to the end), as a drag drops them.
    MudancaDeListas reordenar(std::int64_t id, const std::vector<std::string>& chaves, int destino);

    // The collection's own bookkeeping, in memory only (the store follows by
    // its own keys): a track left the collection, or its file changed its key.
    void esquecerFaixa(const std::string& chave);
    void trocarChave(const std::string& antiga, const std::string& nova);

private:
    ListaDeReproducao& exigir(std::int64_t id, const char* oQue);
    ListaDeReproducao& exigirLista(std::int64_t id);
    std::string nomeValido(const std::string& nome, std::int64_t pai, std::int64_t id) const;
    std::vector<ListaDeReproducao*> irmaos(std::int64_t pai);
    // Renumbers the children of `pai`, recording in `m` the ones that moved.
    void renumerar(std::int64_t pai, MudancaDeListas& m, std::int64_t fora = 0);
    bool dentroDe(std::int64_t id, std::int64_t pasta) const;
    // How many levels a node takes: 1 for a playlist or an empty folder.
    int altura(std::int64_t id) const;
    void caber(std::int64_t pai, int altura) const;
    static void gravarNo(MudancaDeListas& m, const ListaDeReproducao& l, bool comFaixas);

    std::map<std::int64_t, ListaDeReproducao> nos_;
    std::int64_t maiorId_ = 0;
};

}  // namespace zunda::library
