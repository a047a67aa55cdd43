#pragma once
// The loopback listener a native app's OAuth sign-in comes back to: the
// browser is sent to http://127.0.0.1:{porta}{caminho}?code=…&state=… and this
// takes that one request.
//
// Thread rules: UI thread only; the answer is posted to the UI thread.

#include <functional>
#include <string>

namespace zunda::platform {

class EscutaDeVolta {
public:
    // The request target as the browser sent it ("/callback?code=…&state=…").
    using AoReceber = std::function<void(std::string alvo)>;
    virtual ~EscutaDeVolta() = default;
    // Listens on 127.0.0.1:`porta` (closing any listening already open) until one
    // GET of `caminho` arrives; answers it with `pagina` (HTML, UTF-8), closes, and
    // posts its target to `aoReceber`. Other paths get a 404 and do not count.
    // Returns a Portuguese message when the port cannot be opened, else empty.
    virtual std::string abrir(int porta, std::string caminho, std::string pagina, AoReceber aoReceber) = 0;
    // Stops listening; nothing is posted afterwards. Safe when not listening.
    virtual void fechar() = 0;
};

}  // namespace zunda::platform
