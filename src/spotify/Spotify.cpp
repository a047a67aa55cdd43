#include "spotify/Spotify.h"

#include <chrono>

#include "platform/Texto.h"
#include "spotify/Respostas.h"

namespace zunda::spotify {

using nlohmann::json;

namespace {

constexpr const char* kEscopos = "playlist-read-private playlist-read-collaborative user-library-read";
constexpr const char* kCaminhoDeVolta = "/callback";
constexpr double kPrazoDoLoginMs = 5 * 60 * 1000;
constexpr int kMaisPaginas = 1000;
constexpr int kMaiorPausa429 = 60;  // seconds; a longer wait is reported instead of sat through

// What the browser shows once the sign-in came back (the listener closes after it).
constexpr const char* kPaginaDeVolta =
    "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Zunda DJ</title></head>"
    "<body style=\"font-family:sans-serif;background:#0a0b0d;color:#d7dce3;padding:40px\">"
    "<h2>Zunda DJ</h2><p>Recebi a resposta do Spotify. Pode fechar esta aba e voltar ao Zunda DJ.</p>"
    "</body></html>";

bool comeca(const std::string& s, const std::string& prefixo) {
    return s.rfind(prefixo, 0) == 0;
}

std::string semBarraNoFim(std::string u) {
    while (!u.empty() && u.back() == '/')
        u.pop_back();
    return u;
}

json lerRegistro(platform::KeyValueStore& kv) {
    const auto texto = kv.get(kChave);
    if (!texto) return json::object();
    auto j = lerJson(*texto);
    return j.ok() && j.valor().is_object() ? j.valor() : json::object();
}

// Retry-After in whole seconds; 2 when absent, zero or unreadable.
int pausaPedida(const platform::RespostaHttp& r) {
    const std::string v = platform::aparado(r.cabecalho("retry-after"));
    if (v.empty() || v.size() > 9) return 2;
    int s = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return 2;
        s = s * 10 + (c - '0');
    }
    return s > 0 ? s : 2;
}

std::string semConexao(const platform::RespostaHttp& r) {
    return "Sem conexão com o Spotify: " + r.erro;
}

}  // namespace

struct Spotify::Entrada {
    Pkce pkce;
    std::string clientId;
    std::string volta;
    platform::Clock::TimerId prazo = 0;
    Pronto<bool> pronto;
};

template <class F>
auto Spotify::guardado(F f) {
    return [vivo = vivo_.sinal(), f = std::move(f)](auto&&... args) mutable {
        if (!vivo) return;
        f(std::forward<decltype(args)>(args)...);
    };
}

Configuracao lerConfiguracao(platform::KeyValueStore& kv, Configuracao padrao) {
    const json r = lerRegistro(kv);
    auto endereco = [&](const char* nome, std::string& destino) {
        auto it = r.find(nome);
        if (it == r.end() || !it->is_string()) return;
        const std::string u = semBarraNoFim(platform::aparado(it->get<std::string>()));
        if (platform::enderecoSeguro(u)) destino = u;  // the token travels to these hosts
    };
    endereco("contas", padrao.contas);
    endereco("api", padrao.api);
    if (auto it = r.find("porta"); it != r.end() && it->is_number_integer()) {
        const auto p = it->get<long long>();
        if (p >= 1024 && p <= 65535) padrao.porta = static_cast<int>(p);
    }
    return padrao;
}

Spotify::Spotify(Dependencias d, Configuracao c) : d_(std::move(d)), config_(std::move(c)) {
    config_.contas = semBarraNoFim(config_.contas);
    config_.api = semBarraNoFim(config_.api);
    if (!d_.agoraMs) {
        d_.agoraMs = [] {
            using namespace std::chrono;
            return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
        };
    }
}

Spotify::~Spotify() {
    if (entrada_) {
        d_.clock.cancel(entrada_->prazo);
        d_.escuta.fechar();
    }
}

json Spotify::registro() const {
    return lerRegistro(d_.config);
}

