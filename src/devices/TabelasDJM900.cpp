#include "devices/TabelasDJM900.h"

#include <string>
#include <utility>

#include "devices/PassosFx.h"

namespace zunda::devices::djm {

namespace {

constexpr double kAlemDoKnob = 2.5;     // touch area beyond a knob's or selector's body
constexpr double kAlturaDaFenda = 5.2;  // slide switch slot
constexpr double kPosicaoDentro = 2.2;  // first and last switch positions inside the slot's ends
constexpr double kToqueChaveX = 1.5;
constexpr double kToqueChaveY = 4.5;
constexpr double kToqueFaderLargura = 21;
constexpr double kToqueFaderAlem = 6;
constexpr double kTamanhoNomes = 1.5;  // a selector's position names

const std::string kLaranja = "#ff8a1e";
const std::string kAzul = "#46c8ff";
const std::string kBranco = "#eef3ff";
const std::string kVermelho = "#ff2a1e";

// A round control touched within `alem` of its body.
Entrada redondo(std::string id, int canal, Tipo tipo, double x, double y, double r, double alem) {
    Entrada e;
    e.id = std::move(id);
    e.canal = canal;
    e.tipo = tipo;
    e.centro = {x, y};
    e.r = r;
    e.toqueRedondo = true;
    e.raioToque = r + alem;
    return e;
}

Entrada knob(std::string id, int canal, double x, double y, double r, std::string rotulo, std::string esq,
             std::string dir) {
    Entrada e = redondo(std::move(id), canal, Tipo::knob, x, y, r, kAlemDoKnob);
    e.rotulo = std::move(rotulo);
    e.fimEsq = std::move(esq);
    e.fimDir = std::move(dir);
    return e;
}

Entrada seletor(std::string id, int canal, double x, double y, double r, std::vector<Valor> posicoes,
                std::vector<std::string> nomes, double de, double ate, double raioNomes) {
    Entrada e = redondo(std::move(id), canal, Tipo::seletor, x, y, r, kAlemDoKnob);
    e.raioNomes = raioNomes;
    e.tamanhoNomes = kTamanhoNomes;
    const size_t n = posicoes.size();
    for (size_t i = 0; i < n; ++i)
        e.angulos.push_back(de + (ate - de) * static_cast<double>(i) / (n - 1.0));
    e.posicoes = std::move(posicoes);
    e.nomes = std::move(nomes);
    return e;
}

Entrada botao(std::string id, int canal, Caixa c, std::string rotulo, std::string luz, Valor valor = {}) {
    Entrada e;
    e.id = std::move(id);
    e.canal = canal;
    e.tipo = Tipo::botao;
    e.caixa = c;
    e.toque = c;
    e.centro = c.centro();
    e.rotulo = std::move(rotulo);
    e.luz = std::move(luz);
    e.valorDoBotao = std::move(valor);
    return e;
}

Entrada botaoRedondo(std::string id, double x, double y, double r, std::string rotulo, std::string luz) {
    Entrada e = redondo(std::move(id), 0, Tipo::botaoRedondo, x, y, r, 0);
    e.rotulo = std::move(rotulo);
    e.luz = std::move(luz);
    return e;
}

Entrada chave(std::string id, int canal, double x, double y, double largura, std::vector<Valor> posicoes,
              std::vector<std::string> nomes, std::string titulo = {}) {
    Entrada e;
    e.id = std::move(id);
    e.canal = canal;
    e.tipo = Tipo::chave;
    e.centro = {x, y};
    e.caixa = {x - largura / 2, y - kAlturaDaFenda / 2, x + largura / 2, y + kAlturaDaFenda / 2};
    e.toque = {e.caixa.x0 - kToqueChaveX, e.caixa.y0 - kToqueChaveY, e.caixa.x1 + kToqueChaveX,
               e.caixa.y1 + kToqueChaveY};
    const size_t n = posicoes.size();
    const double de = e.caixa.x0 + kPosicaoDentro;
    const double ate = e.caixa.x1 - kPosicaoDentro;
    for (size_t i = 0; i < n; ++i)
        e.xs.push_back(de + (ate - de) * static_cast<double>(i) / (n - 1.0));
    e.posicoes = std::move(posicoes);
    e.nomes = std::move(nomes);
    e.titulo = std::move(titulo);
    return e;
}

std::vector<Valor> textos(std::span<const std::string_view> v) {
    std::vector<Valor> r;
    for (auto s : v)
        r.emplace_back(std::string(s));
    return r;
}

std::vector<std::string> nomes(std::span<const std::string_view> v) {
    return {v.begin(), v.end()};
}

std::vector<Entrada> montarRegistro() {
    std::vector<Entrada> r;
    // Channel strips.
    for (int c = 1; c <= 4; ++c) {
        const double x = kEixo[static_cast<size_t>(c - 1)];
        r.push_back(seletor("input", c, x, 39, 4.6, textos(ENTRADAS(c)), nomes(ENTRADAS(c)), -72, 72, 7.2));
        r.push_back(knob("trim", c, x, 66, 5.4, "TRIM", "−∞", "+9"));
        r.push_back(knob("hi", c, x, 93, 7, "HI", "−∞", "+6"));
        r.push_back(knob("mid", c, x, 121, 7, "MID", "−∞", "+6"));
        r.push_back(knob("low", c, x, 149.5, 7, "LOW", "−∞", "+6"));
        Entrada cor = knob("cor", c, x, 186, 7.6, "COLOR", "LOW", "HI");
        cor.serrilhado = true;
        r.push_back(cor);
        r.push_back(botao("cue", c, {x - 9, 206.8, x + 9, 215.3}, "CUE", kLaranja));
        Entrada f;
        f.id = "fader";
        f.canal = c;
        f.tipo = Tipo::fader;
        f.centro = {x, (kFaderTopo + kFaderBase) / 2};
        f.caixa = {x, kFaderTopo, x, kFaderBase};
        f.toque = {x - kToqueFaderLargura / 2, kFaderTopo - kToqueFaderAlem, x + kToqueFaderLargura / 2,
                   kFaderBase + kToqueFaderAlem};
        r.push_back(f);
        r.push_back(chave("assign", c, x, 318, 14, {std::string("A"), std::string("THRU"), std::string("B")},
                          {"A", "THRU", "B"}));
    }
    // Master column.
    r.push_back(knob("master", 0, 254, 36, 6.6, "MASTER", "−∞", "0"));
    r.push_back(knob("booth", 0, 254, 186, 6.6, "BOOTH MONITOR", "−∞", "0"));
    r.push_back(botao("mastercue", 0, {245, 206.8, 263, 215.3}, "CUE", kLaranja));
    r.push_back(chave("curvafader", 0, 254, 300, 14, {0.0, 1.0, 2.0}, {"", "", ""}, "CH FADER"));
    r.push_back(chave("curvacross", 0, 254, 342, 14, {0.0, 1.0, 2.0}, {"", "", ""}, "CROSS FADER"));
    // Crossfader.
    Entrada xf;
    xf.id = "crossfader";
    xf.tipo = Tipo::crossfader;
    xf.centro = {kXfEsq + kXfCurso / 2, kXfY};
    xf.caixa = {kXfEsq, kXfY, kXfEsq + kXfCurso, kXfY};
    xf.toque = {kXfEsq - kToqueFaderAlem, kXfY - kToqueFaderLargura / 2, kXfEsq + kXfCurso + kToqueFaderAlem,
                kXfY + kToqueFaderLargura / 2};
    r.push_back(xf);
    // Left column: microphone, SOUND COLOR FX, headphones.
    // The microphone's knobs carry their names to their right.
    const std::pair<const char*, double> mics[] = {{"mic", 68}, {"mic2", 87}, {"michi", 106.5}, {"miclow", 124}};
    const char* nomesMic[] = {"LEVEL 1", "LEVEL 2", "EQ HI", "EQ LOW"};
    for (std::size_t i = 0; i < 4; ++i) {
        Entrada k = knob(mics[i].first, 0, 29, mics[i].second, 5.2, nomesMic[i], "", "");
        k.rotuloX = 39.5;
        r.push_back(k);
    }
    r.push_back(chave("micon", 0, 33, 147, 19, {std::string("OFF"), std::string("ON"), std::string("TALK OVER")},
                      {"OFF", "ON", "TALK OVER"}));
    const double corX[] = {16, 33.3, 50.6};
    for (size_t i = 0; i < EFEITOS_COR.size(); ++i) {
        const double x = corX[i % 3];
        const double y = i < 3 ? 176 : 196.5;
        r.push_back(botao("corfx", 0, {x - 6.4, y - 4.3, x + 6.4, y + 4.3}, std::string(EFEITOS_COR[i].texto), kAzul,
                          std::string(EFEITOS_COR[i].id)));
    }
    r.push_back(knob("parametro", 0, 33, 221, 5.4, "PARAMETER", "−", "+"));
    r.push_back(
        chave("split", 0, 33, 259, 15, {std::string("MONO SPLIT"), std::string("STEREO")}, {"MONO SPLIT", "STEREO"}));
    r.push_back(knob("mixing", 0, 33, 284, 6.4, "MIXING", "CUE", "MASTER"));
    r.push_back(knob("phones", 0, 33, 314, 6.4, "LEVEL", "−∞", "MAX"));
    // BEAT FX column.
    const char* bandas[] = {"LOW", "MID", "HI"};
    const double bandaX[] = {282, 297, 312};
    for (int i = 0; i < 3; ++i)
        r.push_back(botao("fxfreq", 0, {bandaX[i] - 4.8, 26.3, bandaX[i] + 4.8, 32.7}, bandas[i], kBranco,
                          std::string(bandas[i])));
    for (size_t i = 0; i < BOTOES_BEAT.size(); ++i) {
        const double x0 = 275.2 + 8.8 * static_cast<double>(i);
        r.push_back(botao("fxbeat", 0, {x0, 119.5, x0 + 8.2, 132.5}, std::string(BOTOES_BEAT[i]), kBranco,
                          std::string(BOTOES_BEAT[i])));
    }
    Entrada menos = botao("fxbeat", 0, {276, 143.5, 287.5, 150.5}, "◀", kBranco);
    menos.seta = -1;
    r.push_back(menos);
    Entrada mais = botao("fxbeat", 0, {306.5, 143.5, 318, 150.5}, "▶", kBranco);
    mais.seta = +1;
    r.push_back(mais);
    r.push_back(botaoRedondo("autotap", 280, 165, 3.6, "", kLaranja));
    r.push_back(botaoRedondo("tap", 305, 165, 5.2, "TAP", kBranco));
    std::vector<Valor> efeitos;
    std::vector<std::string> nomesFx;
    for (const EfeitoBeat& e : EFEITOS_BEAT()) {
        efeitos.emplace_back(std::string(e.id));
        nomesFx.emplace_back(e.nome);
    }
    // The effects' names stand in two columns 9.4 mm either side of the selector.
    Entrada beatfx = seletor("beatfx", 0, 297, 221, 6, efeitos, nomesFx, -150, 150, 9.4);
    beatfx.nomesEmColunas = true;
    r.push_back(beatfx);
    r.push_back(seletor("fxcanal", 0, 297, 253, 5.2, textos(FX_CANAIS), nomes(FX_CANAIS), -135, 135, 8.6));
    r.push_back(knob("fxnivel", 0, 297, 281, 6.8, "LEVEL/DEPTH", "MIN", "MAX"));
    r.push_back(botaoRedondo("fxon", 297, 315, 8, "ON/OFF", kVermelho));
    return r;
}

constexpr std::string_view kEntradas13[] = {"USB", "DIGITAL", "CD", "LINE"};
constexpr std::string_view kEntradas23[] = {"USB", "DIGITAL", "CD", "PHONO"};

}  // namespace

const std::vector<Entrada>& REGISTRO() {
    static const std::vector<Entrada> registro = montarRegistro();
    return registro;
}

const TabelaDeFases& FASE_DO_CONTROLE() {
    static const TabelaDeFases tabela = [] {
        TabelaDeFases t;
        for (auto id : {"fader", "trim", "hi", "mid", "low", "cue", "mastercue", "phones", "mixing", "master",
                        "medidor", "crossfader", "assign"})
            t[id] = 6;
        for (auto id : {"traseiro", "booth", "input", "curvafader", "curvacross", "split"})
            t[id] = 7;
        for (auto id : {"beatfx", "fxbeat", "tap", "autotap", "fxnivel", "fxon", "fxcanal", "fxfreq", "fxtela"})
            t[id] = 9;
        for (auto id : {"corfx", "cor", "parametro"})
            t[id] = 10;
        for (auto id : {"mic", "mic2", "michi", "miclow", "micon"})
            t[id] = 13;
        return t;
    }();
    return tabela;
}

std::span<const std::string_view> ENTRADAS(int canal) {
    return (canal == 2 || canal == 3) ? std::span<const std::string_view>(kEntradas23)
                                      : std::span<const std::string_view>(kEntradas13);
}

double ySegmento(int i) {
    const double altura = (kMedidorBase - kMedidorTopo) / static_cast<double>(SEGMENTOS.size());
    return kMedidorBase - (i + 0.5) * altura;
}

const std::vector<TextoSerig>& SERIG() {
    static const std::vector<TextoSerig> serig = [] {
        std::vector<TextoSerig> t;
        // Never closed.
        t.push_back({"USB", 49.5, 28.5, 2, ""});
        t.push_back({"ZUNDA SCHOOL", 8, 14, 5.2, "", false, Ancora::esquerda});
        t.push_back({"DJM-900NXS2", 322.6, 14, 2.6, "", false, Ancora::direita});
        t.push_back({"PHONES", 33, 343.5, 1.9, "phones"});
        // Channels.
        for (int c = 0; c < 4; ++c)
            t.push_back({std::to_string(c + 1), kEixo[static_cast<size_t>(c)], 227.5, 5.6, "fader"});
        t.push_back({"CROSS FADER ASSIGN", 149.5, 325.6, 1.9, "assign"});
        // Meters: the dB marks beside every meter, the master's titles.
        const std::pair<int, const char*> marcas[] = {{0, "-24"}, {2, "-15"}, {4, "-9"},  {6, "-4"},
                                                      {8, "0"},   {11, "+4"}, {13, "+8"}, {14, "CLIP"}};
        for (double x : kMedidorX)
            for (auto [i, m] : marcas)
                t.push_back({m, x + 4.3, ySegmento(i), 1.4, "medidor"});
        for (auto [i, m] : marcas)
            t.push_back({m, 254, ySegmento(i), 1.4, "medidor"});
        t.push_back({"L", kMedidorMasterX[0], 54, 1.8, "medidor"});
        t.push_back({"R", kMedidorMasterX[1], 54, 1.8, "medidor"});
        t.push_back({"MASTER LEVEL", 254, 159.5, 1.9, "medidor"});
        // Master column.
        t.push_back({"MASTER", 254, 219, 1.9, "mastercue"});
        t.push_back({"CURVE", 254, 286.5, 1.9, "curvafader"});
        t.push_back({"CROSS FADER", 150, 342.5, 1.9, "crossfader"});
        t.push_back({"A", 118.5, 353, 2.2, "crossfader"});
        t.push_back({"B", 181.5, 353, 2.2, "crossfader"});
        // Left column.
        t.push_back({"MIC", 33, 57.5, 2.4, "mic", true});
        t.push_back({"SOUND COLOR FX", 33, 165.5, 2.4, "corfx", true});
        t.push_back({"HEADPHONES", 33, 246.5, 2.4, "phones", true});
        // BEAT FX column.
        t.push_back({"FX FREQUENCY", 297, 22.5, 1.9, "fxfreq"});
        t.push_back({"BEAT FX", 297, 40.5, 2.4, "beatfx", true});
        t.push_back({"BEAT", 297, 147, 1.9, "fxbeat"});
        t.push_back({"AUTO/TAP", 280, 159.5, 1.7, "autotap"});
        t.push_back({"SELECT", 297.5, 186.5, 1.9, "beatfx"});  // on its light plate (287.5, 182 to 307.5, 191)
        t.push_back({"CH SELECT", 297, 239.7, 1.9, "fxcanal"});
        return t;
    }();
    return serig;
}

const std::vector<Jack>& JACKS() {
    static const std::vector<Jack> jacks = [] {
        using F = FormaJack;
        std::vector<Jack> j = {
            {"ac", "AC IN", 13, 16, F::tomadaAc},           {"power", "POWER", 28, 10, F::interruptor},
            {"master1", "MASTER 1", 46, 26, F::xlrPar},     {"master2", "MASTER 2", 66, 10, F::rcaPar},
            {"booth", "BOOTH", 79, 10, F::p10Par},          {"rec", "REC OUT", 91, 10, F::rcaPar},
            {"digout", "DIGITAL OUT", 103, 10, F::coaxial}, {"send", "SEND", 115, 10, F::p10Par},
            {"return", "RETURN", 127, 10, F::p10Par},       {"mic2", "MIC 2", 139, 10, F::p10},
            {"mic1", "MIC 1", 152, 13, F::combo},
        };
        for (int c = 1; c <= 4; ++c) {
            const double x0 = kGrupoX0[static_cast<size_t>(c - 1)];
            const std::string base = "ch" + std::to_string(c) + "-";
            const bool phono = c == 2 || c == 3;
            j.push_back({base + (phono ? "phono" : "line"), phono ? "PHONO" : "LINE", x0, 10, F::rcaPar});
            j.push_back({base + "cd", "CD", x0 + 11.5, 10, F::rcaPar});
            j.push_back({base + "digital", "DIGITAL", x0 + 23, 10, F::coaxial});
        }
        j.push_back({"gnd", "SIGNAL GND", 320.5, 8, F::terminal});
        return j;
    }();
    return jacks;
}

const std::vector<TextoSerig>& SERIG_TRASEIRA() {
    static const std::vector<TextoSerig> t = [] {
        std::vector<TextoSerig> v;
        v.push_back({"PAINEL TRASEIRO · vista de trás", kLarguraTraseira / 2, 6, 2.4, ""});
        v.push_back({"~ 220V", 13, 76, 1.8, "traseiro"});
        v.push_back({"LINK", kPortaLink.centro().x, 89, 1.8, ""});
        v.push_back({"USB", kPortaUsbTraseira.centro().x, 89, 1.8, ""});
        v.push_back({"ZUNDA SCHOOL", kLarguraTraseira / 2, 89, 2.2, ""});
        for (int c = 1; c <= 4; ++c)
            v.push_back({"CH" + std::to_string(c), kGrupoX0[static_cast<size_t>(c - 1)] + kGrupoTituloDx, kGrupoTituloY,
                         2, "traseiro", true});
        return v;
    }();
    return t;
}

std::span<const IconeDeCurva> ICONES_DE_CURVA() {
    static const std::vector<IconeDeCurva> icones = [] {
        std::vector<IconeDeCurva> v;
        v.reserve(6);
        const double xs[] = {249.2, 254, 258.8};
        for (int i = 0; i < 3; ++i)
            v.push_back({{xs[i], 295.2}, i, "curvafader"});
        for (int i = 0; i < 3; ++i)
            v.push_back({{xs[i], 337.2}, i, "curvacross"});
        return v;
    }();
    return icones;
}

}  // namespace zunda::devices::djm
