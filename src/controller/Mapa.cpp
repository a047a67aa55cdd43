#include "controller/Mapa.h"

#include <cmath>
#include <limits>

namespace zunda::controller {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void recusar() {
    throw ErroDeMapa(kNaoEhMapa);
}

// A JSON number as the integer the program uses (fractions cut toward zero, as
// the page's bit operations did); anything unusable refuses the file.
int inteiro(const Json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) recusar();
        return static_cast<int>(n);
    }
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) recusar();
        return static_cast<int>(n);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 2147483648.0) recusar();
        return static_cast<int>(std::trunc(d));
    }
    recusar();
}

// A field that may be absent or null.
const Json* campo(const Json& objeto, const char* nome) {
    const auto it = objeto.find(nome);
    if (it == objeto.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string texto(const Json& objeto, const char* nome) {
    const Json* v = campo(objeto, nome);
    if (!v) return {};
    if (!v->is_string()) recusar();
    return v->get<std::string>();
}

Controle controleDeJson(const Json& j) {
    if (!j.is_object()) recusar();
    const Json* st = campo(j, "st");
    const Json* d1 = campo(j, "d1");
    if (!st || !d1) recusar();
    Controle c;
    c.st = inteiro(*st);
    c.d1 = inteiro(*d1);
    if (const Json* ch = campo(j, "ch")) c.ch = inteiro(*ch);
    if (const Json* lsb = campo(j, "lsb")) c.lsb = inteiro(*lsb);
    c.acao = texto(j, "acao");
    c.tipo = texto(j, "tipo");
    return c;
}

}  // namespace

Mapa mapaDeJson(const Json& j) {
    if (!j.is_object()) recusar();
    const Json* formato = campo(j, "formato");
    const Json* controles = campo(j, "controles");
    if (!formato || !formato->is_string() || formato->get<std::string>() != kFormatoMapa) recusar();
    if (!controles || !controles->is_array()) recusar();

    Mapa mapa;
    mapa.nome = texto(j, "nome");
    if (const Json* portas = campo(j, "portas")) {
        if (!portas->is_array()) recusar();
        for (const Json& p : *portas) {
            if (!p.is_string()) recusar();
            mapa.portas.push_back(p.get<std::string>());
        }
    }
    mapa.controles.reserve(controles->size());
    for (const Json& c : *controles)
        mapa.controles.push_back(controleDeJson(c));
    // Shown nowhere: kept when they are text, dropped otherwise.
    if (const Json* f = campo(j, "fonte"); f && f->is_string()) mapa.fonte = f->get<std::string>();
    if (const Json* c = campo(j, "conferido"); c && c->is_string()) mapa.conferido = c->get<std::string>();
    return mapa;
}

Mapa mapaDeTexto(const std::string& texto) {
    Json j;
    try {
        j = Json::parse(texto);
    } catch (const Json::exception& e) {
        throw ErroDeMapa(e.what());
    }
    return mapaDeJson(j);
}

Json mapaParaJson(const Mapa& mapa) {
    Json controles = Json::array();
    for (const Controle& c : mapa.controles) {
        Json jc = {{"st", c.st}, {"ch", c.ch}, {"d1", c.d1}};
        if (c.lsb) jc["lsb"] = *c.lsb;
        jc["acao"] = c.acao;
        jc["tipo"] = c.tipo;
        controles.push_back(std::move(jc));
    }
    Json j = {{"formato", mapa.formato}, {"nome", mapa.nome}, {"portas", mapa.portas}, {"controles", controles}};
    if (mapa.fonte) j["fonte"] = *mapa.fonte;
    if (mapa.conferido) j["conferido"] = *mapa.conferido;
    return j;
}

std::string textoParaExportar(const Mapa& mapa) {
    // Names may come from port names or imported files: never fail on bad UTF-8.
    return mapaParaJson(mapa).dump(1, ' ', false, Json::error_handler_t::replace);
}

std::string nomeParaExportar(const std::string& nome) {
    std::string saida;
    bool emTroca = false;
    for (const char ch : nome) {
        const unsigned char u = static_cast<unsigned char>(ch);
        const bool vale =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (vale) {
            saida += ch;
            emTroca = false;
        } else if (!emTroca) {
            saida += '_';
            emTroca = true;
        }
    }
    return saida + ".zundamap.json";
}

}  // namespace zunda::controller