void Spotify::gravarRegistro(const json& r) {
    json limpo = r;
    // Tokens belong in the secret store; never let one sit in the database.
    for (const char* segredo : {"token", "refresh", "expira"})
        limpo.erase(segredo);
    // A failed write keeps the old value; nothing else depends on it.
    (void)d_.config.set(kChave, limpo.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string Spotify::clientId() const {
    const json r = registro();
    if (auto it = r.find("clientId"); it != r.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    return config_.clientIdPadrao;
}

void Spotify::definirClientId(const std::string& id) {
    json r = registro();
    r["clientId"] = platform::aparado(id);
    gravarRegistro(r);
}

std::string Spotify::enderecoDeVolta() const {
    return "http://127.0.0.1:" + std::to_string(config_.porta) + kCaminhoDeVolta;
}

void Spotify::carregar(const std::function<void()>& pronto) {
    d_.cofre.ler(kChave, guardado([this, pronto](std::optional<std::string> valor, const std::string&) {
                     tokens_ = {};
                     if (valor) {
                         auto j = lerJson(*valor);
                         if (j.ok() && j.valor().is_object()) {
                             const json& t = j.valor();
                             if (auto it = t.find("token"); it != t.end() && it->is_string())
                                 tokens_.token = it->get<std::string>();
                             if (auto it = t.find("refresh"); it != t.end() && it->is_string())
                                 tokens_.refresh = it->get<std::string>();
                             if (auto it = t.find("expira"); it != t.end() && it->is_number())
                                 tokens_.expira = it->get<double>();
                         }
                     }
                     if (pronto) pronto();
                 }));
}

void Spotify::gravarTokens() {
    if (tokens_.token.empty()) {
        d_.cofre.apagar(kChave, nullptr);
        return;
    }
    const json t = {{"token", tokens_.token}, {"refresh", tokens_.refresh}, {"expira", tokens_.expira}};
    d_.cofre.gravar(kChave, t.dump(-1, ' ', false, json::error_handler_t::replace), nullptr);
}

void Spotify::guardarTokens(const std::string& corpo, const Pronto<bool>& pronto) {
    auto r = lerToken(corpo);
    if (!r.ok()) return pronto(Resultado<bool>::falha("Resposta estranha do Spotify em /api/token: " + r.erro()));
    tokens_.token = r.valor().token;
    // The service may hand out a new refresh token with each renewal; the old one then stops working.
    if (!r.valor().refresh.empty()) tokens_.refresh = r.valor().refresh;
    tokens_.expira = d_.agoraMs() + (r.valor().expiraEm - 60) * 1000;
    gravarTokens();
    pronto(true);
}

// ---- Sign-in.

void Spotify::entrar(Pronto<bool> pronto) {
    if (entrada_) {
        d_.clock.cancel(entrada_->prazo);
        d_.escuta.fechar();
        entrada_.reset();
    }
    const std::string id = clientId();
    if (id.empty()) return pronto(Resultado<bool>::falha(textos::kFaltaClientId));
    auto pkce = gerarPkce(d_.cripto);
    if (!pkce) return pronto(Resultado<bool>::falha("Não consegui gerar os códigos do login. Tente de novo."));

    auto e = std::make_unique<Entrada>();
    e->pkce = std::move(*pkce);
    e->clientId = id;
    e->volta = enderecoDeVolta();
    e->pronto = std::move(pronto);
    const std::string erro = d_.escuta.abrir(config_.porta, kCaminhoDeVolta, kPaginaDeVolta,
                                             guardado([this](const std::string& alvo) { aoVoltar(alvo); }));
    if (!erro.empty()) return e->pronto(Resultado<bool>::falha(erro));

    const std::string url = config_.contas + "/authorize?" +
                            platform::formulario({{"client_id", id},
                                                  {"response_type", "code"},
                                                  {"redirect_uri", e->volta},
                                                  {"code_challenge_method", "S256"},
                                                  {"code_challenge", e->pkce.desafio},
                                                  {"scope", kEscopos},
                                                  {"state", e->pkce.estado}});
    e->prazo = d_.clock.setTimeout(kPrazoDoLoginMs, guardado([this] {
                                       d_.escuta.fechar();
                                       terminarEntrada(Resultado<bool>::falha(textos::kLoginSemResposta));
                                   }));
    entrada_ = std::move(e);
    if (!d_.abrirNoNavegador || !d_.abrirNoNavegador(url)) {
        d_.escuta.fechar();
        terminarEntrada(Resultado<bool>::falha("Não consegui abrir o navegador para entrar no Spotify."));
    }
}

void Spotify::terminarEntrada(Resultado<bool> r) {
    if (!entrada_) return;
    d_.clock.cancel(entrada_->prazo);
    Pronto<bool> pronto = std::move(entrada_->pronto);
    entrada_.reset();
    pronto(std::move(r));
}

void Spotify::aoVoltar(const std::string& alvo) {
    if (!entrada_) return;
    const std::size_t q = alvo.find('?');
    std::string code, state, error;
    bool temCode = false, temError = false;
    for (const auto& [nome, valor] : platform::lerQuery(q == std::string::npos ? "" : alvo.substr(q + 1))) {
        if (nome == "code") code = valor, temCode = true;
        if (nome == "state") state = valor;
        if (nome == "error") error = valor, temError = true;
    }
    // The state first: any program on this machine can knock on the listener,
    // and only the browser coming back from the service knows it.
    if (state != entrada_->pkce.estado) return terminarEntrada(Resultado<bool>::falha(textos::kStateNaoConfere));
    if (temError) return terminarEntrada(Resultado<bool>::falha("O Spotify recusou: " + error));
    if (!temCode || code.empty()) return terminarEntrada(Resultado<bool>::falha(textos::kStateNaoConfere));

    // The pending sign-in ends here whatever the exchange answers.
    platform::PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = config_.contas + "/api/token";
    pedido.cabecalhos = {{"Content-Type", "application/x-www-form-urlencoded"}};
    pedido.corpo = platform::formulario({{"grant_type", "authorization_code"},
                                         {"code", code},
                                         {"redirect_uri", entrada_->volta},
                                         {"client_id", entrada_->clientId},
                                         {"code_verifier", entrada_->pkce.verificador}});
    d_.clock.cancel(entrada_->prazo);
    Pronto<bool> pronto = std::move(entrada_->pronto);
    entrada_.reset();
    const int geracao = geracao_;
    d_.http.enviar(
        std::move(pedido), guardado([this, geracao, pronto](const platform::RespostaHttp& r) {
            if (geracao != geracao_) return;  // signed out meanwhile
            if (r.status == 0) return pronto(Resultado<bool>::falha(semConexao(r)));
            if (!r.sucesso())
                return pronto(Resultado<bool>::falha("Spotify não deu o acesso (" + std::to_string(r.status) + ")."));
            guardarTokens(r.corpo, [this, pronto](Resultado<bool> ok) {
                if (ok.ok()) {
                    // A renewal of the previous tokens may still be on its way: drop it,
                    // and whoever waited for it gets the new token.
                    ++geracao_;
                    renovando_ = false;
                    auto esperando = std::move(esperandoToken_);
                    esperandoToken_.clear();
                    for (auto& p : esperando)
                        p(tokens_.token);
                }
                pronto(std::move(ok));
            });
        }));
}

void Spotify::esquecerTokens() {
    tokens_ = {};
    gravarTokens();
    ++geracao_;
    renovando_ = false;
    auto esperando = std::move(esperandoToken_);
    esperandoToken_.clear();
    for (auto& p : esperando)
        p(Resultado<std::string>::falha(textos::kDesconectado));
}

void Spotify::vencer() {
    auto esperando = std::move(esperandoToken_);
    esperandoToken_.clear();
    esquecerTokens();
    for (auto& p : esperando)
        p(Resultado<std::string>::falha(textos::kVenceu));
}

void Spotify::sair() {
    if (entrada_) {
        d_.clock.cancel(entrada_->prazo);
        d_.escuta.fechar();
        entrada_.reset();
    }
    esquecerTokens();
}

// ---- Tokens.

void Spotify::token(Pronto<std::string> pronto) {
    if (tokens_.token.empty()) return pronto(Resultado<std::string>::falha(textos::kDesconectado));
    if (d_.agoraMs() < tokens_.expira) return pronto(tokens_.token);
    esperandoToken_.push_back(std::move(pronto));
    if (!renovando_) renovar();
}

void Spotify::renovar() {
    auto responder = [this](const std::function<Resultado<std::string>()>& resultado) {
        auto esperando = std::move(esperandoToken_);
        esperandoToken_.clear();
        for (auto& p : esperando)
            p(resultado());
    };
    if (tokens_.refresh.empty()) return vencer();
    renovando_ = true;
    platform::PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = config_.contas + "/api/token";
    pedido.cabecalhos = {{"Content-Type", "application/x-www-form-urlencoded"}};
    pedido.corpo = platform::formulario(
        {{"grant_type", "refresh_token"}, {"refresh_token", tokens_.refresh}, {"client_id", clientId()}});
    const int geracao = geracao_;
    d_.http.enviar(std::move(pedido), guardado([this, geracao, responder](const platform::RespostaHttp& r) {
                       if (geracao != geracao_) return;
                       renovando_ = false;
                       using R = Resultado<std::string>;
                       if (r.status == 0) {
                           const std::string e = semConexao(r);
                           return responder([&] { return R::falha(e); });
                       }
                       // The service refused the refresh token: only a new sign-in helps.
                       if (r.status >= 400 && r.status < 500) return vencer();
                       if (!r.sucesso()) {
                           const std::string e = "Spotify " + std::to_string(r.status) + " em /api/token";
                           return responder([&] { return R::falha(e); });
                       }
                       std::string erro;
                       guardarTokens(r.corpo, [&](const Resultado<bool>& ok) { erro = ok.ok() ? "" : ok.erro(); });
                       responder([&] { return erro.empty() ? R(tokens_.token) : R::falha(erro); });
                   }));
}

// ---- Web API.

std::string Spotify::semBase(const std::string& url) const {
    return comeca(url, config_.api) ? url.substr(config_.api.size()) : url;
}

void Spotify::get(const std::string& caminho, const Pronto<json>& pronto) {
    pedirComToken(caminho, 0, pronto);
}

void Spotify::pedirComToken(const std::string& caminho, int tentativa, const Pronto<json>& pronto) {
    using R = Resultado<json>;
    std::string url;
    if (comeca(caminho, "http")) {
        // A "next" address from an answer: the token goes only to the Web API itself.
        if (!comeca(caminho, config_.api + "/")) return pronto(R::falha("Endereço fora da Web API do Spotify."));
        url = caminho;
    } else {
        url = config_.api + caminho;
    }
    token(guardado([this, url, caminho, tentativa, pronto](Resultado<std::string> t) {
        if (!t.ok()) return pronto(R::falha(t.erro()));
        platform::PedidoHttp pedido;
        pedido.url = url;
        pedido.cabecalhos = {{"Authorization", "Bearer " + t.valor()}};
        d_.http.enviar(
            std::move(pedido), guardado([this, url, caminho, tentativa, pronto](const platform::RespostaHttp& r) {
                if (r.status == 0) return pronto(R::falha(semConexao(r)));
                if (r.status == 429 && tentativa == 0) {
                    const int pausa = pausaPedida(r);
                    if (pausa > kMaiorPausa429) {
                        return pronto(R::falha("O Spotify pediu uma pausa de " + std::to_string(pausa) +
                                               " s. Tente de novo mais tarde."));
                    }
                    d_.clock.setTimeout(pausa * 1000.0,
                                        guardado([this, caminho, pronto] { pedirComToken(caminho, 1, pronto); }));
                    return;
                }
                if (!r.sucesso())
                    return pronto(R::falha("Spotify " + std::to_string(r.status) + " em " + semBase(url)));
                auto j = lerJson(r.corpo);
                if (!j.ok())
                    return pronto(R::falha("Resposta estranha do Spotify em " + semBase(url) + ": " + j.erro()));
                pronto(std::move(j.valor()));
            }));
    }));
}

void Spotify::todas(const std::string& caminho, const Pronto<std::vector<json>>& pronto) {
    paginas(caminho, {}, 0, pronto);
}

void Spotify::paginas(const std::string& caminho, std::vector<json> juntos, int lidas,
                      const Pronto<std::vector<json>>& pronto) {
    using R = Resultado<std::vector<json>>;
    const std::string rotulo = semBase(caminho);
    get(caminho, guardado([this, rotulo, juntos = std::move(juntos), lidas, pronto](Resultado<json> j) mutable {
            if (!j.ok()) return pronto(R::falha(j.erro()));
            auto p = lerPagina(j.valor());
            if (!p.ok()) return pronto(R::falha("Resposta estranha do Spotify em " + rotulo + ": " + p.erro()));
            for (auto& item : p.valor().itens)
                juntos.push_back(std::move(item));
            if (p.valor().proxima.empty()) return pronto(std::move(juntos));
            if (lidas + 1 >= kMaisPaginas) return pronto(R::falha("Lista longa demais no Spotify: " + rotulo));
            paginas(p.valor().proxima, std::move(juntos), lidas + 1, pronto);
        }));
}

void Spotify::playlists(const Pronto<std::vector<Playlist>>& pronto) {
    todas("/me/playlists?limit=50", guardado([pronto](Resultado<std::vector<json>> itens) {
              if (!itens.ok()) return pronto(Resultado<std::vector<Playlist>>::falha(itens.erro()));
              std::vector<Playlist> r{{kIdCurtidas, kNomeCurtidas, std::nullopt}};
              for (const json& item : itens.valor())
                  if (auto p = lerPlaylist(item)) r.push_back(std::move(*p));
              pronto(std::move(r));
          }));
}

void Spotify::faixas(const std::string& id, const Pronto<std::vector<FaixaDoSpotify>>& pronto) {
    using R = Resultado<std::vector<FaixaDoSpotify>>;
    const bool curtidas = id == kIdCurtidas;
    // At most 50 entries a page: the playlist items' current limit.
    const std::string caminho =
        curtidas ? "/me/tracks?limit=50" : "/playlists/" + platform::codificarParaUrl(id) + "/items?limit=50";
    todas(caminho, guardado([curtidas, caminho, pronto](Resultado<std::vector<json>> itens) {
              if (!itens.ok()) {
                  // The Web API refuses the items of a playlist the user neither owns nor collaborates on.
                  const bool alheia = !curtidas && comeca(itens.erro(), "Spotify 403 em " + caminho);
                  return pronto(R::falha(alheia ? textos::kPlaylistDeOutraPessoa : itens.erro()));
              }
              std::vector<FaixaDoSpotify> r;
              for (const json& item : itens.valor())
                  if (auto f = lerFaixa(item)) r.push_back(std::move(*f));
              pronto(std::move(r));
          }));
}

}  // namespace zunda::spotify
