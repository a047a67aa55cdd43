#pragma once
// Import from the window: files chosen or dropped, and dropped folders walked
// for music files (DJs drop whole folders). The walk runs on a worker; the
// files then go to the collection a few at a time, one batch in flight (the
// collection reads the files' status and tags on its own worker and takes
// each batch in on the UI loop), so a folder of thousands never freezes the
// window and the progress moves batch by batch. The collection queues their
// analysis as usual.
//
// Thread rules: UI thread only, every member; the walk runs on the worker and
// lands through the dispatcher. Events: "mudou" (progress; read the fields).

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"
#include "platform/Vivo.h"

namespace zunda::app {

class ImportacaoDeArquivos : public platform::FonteDeEventos {
public:
    static constexpr std::size_t kLote = 16;

    // The collection outlives the import.
    ImportacaoDeArquivos(library::Biblioteca& biblioteca, platform::Dispatcher& ui);
    ~ImportacaoDeArquivos();
    ImportacaoDeArquivos(const ImportacaoDeArquivos&) = delete;
    ImportacaoDeArquivos& operator=(const ImportacaoDeArquivos&) = delete;

    // Files and folders, in the order given; a folder's music files in name order.
    void importar(std::vector<std::filesystem::path> caminhos);

    bool importando() const { return feitos < total || caminhando_ > 0; }
    // "Importando {feitos} de {total} músicas...", or empty when idle.
    std::string progresso() const;

    int feitos = 0;  // files handed to the collection in the current run
    int total = 0;   // files found in the current run
    int novas = 0;   // tracks the current run added

private:
    struct Caminhada {
        std::vector<std::filesystem::path> caminhos;
    };
    void caminhar(Caminhada& c);
    void receber(std::vector<std::filesystem::path> arquivos);
    void proximoLote();

    library::Biblioteca& biblioteca_;
    platform::Dispatcher& ui_;
    std::deque<std::filesystem::path> fila_;
    int caminhando_ = 0;     // walks not back yet
    bool agendado_ = false;  // a batch is with the collection
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<Caminhada> trabalhador_{[this](Caminhada& c) { caminhar(c); }};
};

}  // namespace zunda::app
