#include "controller/ImportarMapa.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "platform/Texto.h"

namespace zunda::controller {
namespace {

using platform::minusculas;

bool ehEspaco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view aparar(std::string_view s) {
    while (!s.empty() && ehEspaco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && ehEspaco(s.back()))
        s.remove_suffix(1);
    return s;
}

bool terminaCom(std::string_view nome, std::string_view fim) {
    return platform::terminaComSemCaixa(nome, fim);
}

// The searches below look through each control's whole subtree, so a file of
// controls nested in controls makes them quadratic. Every node visited counts;
// a real preset takes a few hundred thousand visits, a hostile one is refused
// here instead of taking minutes.
constexpr std::uint64_t kMaxVisitas = 20'000'000;
thread_local std::uint64_t visitas = 0;

void visitar1() {
    if (++visitas > kMaxVisitas) throw ErroDeMapa(kMapaComplexoDemais);
}

// Visits the descendants of `raiz` in document order, without recursion (a
// hostile file may nest deeply), until `visitar` returns true; gives the node
// it stopped at, or an empty node.
template <typename F>
pugi::xml_node percorrer(pugi::xml_node raiz, F&& visitar) {
    pugi::xml_node no = raiz.first_child();
    while (no) {
        visitar1();
        if (visitar(no)) return no;
        if (no.first_child()) {
            no = no.first_child();
            continue;
        }
        while (no && no != raiz && !no.next_sibling())
            no = no.parent();
        if (!no || no == raiz) break;
        no = no.next_sibling();
    }
    return {};
}

// Real presets nest a handful of levels; a limit keeps the searches below
// linear on a hostile file.
constexpr int kProfundidadeMaxima = 256;

// The document's depth, counted only up to just past the limit.
int profundidade(pugi::xml_node raiz) {
    int d = 1, maxima = 0;
    pugi::xml_node no = raiz.first_child();
    while (no) {
        maxima = std::max(maxima, d);
        if (maxima > kProfundidadeMaxima) break;
        if (no.first_child()) {
            no = no.first_child();
            ++d;
            continue;
        }
        while (no && no != raiz && !no.next_sibling()) {
            no = no.parent();
            --d;
        }
        if (!no || no == raiz) break;
        no = no.next_sibling();
    }
    return maxima;
}

pugi::xml_node primeiroElemento(pugi::xml_node raiz, const char* nome) {
    return percorrer(raiz, [&](pugi::xml_node no) {
        return no.type() == pugi::node_element && std::string_view(no.name()) == nome;
    });
}

// All the text inside an element, as the DOM's textContent.
std::string textoDe(pugi::xml_node elemento) {
    std::string texto;
    percorrer(elemento, [&](pugi::xml_node no) {
        if (no.type() == pugi::node_pcdata || no.type() == pugi::node_cdata) texto += no.value();
        return false;
    });
    return texto;
}

std::string textoAparado(pugi::xml_node controle, const char* filho) {
    const pugi::xml_node e = primeiroElemento(controle, filho);
    return e ? std::string(aparar(textoDe(e))) : std::string();
}

bool temAncestral(pugi::xml_node no, const char* nome) {
    for (pugi::xml_node p = no.parent(); p; p = p.parent()) {
        visitar1();
        if (p.type() == pugi::node_element && std::string_view(p.name()) == nome) return true;
    }
    return false;
}

// A hexadecimal number as Mixxx writes them ("0x90" or "90"): leading blanks
// and a sign allowed, reading stops at the first character that is not a
// digit. False when no digit is read or the number is beyond 32 bits.
bool hexadecimal(std::string_view s, long long& numero) {
    while (!s.empty() && ehEspaco(s.front()))
        s.remove_prefix(1);
    bool negativo = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    long long valor = 0;
    int digitos = 0;
    for (const char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        valor = valor * 16 + d;
        if (valor > 0xFFFFFFFFLL) return false;
        ++digitos;
    }
    if (digitos == 0) return false;
    numero = negativo ? -valor : valor;
    return true;
}

// A key naming a script function ("DDJFLX4.jogTurn"). The full stop inside a
// loop length ("beatloop_0.5_toggle") is part of a number, not a call.
bool ehFuncaoDeScript(std::string_view chave) {
    auto digito = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < chave.size(); ++i) {
        if (chave[i] != '.') continue;
        const bool numero = i > 0 && i + 1 < chave.size() && digito(chave[i - 1]) && digito(chave[i + 1]);
        if (!numero) return true;
    }
    return false;
}

// The deck digit of a group "{antes}1{depois}" or "{antes}2{depois}"; 0 otherwise.
int canal(std::string_view grupo, std::string_view antes, std::string_view depois) {
    if (grupo.size() != antes.size() + 1 + depois.size()) return 0;
    if (!grupo.starts_with(antes) || !grupo.ends_with(depois)) return 0;
    const char n = grupo[antes.size()];
    return n == '1' ? 1 : n == '2' ? 2 : 0;
}

bool ehNumeroDecimal(std::string_view x) {
    const auto ponto = x.find('.');
    auto digitos = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (ponto == std::string_view::npos) return digitos(x);
    return digitos(x.substr(0, ponto)) && digitos(x.substr(ponto + 1));
}

std::string acaoDeCanal(int n, std::string_view chave) {
    const std::string d = "deck" + std::to_string(n) + ".";
    const std::string N = std::to_string(n);
    static const std::map<std::string_view, std::string_view> deDeck = {
        {"play", "play"},          {"cue_default", "cue"},  {"cue_gotoandplay", "cue"},
        {"sync_enabled", "sync"},  {"beatsync", "sync"},    {"rate", "pitch"},
        {"loop_in", "loopin"},     {"loop_out", "loopout"}, {"reloop_toggle", "reloop"},
        {"reloop_exit", "reloop"}, {"jog", "jogborda"},
    };
    static const std::map<std::string_view, std::string_view> deMixer = {
        {"volume", "mix.fader"}, {"pregain", "mix.trim"}, {"pfl", "mix.cue"}, {"LoadSelectedTrack", "lib.carregar"}};
    if (const auto it = deDeck.find(chave); it != deDeck.end()) return d + std::string(it->second);
    if (const auto it = deMixer.find(chave); it != deMixer.end()) return std::string(it->second) + N;

    auto digito = [](char c) { return c >= '0' && c <= '9'; };
    if (chave.size() == std::string_view("hotcue_1_activate").size() && chave.starts_with("hotcue_") &&
        digito(chave[7]) && chave.ends_with("_activate")) {
        return d + "hotcue" + chave[7];
    }
    if (chave.size() == std::string_view("hotcue_1_clear").size() && chave.starts_with("hotcue_") && digito(chave[7]) &&
        chave.ends_with("_clear")) {
        return d + "apagarcue" + chave[7];
    }
    constexpr std::string_view kLoop = "beatloop_", kAlternar = "_toggle";
    if (chave.size() > kLoop.size() + kAlternar.size() && chave.starts_with(kLoop) && chave.ends_with(kAlternar)) {
        const std::string_view x = chave.substr(kLoop.size(), chave.size() - kLoop.size() - kAlternar.size());
        if (ehNumeroDecimal(x)) return d + "beatloopN" + std::string(x);
    }
    return {};
}

}  // namespace

