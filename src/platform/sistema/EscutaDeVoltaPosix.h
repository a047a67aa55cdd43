#pragma once
// The sign-in's loopback listener on POSIX sockets: a worker thread accepts on
// 127.0.0.1 only, reads one request line per connection (capped, with a short
// timeout so a silent connection cannot hold it), answers, and after the one
// request it waited for closes and posts the target to the UI thread.
//
// Thread rules: UI thread only (EscutaDeVolta's rules).

#include <atomic>
#include <memory>
#include <thread>

#include "platform/Dispatcher.h"
#include "platform/EscutaDeVolta.h"

namespace zunda::platform {

class EscutaDeVoltaPosix final : public EscutaDeVolta {
public:
    explicit EscutaDeVoltaPosix(Dispatcher& ui) : ui_(ui) {}
    ~EscutaDeVoltaPosix() override;
    std::string abrir(int porta, std::string caminho, std::string pagina, AoReceber aoReceber) override;
    void fechar() override;

private:
    struct Estado;
    static void laco(const std::shared_ptr<Estado>& e, Dispatcher* ui);

    Dispatcher& ui_;
    std::shared_ptr<Estado> estado_;
    std::thread thread_;
};

}  // namespace zunda::platform
