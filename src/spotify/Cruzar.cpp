#include "spotify/Cruzar.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/ClienteHttp.h"
#include "platform/Texto.h"
#include "spotify/SemAcentos.h"

namespace zunda::spotify {

namespace {

constexpr char kOutro = '\x01';  // a character that is neither a letter nor a digit nor ASCII

// Lower case and accents off; other ASCII stays (the suffixes are spelt with
// brackets and blanks), anything else becomes kOutro.
std::string semAcentos(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const char32_t cp = platform::proximoCodigoUtf8(t, i);
        const int letra = semAcento(cp);
        if (letra > 0) {
            r += static_cast<char>(letra);
        } else if (letra < 0) {
            r += cp < 0x80 ? static_cast<char>(cp) : kOutro;
        }
    }
    return r;
}

// Each bracketed "(original mix)", "(extended mix)", "(radio edit)" or "(original)" becomes a blank.
std::string semSufixos(const std::string& t) {
    static const char* const kSufixos[] = {"(original mix)", "(extended mix)", "(radio edit)", "(original)"};
    std::string r;
    r.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        bool achou = false;
        if (t[i] == '(') {
            for (const char* sufixo : kSufixos) {
                const std::string_view s = sufixo;
                if (t.compare(i, s.size(), s) == 0) {
                    r += ' ';
                    i += s.size();
                    achou = true;
                    break;
                }
            }
        }
        if (!achou) r += t[i++];
    }
    return r;
}

bool alfanumerico(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool parada(const std::string& w) {
    for (const char* p : {"feat", "ft", "the", "and", "mix", "original"})
        if (w == p) return true;
    return false;
}

struct Indexada {
    std::vector<std::string> titulo;
    std::vector<std::string> artistaETitulo;
    bool temArtista = false;
    double duracao = 0;
};

}  // namespace

std::string normalizar(std::string_view texto) {
    const std::string t = semSufixos(semAcentos(texto));
    std::string r;
    bool branco = false;
    for (char c : t) {
        if (alfanumerico(c)) {
            if (branco && !r.empty()) r += ' ';
            branco = false;
            r += c;
        } else {
            branco = true;
        }
    }
    return r;
}

std::vector<std::string> palavras(std::string_view texto) {
    const std::string n = normalizar(texto);
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < n.size()) {
        std::size_t f = n.find(' ', i);
        if (f == std::string::npos) f = n.size();
        std::string w = n.substr(i, f - i);
        if (w.size() >= 2 && !parada(w)) r.push_back(std::move(w));
        i = f + 1;
    }
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

double parecido(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() || b.empty()) return 0;
    std::size_t comuns = 0;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++comuns, ++i, ++j;
        }
    }
    return static_cast<double>(comuns) / static_cast<double>(std::min(a.size(), b.size()));
}

double parecido(std::string_view a, std::string_view b) {
    return parecido(palavras(a), palavras(b));
}

std::vector<FaixaCruzada> cruzar(const std::vector<FaixaDoSpotify>& doSpotify,
                                 const std::vector<std::shared_ptr<library::Faixa>>& colecao) {
    // The collection's words once, and which tracks carry each title word: a
    // track sharing no title word has a title similarity of 0 and never matches.
    std::vector<Indexada> ix(colecao.size());
    std::unordered_map<std::string, std::vector<std::size_t>> porPalavra;
    for (std::size_t i = 0; i < colecao.size(); ++i) {
        const library::Faixa& f = *colecao[i];
        ix[i] = {palavras(f.titulo), palavras(f.artista + " " + f.titulo), !f.artista.empty(), f.duracao};
        for (const auto& w : ix[i].titulo)
            porPalavra[w].push_back(i);
    }

    std::vector<FaixaCruzada> r;
    r.reserve(doSpotify.size());
    std::vector<std::size_t> candidatas;
    for (const FaixaDoSpotify& s : doSpotify) {
        const auto titulo = palavras(s.titulo);
        const auto artistas = palavras(juntarArtistas(s, " "));
        const bool tituloCurto = titulo.size() < 3;
        candidatas.clear();
        for (const auto& w : titulo)
            if (auto it = porPalavra.find(w); it != porPalavra.end())
                candidatas.insert(candidatas.end(), it->second.begin(), it->second.end());
        std::sort(candidatas.begin(), candidatas.end());
        candidatas.erase(std::unique(candidatas.begin(), candidatas.end()), candidatas.end());

        std::size_t melhor = colecao.size();
        double nota = 0;
        for (std::size_t i : candidatas) {  // collection order: ties keep the earlier track
            const Indexada& f = ix[i];
            const double t = parecido(titulo, f.titulo);
            if (t < 0.6) continue;
            const double a = parecido(artistas, f.artistaETitulo);
            // A short title with no artist in common is not trusted.
            if (f.temArtista && a == 0 && tituloCurto) continue;
            double n = 0.7 * t + 0.3 * a;
            if (s.duracao > 0 && f.duracao > 0 && std::abs(s.duracao - f.duracao) > 90) n -= 0.2;
            if (n > nota) {
                melhor = i;
                nota = n;
            }
        }
        FaixaCruzada c;
        static_cast<FaixaDoSpotify&>(c) = s;
        if (melhor < colecao.size() && nota >= 0.55) c.tenho = colecao[melhor];
        r.push_back(std::move(c));
    }
    return r;
}

std::vector<std::shared_ptr<library::Faixa>> casadas(const std::vector<FaixaCruzada>& cruzado) {
    std::vector<std::shared_ptr<library::Faixa>> r;
    for (const auto& c : cruzado)
        if (c.tenho && std::find(r.begin(), r.end(), c.tenho) == r.end()) r.push_back(c.tenho);
    return r;
}

OndeComprar ondeComprar(const FaixaDoSpotify& s) {
    const std::string busca = platform::codificarComponenteUri(
        platform::aparado((s.artistas.empty() ? std::string() : s.artistas.front()) + " " + s.titulo));
    return {"https://www.beatport.com/search?q=" + busca, "https://bandcamp.com/search?q=" + busca};
}

}  // namespace zunda::spotify
