#pragma once
// Playlists and the whole library in and out of the window: an M3U8 playlist
// (read into a new playlist, or written from one) and the collection XML
// other DJ software exchanges (imported with its grids, cues and tree, or
// exported whole). Files are read, parsed and written on a worker; the
// collection takes the result in on the UI thread (its import reads the music
// files on its own worker), so a library of thousands never freezes the window.
//
// Thread rules: UI thread only, every member; the file work runs on the
// worker and lands through the dispatcher. Events: "mudou" (`aviso` changed).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"

namespace zunda::app {

class TrocaDeListas : public platform::FonteDeEventos {
public:
    // The collection outlives this.
    TrocaDeListas(library::Biblioteca& biblioteca, platform::Dispatcher& ui);
    ~TrocaDeListas();
    TrocaDeListas(const TrocaDeListas&) = delete;
    TrocaDeListas& operator=(const TrocaDeListas&) = delete;

    // A new playlist in folder `pasta`, named after the file, with its tracks
    // (those not in the collection are imported).
    void importarM3u8(const std::filesystem::path& arquivo, std::int64_t pasta = 0);
    void exportarM3u8(std::int64_t lista, const std::filesystem::path& destino);
    void importarXml(const std::filesystem::path& arquivo);
    void exportarXml(const std::filesystem::path& destino);

    // What the last one did, or why it did not, for the user; "…" while it runs.
    std::string aviso;
    int emAndamento = 0;

private:
    struct Trabalho {
        std::function<void()> fazer;
    };
    void avisar(std::string texto);
    // Runs `fazer` on the worker and `depois` on the UI thread, if this still lives.
    void noTrabalhador(std::function<std::function<void()>()> fazer);

    library::Biblioteca& biblioteca_;
    platform::Dispatcher& ui_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
    platform::FilaDeTrabalho<Trabalho> trabalhador_{[](Trabalho& t) { t.fazer(); }};
};

}  // namespace zunda::app
