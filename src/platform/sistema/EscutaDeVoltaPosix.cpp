#include "platform/sistema/EscutaDeVoltaPosix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zunda::platform {

struct EscutaDeVoltaPosix::Estado {
    int escuta = -1;
    int acordar[2] = {-1, -1};  // a pipe: fechar() writes to it to wake the worker
    std::string caminho;
    std::string pagina;
    AoReceber aoReceber;
    std::atomic<bool> parar{false};

    ~Estado() {
        for (int fd : {escuta, acordar[0], acordar[1]})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

constexpr std::size_t kMaiorPedido = 16 * 1024;
constexpr int kEsperaPorConexaoMs = 5000;

std::string resposta(int status, const char* motivo, const std::string& html) {
    return "HTTP/1.1 " + std::to_string(status) + " " + motivo +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(html.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + html;
}

void enviarTudo(int fd, const std::string& dados) {
    std::size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::send(fd, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        feito += static_cast<std::size_t>(n);
    }
}

// The request line's target ("/callback?code=…"), or empty when the request
// is not a GET, is too long, or does not arrive in time.
std::string lerAlvo(int fd, const std::atomic<bool>& parar) {
    std::string lido;
    while (lido.find("\r\n") == std::string::npos && lido.size() < kMaiorPedido) {
        pollfd p{fd, POLLIN, 0};
        const int pronto = ::poll(&p, 1, kEsperaPorConexaoMs);
        if (pronto <= 0 || parar.load()) return {};
        char buf[2048];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        lido.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t fim = lido.find("\r\n");
    if (fim == std::string::npos) return {};
    const std::string linha = lido.substr(0, fim);
    if (linha.rfind("GET ", 0) != 0) return {};
    const std::size_t espaco = linha.find(' ', 4);
    if (espaco == std::string::npos) return {};
    return linha.substr(4, espaco - 4);
}

}  // namespace

EscutaDeVoltaPosix::~EscutaDeVoltaPosix() {
    fechar();
}

std::string EscutaDeVoltaPosix::abrir(int porta, std::string caminho, std::string pagina, AoReceber aoReceber) {
    fechar();
    if (porta <= 0 || porta > 65535) return "Porta inválida para a volta do login: " + std::to_string(porta) + ".";
    auto e = std::make_shared<Estado>();
    e->caminho = std::move(caminho);
    e->pagina = std::move(pagina);
    e->aoReceber = std::move(aoReceber);
    if (::pipe(e->acordar) != 0) return "Não consegui esperar a volta do login.";
    e->escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (e->escuta < 0) return "Não consegui esperar a volta do login.";
    const int sim = 1;
    ::setsockopt(e->escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
    if (::bind(e->escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(e->escuta, 8) != 0) {
        return "A porta " + std::to_string(porta) + " de 127.0.0.1 está ocupada (" + std::strerror(errno) +
               "). Feche o programa que a usa ou troque a porta nas configurações.";
    }
    estado_ = e;
    thread_ = std::thread(laco, e, &ui_);
    return {};
}

void EscutaDeVoltaPosix::fechar() {
    if (!estado_) return;
    estado_->parar.store(true);
    const char um = 1;
    [[maybe_unused]] const ssize_t n = ::write(estado_->acordar[1], &um, 1);
    if (thread_.joinable()) thread_.join();
    estado_.reset();
}

void EscutaDeVoltaPosix::laco(const std::shared_ptr<Estado>& e, Dispatcher* ui) {
    const std::string naoAchei = resposta(404, "Not Found", "<!doctype html><meta charset=\"utf-8\"><p>Nada aqui.</p>");
    while (!e->parar.load()) {
        pollfd p[2] = {{e->escuta, POLLIN, 0}, {e->acordar[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (e->parar.load() || (p[1].revents & POLLIN)) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int cliente = ::accept4(e->escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        const std::string alvo = lerAlvo(cliente, e->parar);
        const std::string soCaminho = alvo.substr(0, alvo.find('?'));
        if (alvo.empty() || soCaminho != e->caminho) {
            enviarTudo(cliente, naoAchei);
            ::close(cliente);
            continue;
        }
        enviarTudo(cliente, resposta(200, "OK", e->pagina));
        ::close(cliente);
        // One answer only: stop listening before telling anyone.
        ::close(e->escuta);
        e->escuta = -1;
        if (!e->parar.load()) {
            ui->post([e, alvo] {
                if (!e->parar.load()) e->aoReceber(alvo);
            });
        }
        return;
    }
}

}  // namespace zunda::platform
