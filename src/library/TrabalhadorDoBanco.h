#pragma once
// The collection's store on a thread of its own. Its connection is opened, used
// and closed on that thread (a SQLite connection belongs to the thread that
// opened it), so the UI thread never waits on the disk: it sends jobs, they run
// one at a time in the order sent, and each job's reply comes back to the UI
// thread through the dispatcher, in the same order.
//
// Writes are never dropped: destruction runs every job still queued, then
// closes the store; replies not delivered by then are dropped.
//
// Thread rules: the owner's thread (the UI thread), every member; the jobs run
// on the store's thread.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "library/ArmazemDeFaixas.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/Vivo.h"

namespace zunda::library {

class TrabalhadorDoBanco {
public:
    using NoBanco = std::function<void(ArmazemDeFaixas&)>;
    // The job's failure (what it threw), or empty when it went through.
    using Resposta = std::function<void(const std::string& erro)>;

    // Opens the store in `arquivo` on its thread and waits for that opening
    // only: the collection must know at once whether it has a store. Throws
    // what `abrir` throws.
    TrabalhadorDoBanco(platform::Dispatcher& ui, const AbrirArmazem& abrir, const std::filesystem::path& arquivo);
    ~TrabalhadorDoBanco();
    TrabalhadorDoBanco(const TrabalhadorDoBanco&) = delete;
    TrabalhadorDoBanco& operator=(const TrabalhadorDoBanco&) = delete;

    bool somenteLeitura() const { return somenteLeitura_; }

    // Runs `noBanco` on the store's thread after every job sent before it;
    // `resposta` (may be empty) runs later on this thread.
    void enviar(NoBanco noBanco, Resposta resposta = {});

    // Waits for every job sent so far and runs the replies that are due, here
    // and now. For the command line, tests and benchmarks; the window never
    // calls it.
    void esperar();

private:
    void entregar();

    platform::Dispatcher& ui_;
    std::unique_ptr<ArmazemDeFaixas> banco_;  // used, and closed, on the store's thread only
    bool somenteLeitura_ = false;
    std::mutex mutex_;
    std::deque<std::function<void()>> respostas_;  // done on the store's thread, not yet delivered
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<std::function<void()>> fila_{[](std::function<void()>& f) { f(); }, 1,
                                                          platform::AoDestruir::terminar};
};

}  // namespace zunda::library
