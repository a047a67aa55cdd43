#include "devices/TabelasNXS2.h"

#include <cmath>
#include <limits>

namespace zunda::devices::nxs2 {

namespace {

constexpr Controle C(std::string_view id, Tipo tipo, double cx, double cy, double r, std::string_view rotulo = {},
                     std::string_view luz = {}) {
    return {id, tipo, true, {cx, cy, r}, {}, rotulo, luz};
}

constexpr Controle B(std::string_view id, Tipo tipo, double x0, double y0, double x1, double y1,
                     std::string_view rotulo = {}, std::string_view luz = {}, Quadrante q = Quadrante::nenhum) {
    return {id, tipo, false, {}, {x0, y0, x1, y1}, rotulo, luz, q};
}

using enum Tipo;

// One row per drawn part; several rows may share an id. Later rows lie on top.
constexpr Controle kControles[] = {
    B("usb", moldura, 18, 68, 80, 126, "", "#46dcff"),
    C("usb", cdomo, 101, 141, 13),
    B("hotcue", pad, 37, 316, 104, 352, "A", "#ff1e1e"),
    B("hotcue", pad, 37, 390, 104, 426, "B", "#46dcff"),
    B("hotcue", pad, 37, 464, 104, 500, "C", "#f0eb28"),
    B("hotcue", pad, 37, 540, 104, 576, "D", "#3c82ff"),
    C("banco", anel, 30, 634, 11, "", "#3c82ff"),
    B("banco", ret, 60, 623, 80, 645),
    C("banco", anel, 110, 634, 11, "", "#3c82ff"),
    B("direcao", alavanca, 28, 700, 78, 752),
    C("tracksearch", cromado, 39, 835, 22, "⏮"),
    C("tracksearch", cromado, 100, 835, 22, "⏭"),
    C("search", cromado, 39, 916, 22, "◀◀"),
    C("search", cromado, 100, 916, 22, "▶▶"),
    C("cue", grande, 68, 1037, 52, "CUE", "#ff781e"),
    C("play", grande, 68, 1175, 52, "▶❚❚", "#28eb5a"),
    B("source", fonte, 168, 55, 208, 74, "PC", "#ebf0ff"),
    B("source", fonte, 168, 99, 208, 120, "LINK", "#3c82ff"),
    B("source", fonte, 168, 144, 208, 165, "USB"),
    B("source", fonte, 168, 189, 208, 210, "SD"),
    B("source", fonte, 168, 234, 208, 255, "DISC"),
    C("timemode", cdomo, 188, 302, 12),
    C("quantize", domo, 188, 357, 12, "", "#ff1e1e"),
    B("browse", topo, 280, 55, 368, 74, "BROWSE"),
    B("taglist", topo, 388, 55, 476, 74, "TAG LIST"),
    B("info", topo, 497, 55, 584, 74, "INFO"),
    B("menu", topo, 604, 55, 692, 74, "MENU"),
    B("back", arco, 742, 104, 782, 156, "", "", Quadrante::superiorEsquerdo),
    B("tagtrack", arco, 784, 104, 824, 156, "", "", Quadrante::superiorDireito),
    B("filtro", arco, 742, 240, 782, 292, "", "", Quadrante::inferiorEsquerdo),
    B("filtro", arco, 784, 240, 824, 292, "", "", Quadrante::inferiorDireito),
    C("seletor", seletor, 783, 198, 42),
    C("disco", cromado, 900, 163, 27, "⏏", "#28eb5a"),
    B("jogmode", ret, 904, 512, 948, 545, "JOG\nMODE", "#3c82ff"),
    C("beatsync", placa, 870, 628, 22, "SYNC", "#ebf0ff"),
    C("master", placa, 930, 628, 22, "MASTER", "#ff781e"),
    C("range", cdomo, 900, 700, 12),
    C("mastertempo", cdomo, 900, 773, 12, "", "#ff1e1e"),
    C("temporeset", domo, 803, 1000, 15, "", "#28eb5a"),
    C("loopin", loop, 180, 468, 25, "", "#ff781e"),
    C("loopout", loop, 256, 468, 25, "", "#ff781e"),
    C("reloop", anel, 350, 468, 20, "", "#ff781e"),
    C("beatloop", palido, 178, 543, 15),
    C("slip", anel, 178, 603, 13, "", "#ff1e1e"),
    C("metade", call, 628, 468, 12, "◀"),
    C("dobro", call, 686, 468, 12, "▶"),
    C("deletar", anel, 748, 468, 20),
    C("memoria", anel, 803, 468, 13),
    C("vinyltouch", knob, 901, 361, 21),
    C("vinylrelease", knob, 901, 443, 21),
    C("jogadjust", knob, 762, 548, 20),
};

constexpr TextoSerig kSerig[] = {
    // Left column.
    {"5V ⎓ 2.1A", 48, 138, 7},
    {"USB", 104, 106, 9},
    {"STOP", 104, 117, 9},
    {"SD", 76, 262, 9},
    {"HOT  CUE", 70, 305, 10},
    {"A", 26, 334, 9},
    {"B", 26, 408, 9},
    {"C", 26, 482, 9},
    {"D", 26, 558, 9},
    {"E", 115, 334, 9},
    {"F", 115, 408, 9},
    {"G", 115, 482, 9},
    {"H", 115, 558, 9},
    {"•CALL /", 44, 606, 8},
    {"BANK", 70, 662, 9},
    {"DIRECTION", 70, 686, 9},
    {"SLIP", 110, 698, 8},
    {"REV", 110, 708, 8},
    {"FWD", 110, 723, 8},
    {"TRACK  SEARCH", 70, 801, 9},
    {"SEARCH", 70, 882, 9},
    {"PLAY/PAUSE", 70, 1112, 9},
    // Screen block.
    {"TIME", 152, 296, 8},
    {"MODE", 152, 306, 8},
    {"AUTO", 222, 296, 8},
    {"CUE", 222, 306, 8},
    {"QUANTIZE", 188, 379, 8},
    {"— SEARCH", 324, 41, 9},
    {"— LINK INFO", 540, 41, 9},
    {"— UTILITY", 648, 41, 9},
    {"BACK", 757, 86, 8},
    {"TAG TRACK", 804, 76, 8},
    {"/ REMOVE", 804, 86, 8},
    {"•TRACK FILTER", 762, 304, 7},
    {"— EDIT", 762, 313, 7},
    {"SHORT", 810, 304, 7},
    {"CUT", 810, 313, 7},
    {"MP3/AAC/WAV", 784, 368, 8},
    {"AIFF/FLAC/ALAC", 784, 380, 8},
    // Right column.
    {"STANDBY", 900, 90, 7},
    {"DISC EJECT", 900, 120, 9},
    {"VINYL", 900, 300, 9},
    {"SPEED ADJUST", 900, 311, 9},
    {"TOUCH/BRAKE", 900, 329, 8},
    {"RELEASE/START", 900, 412, 8},
    {"BEAT SYNC", 903, 578, 9},
    {"— INST. DOUBLES", 903, 593, 8},
    {"TEMPO", 900, 665, 9},
    {"±6 / ±10 / ±16 / WIDE", 900, 677, 7},
    {"MASTER", 900, 740, 9},
    {"TEMPO", 900, 751, 9},
    {"TEMPO", 900, 1171, 9},
    {"TEMPO", 803, 1022, 7},
    {"RESET", 803, 1031, 7},
    {"–", 858, 845, 11},
    {"0", 858, 997, 9},
    {"+", 858, 1150, 11},
    // Under the screen.
    {"IN/CUE", 179, 435, 9},
    {"OUT", 256, 435, 9},
    {"LOOP", 305, 455, 9},
    {"RELOOP/EXIT", 349, 435, 9},
    {"• 4 / — 8BEAT", 178, 522, 8},
    {"SLIP", 178, 583, 9},
    {"CUE/LOOP", 657, 433, 9},
    {"CALL", 657, 452, 9},
    {"1/2X", 628, 489, 7},
    {"2X", 686, 489, 7},
    {"DELETE", 748, 433, 9},
    {"MEMORY", 803, 433, 9},
    {"JOG ADJUST", 762, 512, 9},
    {"LIGHT", 737, 578, 6},
    {"HEAVY", 793, 578, 6},
    // Around the jog.
    {"–", 243, 1078, 9},
    {"REV", 243, 1089, 8},
    {"+", 727, 1078, 9},
    {"FWD", 727, 1089, 8},
};

constexpr Etiqueta kEtiquetas[] = {
    {"IN ADJUST", 179, 504},
    {"OUT ADJUST", 256, 504},
    {"LOOP CUTTER", 178, 569},
    {"LOOP", 657, 493},
};

constexpr Selo kSelos[] = {
    {"VINYL", 868, 519, "#3c82ff"},
    {"CDJ", 868, 540, "#28eb5a"},
    {"REV", 110, 745, "#ff1e1e"},
};

constexpr double kAlcanceDoDono = 75;
constexpr double kLimiteDoJog = 1070;

}  // namespace

bool noArco(Ponto p, Quadrante q) {
    const double dx = p.x - kArcoCentro.x;
    const double dy = p.y - kArcoCentro.y;
    const double r = std::hypot(dx, dy);
    if (r < kArcoRaioInterno || r > kArcoRaioExterno) return false;
    const bool esquerda = q == Quadrante::superiorEsquerdo || q == Quadrante::inferiorEsquerdo;
    const bool acima = q == Quadrante::superiorEsquerdo || q == Quadrante::superiorDireito;
    if (q == Quadrante::nenhum || (dx < 0) != esquerda || (dy < 0) != acima) return false;
    // Mirrored into the first quadrant: the angle off the horizontal.
    const double angulo = std::atan2(std::abs(dy), std::abs(dx));
    return angulo >= kArcoAnguloDe && angulo <= kArcoAnguloAte;
}

std::span<const Controle> CONTROLES() {
    return kControles;
}

const TabelaDeFases& FASE_DO_CONTROLE() {
    static const TabelaDeFases tabela = [] {
        TabelaDeFases t;
        t["tela"] = 3;
        for (auto id : {"play", "cue", "timemode", "tempo"})
            t[id] = 4;
        for (auto id :
             {"jog", "jogadjust", "jogmode", "range", "mastertempo", "temporeset", "vinyltouch", "vinylrelease"})
            t[id] = 5;
        for (auto id : {"tracksearch", "search"})
            t[id] = 6;
        for (auto id : {"source", "browse",  "taglist", "info",     "menu",    "seletor",  "back",     "tagtrack",
                        "filtro", "hotcue",  "banco",   "loopin",   "loopout", "reloop",   "beatloop", "metade",
                        "dobro",  "deletar", "memoria", "quantize", "slip",    "beatsync", "master",   "usb"})
            t[id] = 11;
        for (auto id : {"direcao", "disco"})
            t[id] = 13;
        return t;
    }();
    return tabela;
}

std::span<const TextoSerig> SERIG() {
    return kSerig;
}
std::span<const Etiqueta> ETIQUETAS() {
    return kEtiquetas;
}
std::span<const Selo> SELOS() {
    return kSelos;
}

std::string_view donoDaSerigrafia(std::string_view texto, Ponto p) {
    if (p.y > kLimiteDoJog && (texto == "REV" || texto == "FWD" || texto == "–" || texto == "+")) return "jog";
    std::string_view dono;
    double melhor = std::numeric_limits<double>::infinity();
    auto considerar = [&](std::string_view id, Ponto centro) {
        const double d = distancia(p, centro);
        // Strictly nearer: on a tie the control listed first keeps the text.
        if (d <= kAlcanceDoDono && d < melhor) {
            melhor = d;
            dono = id;
        }
    };
    for (const Controle& c : kControles)
        considerar(c.id, c.centro());
    for (Ponto f : kFaderPontos)
        considerar("tempo", f);
    considerar("jog", JOG.centro());
    return dono;
}

}  // namespace zunda::devices::nxs2