std::string acaoMixxx(const std::string& grupo, const std::string& chave) {
    if (const int n = canal(grupo, "[Channel", "]")) return acaoDeCanal(n, chave);
    if (const int n = canal(grupo, "[EqualizerRack1_[Channel", "]_Effect1]")) {
        const std::string N = std::to_string(n);
        if (chave == "parameter3") return "mix.hi" + N;
        if (chave == "parameter2") return "mix.mid" + N;
        if (chave == "parameter1") return "mix.low" + N;
        return {};
    }
    if (const int n = canal(grupo, "[QuickEffectRack1_[Channel", "]]")) {
        return chave == "super1" ? "mix.cfx" + std::to_string(n) : std::string();
    }
    if (grupo == "[Master]" && chave == "crossfader") return "mix.crossfader";
    if ((grupo == "[Library]" && chave == "MoveVertical") || (grupo == "[Playlist]" && chave == "SelectTrackKnob")) {
        return "lib.navegar";
    }
    return {};
}

MapaImportado importarMixxx(const std::string& texto) {
    visitas = 0;
    pugi::xml_document doc;
    // pugixml expands no external entities and no DTD, so a hostile file can
    // neither reach out nor blow up.
    if (!doc.load_buffer(texto.data(), texto.size(), pugi::parse_default, pugi::encoding_auto) ||
        !doc.document_element() || profundidade(doc) > kProfundidadeMaxima) {
        throw ErroDeMapa(kXmlInvalido);
    }

    MapaImportado resultado;
    Mapa& mapa = resultado.mapa;
    std::string nome;
    percorrer(doc, [&](pugi::xml_node no) {
        if (no.type() != pugi::node_element || std::string_view(no.name()) != "info") return false;
        const pugi::xml_node n = primeiroElemento(no, "name");
        if (n) nome = aparar(textoDe(n));
        return bool(n);
    });
    if (nome.empty()) nome = "Importado do Mixxx";

    std::vector<pugi::xml_node> controles;
    percorrer(doc, [&](pugi::xml_node no) {
        if (no.type() != pugi::node_element) return false;
        const std::string_view tag = no.name();
        if (tag == "controller") {
            const std::string id = no.attribute("id").value();
            if (!id.empty()) mapa.portas.push_back(id);
        } else if (tag == "control" && temAncestral(no, "controls")) {
            controles.push_back(no);
        }
        return false;
    });

    std::map<std::string, int> lsbDaAcao;
    for (const pugi::xml_node controle : controles) {
        const std::string grupo = textoAparado(controle, "group");
        const std::string chave = textoAparado(controle, "key");
        const pugi::xml_node st = primeiroElemento(controle, "status");
        const pugi::xml_node nota = primeiroElemento(controle, "midino");
        long long status = 0, midino = 0;
        const bool temNumeros = st && nota && hexadecimal(textoDe(st), status) && hexadecimal(textoDe(nota), midino);
        std::vector<std::string> opcoes;
        if (const pugi::xml_node o = primeiroElemento(controle, "options")) {
            for (const pugi::xml_node filho : o.children()) {
                if (filho.type() == pugi::node_element) opcoes.push_back(minusculas(filho.name()));
            }
        }
        auto tem = [&](std::string_view opcao) {
            return std::find(opcoes.begin(), opcoes.end(), opcao) != opcoes.end();
        };

        if (tem("script-binding") || ehFuncaoDeScript(chave)) {
            resultado.fora.push_back(grupo + " " + chave + " (script)");
            continue;
        }
        const std::string acao = acaoMixxx(grupo, chave);
        if (acao.empty() || !temNumeros) {
            resultado.fora.push_back(grupo + " " + chave);
            continue;
        }
        const int nibble = static_cast<int>(status & 0xF0);
        const int ch = static_cast<int>(status & 0x0F);
        const int d1 = static_cast<int>(midino);
        if (tem("fourteen-bit-lsb")) {
            lsbDaAcao[acao] = d1;
            continue;
        }
        std::string tipo = (nibble == 0x90 || nibble == 0x80) ? kBotao : kAbs7;
        if (tem("fourteen-bit-msb")) tipo = kAbs14;
        if (tem("selectknob") || tem("diff") || tem("relative")) tipo = kRel2c;
        if (chave == "jog") tipo = kRel64;
        mapa.controles.push_back(
            Controle{.st = nibble == 0x80 ? 0x90 : nibble, .ch = ch, .d1 = d1, .lsb = {}, .acao = acao, .tipo = tipo});
    }
    for (Controle& c : mapa.controles) {
        if (c.tipo != kAbs14) continue;
        if (const auto it = lsbDaAcao.find(c.acao); it != lsbDaAcao.end()) c.lsb = it->second;
    }
    mapa.nome = nome + " (Mixxx)";
    mapa.fonte = "importado de arquivo do Mixxx do usuário";
    return resultado;
}

