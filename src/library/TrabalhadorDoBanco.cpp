#include "library/TrabalhadorDoBanco.h"

#include <exception>
#include <future>
#include <utility>

#include "platform/Threads.h"

namespace zunda::library {

TrabalhadorDoBanco::TrabalhadorDoBanco(platform::Dispatcher& ui, const AbrirArmazem& abrir,
                                       const std::filesystem::path& arquivo)
    : ui_(ui) {
    platform::exigirThreadDaUi();
    std::promise<void> aberto;
    std::future<void> futuro = aberto.get_future();
    fila_.enviar([this, &abrir, &arquivo, &aberto] {
        try {
            banco_ = abrir(arquivo);
            somenteLeitura_ = banco_->somenteLeitura();
            aberto.set_value();
        } catch (...) {
            aberto.set_exception(std::current_exception());
        }
    });
    futuro.get();
}

TrabalhadorDoBanco::~TrabalhadorDoBanco() {
    // Queued behind every write: the connection closes on its own thread.
    fila_.enviar([this] { banco_.reset(); });
}

void TrabalhadorDoBanco::enviar(NoBanco noBanco, Resposta resposta) {
    platform::exigirThreadDaUi();
    fila_.enviar([this, noBanco = std::move(noBanco), resposta = std::move(resposta)]() mutable {
        std::string erro;
        try {
            noBanco(*banco_);
        } catch (const std::exception& e) {
            erro = e.what();
            if (erro.empty()) erro = "falha sem descrição";
        }
        if (!resposta) return;
        {
            std::lock_guard lock(mutex_);
            respostas_.push_back([resposta = std::move(resposta), erro = std::move(erro)] { resposta(erro); });
        }
        ui_.post([this, vivo = vivo_.sinal()] {
            if (vivo) entregar();
        });
    });
}

void TrabalhadorDoBanco::esperar() {
    fila_.esperar();
    entregar();
}

void TrabalhadorDoBanco::entregar() {
    platform::exigirThreadDaUi();
    for (;;) {
        std::function<void()> r;
        {
            std::lock_guard lock(mutex_);
            if (respostas_.empty()) return;
            r = std::move(respostas_.front());
            respostas_.pop_front();
        }
        r();  // may send more jobs; their replies come after these
    }
}

}  // namespace zunda::library
