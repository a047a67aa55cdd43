#pragma once
// The HTTP client on libcurl: one worker thread sends the requests one after
// another and posts each answer to the UI thread through the dispatcher.
// TLS peers are verified, only http and https are spoken, redirects are not
// followed (a token must never be carried to another host), answers are capped.
//
// Thread rules: construction, enviar() and destruction on the UI thread.

#include <atomic>
#include <memory>

#include "platform/ClienteHttp.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"

namespace zunda::platform {

class ClienteHttpCurl final : public ClienteHttp {
public:
    struct Opcoes {
        long segundosParaConectar = 15;
        long segundosNoTotal = 60;
        std::size_t maiorResposta = 16u << 20;  // bytes; a larger answer fails
    };
    ClienteHttpCurl(Dispatcher& ui, Opcoes opcoes);
    explicit ClienteHttpCurl(Dispatcher& ui) : ClienteHttpCurl(ui, Opcoes{}) {}
    // Aborts the request in progress; queued ones are dropped unanswered.
    ~ClienteHttpCurl() override;
    void enviar(PedidoHttp pedido, AoResponder aoResponder) override;

private:
    struct Trabalho {
        PedidoHttp pedido;
        AoResponder aoResponder;
    };
    void executar(Trabalho& t);

    Dispatcher& ui_;
    Opcoes opcoes_;
    std::shared_ptr<std::atomic<bool>> parar_ = std::make_shared<std::atomic<bool>>(false);
    FilaDeTrabalho<Trabalho> fila_;  // last: joined before the rest goes
};

}  // namespace zunda::platform