void conferirTamanhoDoMapa(std::uintmax_t bytes) {
    if (bytes <= kMaxBytesDoMapa) return;
    const auto mb = [](std::uintmax_t b) { return std::to_string((b + (1u << 20) - 1) >> 20) + " MB"; };
    throw ErroDeMapa("O arquivo tem " + mb(bytes) + "; um mapa de controladora tem menos de " + mb(kMaxBytesDoMapa) +
                     ". Não é um mapa.");
}

MapaImportado importarMapa(const std::string& nomeArquivo, const std::string& bruto) {
    conferirTamanhoDoMapa(bruto.size());
    std::string_view texto = bruto;
    if (texto.starts_with("\xEF\xBB\xBF")) texto.remove_prefix(3);  // a byte-order mark is not content
    texto = aparar(texto);
    if (texto.starts_with("{")) return MapaImportado{mapaDeTexto(std::string(texto)), {}};
    if (texto.find("<MixxxMIDIPreset") != std::string_view::npos ||
        texto.find("<MixxxControllerPreset") != std::string_view::npos) {
        return importarMixxx(std::string(texto));
    }
    if (terminaCom(nomeArquivo, ".tsi")) throw ErroDeMapa(kTsi);
    if (terminaCom(nomeArquivo, ".csv")) throw ErroDeMapa(kCsv);
    throw ErroDeMapa(kFormatoDesconhecido);
}

}  // namespace zunda::controller
