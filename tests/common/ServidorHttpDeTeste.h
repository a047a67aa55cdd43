#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of the network code: one
// request per connection, answered by the test's function on the server's
// thread, every request kept for the test to inspect. Also a tiny "browser"
// that sends one GET and reads the answer, and a free loopback port.
//
// Everything here talks only to 127.0.0.1 and stops by itself: reads wait at
// most two seconds, the server thread ends with the object.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zunda::testing {

inline int portaLivre() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

namespace detalhe {

// Reads until `completo` says the data is whole, the peer closes, or two seconds of silence.
inline std::string lerAte(int fd, const std::function<bool(const std::string&)>& completo) {
    std::string lido;
    while (!completo(lido)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        lido.append(buf, static_cast<std::size_t>(n));
    }
    return lido;
}

inline void enviarTudo(int fd, const std::string& s) {
    std::size_t feito = 0;
    while (feito < s.size()) {
        const ssize_t n = ::send(fd, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
        if (n <= 0) return;
        feito += static_cast<std::size_t>(n);
    }
}

inline std::size_t tamanhoDoCorpo(const std::string& cabecalho) {
    std::string minusculo;
    for (char c : cabecalho)
        minusculo += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto i = minusculo.find("content-length:");
    return i == std::string::npos ? 0 : std::stoul(minusculo.substr(i + 15));
}

}  // namespace detalhe

class ServidorHttpDeTeste {
public:
    struct Pedido {
        std::string metodo, alvo, corpo;
        std::map<std::string, std::string> cabecalhos;  // names in lower case
    };
    struct Resposta {
        int status = 200;
        std::string corpo;
        std::vector<std::pair<std::string, std::string>> cabecalhos;
        // Content-Length when it should differ from the body's size (a transfer cut short).
        std::optional<std::size_t> tamanhoDeclarado;
    };
    using Tratador = std::function<Resposta(const Pedido&)>;

    explicit ServidorHttpDeTeste(Tratador tratador) : tratador_(std::move(tratador)) {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(escuta_, 16);
        socklen_t n = sizeof a;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { laco(); });
    }
    ~ServidorHttpDeTeste() {
        parar_ = true;
        thread_.join();
        ::close(escuta_);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(porta_); }
    std::vector<Pedido> pedidos() const {
        std::lock_guard l(mutex_);
        return pedidos_;
    }

private:
    void laco() {
        while (!parar_) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(escuta_, nullptr, nullptr);
            if (c < 0) continue;
            atender(c);
            ::close(c);
        }
    }

    void atender(int c) {
        std::string lido = detalhe::lerAte(c, [](const std::string& s) {
            const auto fim = s.find("\r\n\r\n");
            return fim != std::string::npos && s.size() >= fim + 4 + detalhe::tamanhoDoCorpo(s.substr(0, fim));
        });
        const auto fim = lido.find("\r\n\r\n");
        if (fim == std::string::npos) return;
        Pedido p;
        const std::string cabecalho = lido.substr(0, fim);
        p.corpo = lido.substr(fim + 4);
        const auto linha = cabecalho.substr(0, cabecalho.find("\r\n"));
        const auto e1 = linha.find(' '), e2 = linha.find(' ', e1 + 1);
        p.metodo = linha.substr(0, e1);
        p.alvo = linha.substr(e1 + 1, e2 - e1 - 1);
        std::size_t i = linha.size() + 2;
        while (i < cabecalho.size()) {
            auto j = cabecalho.find("\r\n", i);
            if (j == std::string::npos) j = cabecalho.size();
            const std::string h = cabecalho.substr(i, j - i);
            const auto dp = h.find(':');
            if (dp != std::string::npos) {
                std::string nome = h.substr(0, dp);
                for (char& ch : nome)
                    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
                std::string valor = h.substr(dp + 1);
                while (!valor.empty() && valor.front() == ' ')
                    valor.erase(valor.begin());
                p.cabecalhos[nome] = valor;
            }
            i = j + 2;
        }
        {
            std::lock_guard l(mutex_);
            pedidos_.push_back(p);
        }
        const Resposta r = tratador_(p);
        std::string texto = "HTTP/1.1 " + std::to_string(r.status) +
                            " X\r\nContent-Length: " + std::to_string(r.tamanhoDeclarado.value_or(r.corpo.size())) +
                            "\r\nConnection: close\r\n";
        for (const auto& [n, v] : r.cabecalhos)
            texto += n + ": " + v + "\r\n";
        detalhe::enviarTudo(c, texto + "\r\n" + r.corpo);
    }

    Tratador tratador_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    mutable std::mutex mutex_;
    std::vector<Pedido> pedidos_;
    std::thread thread_;
};

// A server of fixed answers by path (404 to any other), changed while it runs.
class ServidorDeCaminhos {
public:
    void servir(const std::string& alvo, ServidorHttpDeTeste::Resposta r) {
        std::lock_guard l(mutex_);
        respostas_[alvo] = std::move(r);
    }
    std::string base() const { return servidor_.base(); }
    std::vector<ServidorHttpDeTeste::Pedido> pedidos() const { return servidor_.pedidos(); }

private:
    mutable std::mutex mutex_;
    std::map<std::string, ServidorHttpDeTeste::Resposta> respostas_;
    ServidorHttpDeTeste servidor_{[this](const ServidorHttpDeTeste::Pedido& p) {
        std::lock_guard l(mutex_);
        const auto it = respostas_.find(p.alvo);
        return it == respostas_.end() ? ServidorHttpDeTeste::Resposta{404, "{}"} : it->second;
    }};  // last: its thread goes first
};

// The browser's part: GET `url` (http://127.0.0.1:PORT/…) and return status and
// body; status 0 when nothing answers.
inline std::pair<int, std::string> navegar(const std::string& url) {
    const std::string semEsquema = url.substr(url.find("//") + 2);
    const auto barra = semEsquema.find('/');
    const std::string hostPorta = semEsquema.substr(0, barra);
    const std::string alvo = barra == std::string::npos ? "/" : semEsquema.substr(barra);
    const int porta = std::stoi(hostPorta.substr(hostPorta.find(':') + 1));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {0, {}};
    }
    detalhe::enviarTudo(fd, "GET " + alvo + " HTTP/1.1\r\nHost: " + hostPorta + "\r\nConnection: close\r\n\r\n");
    const std::string r = detalhe::lerAte(fd, [](const std::string&) { return false; });
    ::close(fd);
    if (r.size() < 12) return {0, {}};
    const auto fim = r.find("\r\n\r\n");
    return {std::stoi(r.substr(9, 3)), fim == std::string::npos ? std::string() : r.substr(fim + 4)};
}

}  // namespace zunda::testing
