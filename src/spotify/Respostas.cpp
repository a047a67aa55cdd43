#include "spotify/Respostas.h"

#include <cmath>

namespace zunda::spotify {

using nlohmann::json;

namespace {

constexpr int kMaiorProfundidade = 64;

const json* campo(const json& j, const char* nome) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(nome);
    return it == j.end() ? nullptr : &*it;
}

const json* campo(const json* j, const char* nome) {
    return j ? campo(*j, nome) : nullptr;
}

std::string texto(const json* j) {
    return j && j->is_string() ? j->get<std::string>() : std::string();
}

std::optional<double> numero(const json* j) {
    if (!j || !j->is_number()) return std::nullopt;
    const double v = j->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Counts brackets outside strings, so a deeply nested answer is refused before
// the parser and its destructor have to walk it.
bool fundoDemais(std::string_view t) {
    int profundidade = 0;
    bool emTexto = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (emTexto) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                emTexto = false;
            }
        } else if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            if (++profundidade > kMaiorProfundidade) return true;
        } else if (c == ']' || c == '}') {
            --profundidade;
        }
    }
    return false;
}

std::optional<long long> total(const json* resumo) {
    const auto n = numero(campo(resumo, "total"));
    if (!n || *n < 0 || *n > 1e12) return std::nullopt;
    return static_cast<long long>(*n);
}

}  // namespace

Resultado<json> lerJson(std::string_view t) {
    if (fundoDemais(t)) return Resultado<json>::falha("resposta aninhada demais");
    try {
        json j = json::parse(t, nullptr, false);
        if (j.is_discarded()) return Resultado<json>::falha("a resposta não é JSON");
        return j;
    } catch (...) {
        return Resultado<json>::falha("a resposta não é JSON");
    }
}

Resultado<Pagina> lerPagina(const json& j) {
    const json* itens = campo(j, "items");
    if (!itens || !itens->is_array()) return Resultado<Pagina>::falha("falta a lista \"items\"");
    Pagina p;
    p.itens.assign(itens->begin(), itens->end());
    const json* proxima = campo(j, "next");
    if (proxima && !proxima->is_null() && !proxima->is_string())
        return Resultado<Pagina>::falha("\"next\" não é um endereço");
    p.proxima = texto(proxima);
    return p;
}

std::optional<Playlist> lerPlaylist(const json& entrada) {
    Playlist p;
    p.id = texto(campo(entrada, "id"));
    p.name = texto(campo(entrada, "name"));
    if (p.id.empty() || p.name.empty()) return std::nullopt;
    p.total = total(campo(entrada, "items"));
    if (!p.total) p.total = total(campo(entrada, "tracks"));
    return p;
}

std::optional<FaixaDoSpotify> lerFaixa(const json& entrada) {
    const json* musica = campo(entrada, "item");
    if (!musica || musica->is_null()) musica = campo(entrada, "track");
    if (!musica || !musica->is_object()) return std::nullopt;
    if (texto(campo(*musica, "type")) == "episode") return std::nullopt;
    FaixaDoSpotify f;
    f.titulo = texto(campo(*musica, "name"));
    if (f.titulo.empty()) return std::nullopt;
    if (const json* artistas = campo(*musica, "artists"); artistas && artistas->is_array()) {
        for (const json& a : *artistas) {
            std::string nome = texto(campo(a, "name"));
            if (!nome.empty()) f.artistas.push_back(std::move(nome));
        }
    }
    if (const auto ms = numero(campo(*musica, "duration_ms")); ms && *ms > 0) f.duracao = *ms / 1000.0;
    f.link = texto(campo(campo(*musica, "external_urls"), "spotify"));
    return f;
}

Resultado<RespostaDeToken> lerToken(std::string_view corpo) {
    auto j = lerJson(corpo);
    if (!j.ok()) return Resultado<RespostaDeToken>::falha(j.erro());
    RespostaDeToken r;
    r.token = texto(campo(j.valor(), "access_token"));
    if (r.token.empty()) return Resultado<RespostaDeToken>::falha("falta o \"access_token\"");
    r.refresh = texto(campo(j.valor(), "refresh_token"));
    const auto expira = numero(campo(j.valor(), "expires_in"));
    if (!expira || *expira <= 0) return Resultado<RespostaDeToken>::falha("falta o \"expires_in\"");
    r.expiraEm = std::min(*expira, 366.0 * 24 * 3600);
    return r;
}

Resultado<std::vector<FaixaDoSpotify>> lerItensSalvos(std::string_view t) {
    using R = Resultado<std::vector<FaixaDoSpotify>>;
    auto j = lerJson(t);
    if (!j.ok()) return R::falha(j.erro());
    std::vector<FaixaDoSpotify> faixas;
    auto juntar = [&](const std::vector<json>& entradas) {
        for (const json& e : entradas)
            if (auto f = lerFaixa(e)) faixas.push_back(std::move(*f));
    };
    const json& raiz = j.valor();
    if (raiz.is_object()) {
        auto p = lerPagina(raiz);
        if (!p.ok()) return R::falha(p.erro());
        juntar(p.valor().itens);
        return faixas;
    }
    if (!raiz.is_array()) return R::falha("esperava uma página de itens ou uma lista");
    for (const json& parte : raiz) {
        // A page among pages, or an entry of one concatenated list.
        if (parte.is_object() && campo(parte, "items")) {
            auto p = lerPagina(parte);
            if (!p.ok()) return R::falha(p.erro());
            juntar(p.valor().itens);
        } else {
            juntar({parte});
        }
    }
    return faixas;
}

}  // namespace zunda::spotify
