#pragma once
// The Spotify client: native sign-in (OAuth 2.0 Authorization Code with PKCE,
// the browser coming back to a loopback listener), tokens renewed a minute
// before they expire, and the Web API reads the playlist panel needs.
//
// Design notes
// - Everything is asynchronous: a request goes to the HTTP client and its
//   answer comes back on the UI thread; a read of several pages follows
//   "next" one page at a time.
// - Tokens live in the secret store (the system keyring), never in the
//   key-value store; that keeps only the client identifier and the settings.
// - One renewal at a time: callers that need a token while one is being
//   renewed wait for it, since a renewal may replace the refresh token and a
//   second one with the old token would be refused.
// - Only the service refusing a renewal signs out; a network failure keeps
//   the tokens for the next try.
// - Answers are untrusted: the readers in Respostas.h never throw, and a
//   "next" address outside the Web API is not followed with the token.
//
// Thread rules: UI thread only, every member; every Pronto is called on the
// UI thread, at most once, and never after the client is destroyed.

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ClienteHttp.h"
#include "platform/Clock.h"
#include "platform/CofreDeSegredos.h"
#include "platform/Cripto.h"
#include "platform/EscutaDeVolta.h"
#include "platform/KeyValueStore.h"
#include "platform/Vivo.h"
#include "spotify/Pkce.h"
#include "spotify/Registros.h"
#include "spotify/Resultado.h"

namespace zunda::spotify {

// The program's own words for the client's failures.
namespace textos {
inline constexpr const char* kFaltaClientId = "Falta o Client ID do app do Spotify.";
inline constexpr const char* kDesconectado = "Spotify desconectado.";
inline constexpr const char* kVenceu = "O acesso ao Spotify venceu. Entre de novo.";
inline constexpr const char* kStateNaoConfere = "Login do Spotify não confere (state). Tente de novo.";
inline constexpr const char* kLoginSemResposta = "O login do Spotify não terminou em 5 minutos. Tente de novo.";
inline constexpr const char* kPlaylistDeOutraPessoa =
    "O Spotify só entrega as músicas das playlists que você criou ou em que colabora; desta não veio nenhuma.";
}  // namespace textos

// The key-value record "rezodiz.spotify" and the secret of the same name.
inline constexpr const char* kChave = "rezodiz.spotify";

struct Configuracao {
    std::string contas = "https://accounts.spotify.com";  // accounts service
    std::string api = "https://api.spotify.com/v1";       // Web API base
    int porta = 47823;                                    // the loopback sign-in listener's port
    std::string clientIdPadrao;                           // built in at build time; may be empty
};

// The settings stored in the key-value record ("contas", "api", "porta"), over
// `padrao`. An address that is neither https nor http on this machine is ignored.
Configuracao lerConfiguracao(platform::KeyValueStore& kv, Configuracao padrao);

class Spotify {
public:
    struct Dependencias {
        platform::ClienteHttp& http;
        platform::CofreDeSegredos& cofre;
        platform::KeyValueStore& config;
        platform::Clock& clock;
        platform::Cripto& cripto;
        platform::EscutaDeVolta& escuta;
        // Opens an address in the default browser; false when it could not.
        std::function<bool(const std::string&)> abrirNoNavegador;
        // Wall-clock milliseconds since 1970 (token expiry survives restarts).
        std::function<double()> agoraMs;
    };

    Spotify(Dependencias d, Configuracao c);
    ~Spotify();
    Spotify(const Spotify&) = delete;
    Spotify& operator=(const Spotify&) = delete;

    // Reads the stored tokens; `pronto` once they are known (conectado() is then valid).
    void carregar(const std::function<void()>& pronto);

    // The stored client identifier, or the built-in one.
    std::string clientId() const;
    // Stores the trimmed text.
    void definirClientId(const std::string& id);
    bool conectado() const { return !tokens_.token.empty(); }
    const Configuracao& configuracao() const { return config_; }
    // The address to register in the Spotify app: http://127.0.0.1:{porta}/callback.
    std::string enderecoDeVolta() const;

    // Sign-in: opens the authorization page in the browser and waits (at most
    // 5 minutes) for its answer on the loopback listener. `pronto` gets true
    // once the tokens are stored, or the failure's message. A new call replaces
    // a sign-in in progress (whose `pronto` is then never called).
    void entrar(Pronto<bool> pronto);
    bool entrando() const { return entrada_ != nullptr; }
    // Forgets the tokens (keeps the client identifier) and any sign-in in progress.
    void sair();

    // A valid access token, renewed when due.
    void token(Pronto<std::string> pronto);
    // One Web API read; `caminho` is a path under the API base or a "next" address.
    void get(const std::string& caminho, const Pronto<nlohmann::json>& pronto);
    // All pages of a paged list, items in order.
    void todas(const std::string& caminho, const Pronto<std::vector<nlohmann::json>>& pronto);
    // The saved tracks' entry first, then the user's playlists.
    void playlists(const Pronto<std::vector<Playlist>>& pronto);
    // A playlist's songs ("curtidas": the saved tracks).
    void faixas(const std::string& id, const Pronto<std::vector<FaixaDoSpotify>>& pronto);

private:
    struct Tokens {
        std::string token;
        std::string refresh;
        double expira = 0;
    };
    struct Entrada;

    nlohmann::json registro() const;
    void gravarRegistro(const nlohmann::json& r);
    void guardarTokens(const std::string& corpoDaResposta, const Pronto<bool>& pronto);
    void gravarTokens();
    void aoVoltar(const std::string& alvo);
    void terminarEntrada(Resultado<bool> r);
    void esquecerTokens();
    // The tokens can no longer be renewed: signs out, and whoever waited hears why.
    void vencer();
    void renovar();
    void pedirComToken(const std::string& caminho, int tentativa, const Pronto<nlohmann::json>& pronto);
    void paginas(const std::string& caminho, std::vector<nlohmann::json> juntos, int lidas,
                 const Pronto<std::vector<nlohmann::json>>& pronto);
    std::string semBase(const std::string& url) const;
    // Wraps a continuation so it does nothing once this client is gone.
    template <class F>
    auto guardado(F f);

    Dependencias d_;
    Configuracao config_;
    Tokens tokens_;
    std::unique_ptr<Entrada> entrada_;
    bool renovando_ = false;
    int geracao_ = 0;  // grows on every sign-in exchange and sign-out; stale answers are dropped
    std::deque<Pronto<std::string>> esperandoToken_;
    platform::Vivo vivo_;
};

}  // namespace zunda::spotify
