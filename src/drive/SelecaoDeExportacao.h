#pragma once
// What goes to the drive: the whole collection (the default), chosen folders
// and playlists as their tree, or the tracks of one streaming-service
// playlist, as matched against the collection; and, before anything is
// written, which of those stay off the drive (the chosen players cannot play
// them, CompatibilidadeDosAparelhos.h; their file changed since the analysis),
// so the summary counts only what will really be written.
//
// Thread rules: UI thread (it reads the collection).

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "drive/CompatibilidadeDosAparelhos.h"
#include "library/Biblioteca.h"

namespace zunda::drive {

// A folder or playlist of the collection as the export takes it: a plain
// description (names, children in order, entries as file keys), whatever keeps
// the playlists.
struct PlaylistParaExportar {
    std::string nome;
    bool pasta = false;
    std::vector<PlaylistParaExportar> filhos;  // a folder's, in order
    std::vector<std::string> chaves;           // a playlist's tracks, in order
};

struct SelecaoDeExportacao {
    std::optional<std::string> playlist;  // the streaming playlist's name; nothing = the whole collection
    std::vector<std::string> chaves;      // its tracks in the collection (file keys)
    // Chosen folders and playlists: when any, they go as a tree, and their tracks.
    std::vector<PlaylistParaExportar> arvore;
};

// The folders and playlists named by paths ("Pasta/Lista", a folder takes all
// below it), each with the folders above it, in the tree's order. Paths that
// name nothing go to `naoAchados`.
std::vector<PlaylistParaExportar> escolherPlaylists(const std::vector<PlaylistParaExportar>& todas,
                                                    const std::vector<std::string>& caminhos,
                                                    std::vector<std::string>& naoAchados);
// The collection's whole tree, as the export takes it.
std::vector<PlaylistParaExportar> playlistsDaColecao(const library::ArvoreDeListas& arvore);
// How many playlists (not folders) a tree holds.
std::size_t contarPlaylists(const std::vector<PlaylistParaExportar>& arvore);

// The selection's ready tracks, in order, each once.
std::vector<std::shared_ptr<library::Faixa>> faixasParaExportar(const SelecaoDeExportacao& s,
                                                                const library::Biblioteca& b);

// The selection's ready tracks as the export will take them, by what their
// records say of their format.
struct PrevisaoDaExportacao {
    std::vector<std::shared_ptr<library::Faixa>> vao;  // written to the drive
    std::vector<std::string> deFora;                   // "{file} ({why})": the players cannot play them
    std::vector<std::string> mesmoAssim;               // "{file} ({why})": written all the same, as asked
    int semFormato = 0;  // among `vao`, tracks whose format is not known yet: the export examines them
};
// What an examination of the files found (ExportacaoDoPendrive::conferirFaixas).
struct ExameDasFaixas {
    std::set<std::string> ilegiveis;  // keys the decoder was asked about and could not tell
    std::set<std::string> mudaram;    // keys whose file changed (size or time) since its analysis
};
// The export leaves out what `exame` names: "formato não reconhecido", or "o
// arquivo mudou depois da análise".
PrevisaoDaExportacao preverExportacao(const SelecaoDeExportacao& s, const library::Biblioteca& b, Aparelhos a,
                                      bool mesmoAssim, const ExameDasFaixas& exame = {});

// Why the export leaves out a track whose file changed since its analysis.
inline constexpr const char* kMudouDepoisDaAnalise = "o arquivo mudou depois da análise; vai ser analisada de novo";

// The panel's summary as plain text: "{n} de {total} músicas analisadas vão
// para o pendrive.", "{n} músicas da playlist do Spotify {nome} vão para o
// pendrive." or "{n} músicas de {k} playlists vão para o pendrive." (in the singular for one), n counting only what
// will be written, followed by what stays off and why (and what goes though it will not play).
std::string resumoDaSelecao(const SelecaoDeExportacao& s, const library::Biblioteca& b, const PrevisaoDaExportacao& p,
                            Aparelhos a);
// What follows the count in that summary; empty when every track goes and plays.
std::string resumoDoQueFica(const PrevisaoDaExportacao& p, Aparelhos a);

}  // namespace zunda::drive
