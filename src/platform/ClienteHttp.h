#pragma once
// HTTP as the core layers see it: one request in, one answer out, later, on
// the UI thread. The implementations (libcurl in the program, a recording fake
// in tests) live outside the core so no third-party header leaks in here.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zunda::platform {

struct PedidoHttp {
    std::string metodo = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    std::string corpo;  // sent as is (a form body for POST)
};

struct RespostaHttp {
    int status = 0;                                 // 0 when the request could not be sent
    std::map<std::string, std::string> cabecalhos;  // names in ASCII lower case
    std::string corpo;
    std::string erro;  // the network layer's message when status is 0

    bool sucesso() const { return status >= 200 && status < 300; }
    // The header's value, or empty; `nome` in lower case.
    std::string cabecalho(const std::string& nome) const {
        auto it = cabecalhos.find(nome);
        return it == cabecalhos.end() ? std::string() : it->second;
    }
};

class ClienteHttp {
public:
    using AoResponder = std::function<void(RespostaHttp)>;
    virtual ~ClienteHttp() = default;
    // UI thread. Never blocks: the answer (or the failure to send) reaches
    // `aoResponder` later on the UI thread, exactly once, unless the client is
    // destroyed first. Redirects are not followed.
    virtual void enviar(PedidoHttp pedido, AoResponder aoResponder) = 0;
};

// "a=1&b=dois" with every name and value percent-encoded (form bodies, queries). Any thread.
std::string formulario(const std::vector<std::pair<std::string, std::string>>& campos);
// RFC 3986 percent-encoding of everything but unreserved characters. Any thread.
std::string codificarParaUrl(std::string_view texto);
// The browsers' encodeURIComponent: as above, but ! ' ( ) * stay as they are. Any thread.
std::string codificarComponenteUri(std::string_view texto);
// The reverse, with "+" read as a blank (form and query values). Any thread.
std::string decodificarDeUrl(std::string_view texto);
// https to anywhere, plain http only to this machine (127.0.0.1, localhost,
// [::1]): where a token or a download may come from. Any thread.
bool enderecoSeguro(std::string_view url);
// The parameters of a query ("a=1&b=2", without "?"), decoded, in order. Any thread.
std::vector<std::pair<std::string, std::string>> lerQuery(std::string_view query);

}  // namespace zunda::platform
