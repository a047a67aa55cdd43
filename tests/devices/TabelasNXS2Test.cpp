// The player's tables: silkscreen owners found by proximity, and the shapes
// the hit-tests use.

#include "devices/TabelasNXS2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "devices/AspectoNXS2.h"

namespace zunda::devices {
namespace {

using namespace nxs2;

TEST(TabelasNXS2, SilkscreenOwnersByProximity) {
    // The owner each printed text must end up with, keyed by text and position.
    const std::map<std::string, std::string> esperado = {
        {"5V ⎓ 2.1A@48,138", "usb"},
        {"USB@104,106", "usb"},
        {"STOP@104,117", "usb"},
        {"SD@76,262", "hotcue"},
        {"HOT  CUE@70,305", "hotcue"},
        {"A@26,334", "hotcue"},
        {"B@26,408", "hotcue"},
        {"C@26,482", "hotcue"},
        {"D@26,558", "hotcue"},
        {"E@115,334", "hotcue"},
        {"F@115,408", "hotcue"},
        {"G@115,482", "hotcue"},
        {"H@115,558", "hotcue"},
        {"•CALL /@44,606", "banco"},
        {"BANK@70,662", "banco"},
        {"DIRECTION@70,686", "direcao"},
        {"SLIP@110,698", "direcao"},
        {"REV@110,708", "direcao"},
        {"FWD@110,723", "direcao"},
        {"TRACK  SEARCH@70,801", "tracksearch"},
        {"SEARCH@70,882", "search"},
        {"PLAY/PAUSE@70,1112", "play"},
        {"TIME@152,296", "timemode"},
        {"MODE@152,306", "timemode"},
        {"AUTO@222,296", "timemode"},
        {"CUE@222,306", "timemode"},
        {"QUANTIZE@188,379", "quantize"},
        {"— SEARCH@324,41", "browse"},
        {"— LINK INFO@540,41", "info"},
        {"— UTILITY@648,41", "menu"},
        {"BACK@757,86", "back"},
        {"TAG TRACK@804,76", "tagtrack"},
        {"/ REMOVE@804,86", "tagtrack"},
        {"•TRACK FILTER@762,304", "filtro"},
        {"— EDIT@762,313", "filtro"},
        {"SHORT@810,304", "filtro"},
        {"CUT@810,313", "filtro"},
        {"MP3/AAC/WAV@784,368", ""},
        {"AIFF/FLAC/ALAC@784,380", ""},
        {"STANDBY@900,90", "disco"},
        {"DISC EJECT@900,120", "disco"},
        {"VINYL@900,300", "vinyltouch"},
        {"SPEED ADJUST@900,311", "vinyltouch"},
        {"TOUCH/BRAKE@900,329", "vinyltouch"},
        {"RELEASE/START@900,412", "vinylrelease"},
        {"BEAT SYNC@903,578", "jogmode"},
        {"— INST. DOUBLES@903,593", "master"},
        {"TEMPO@900,665", "range"},
        {"±6 / ±10 / ±16 / WIDE@900,677", "range"},
        {"MASTER@900,740", "mastertempo"},
        {"TEMPO@900,751", "mastertempo"},
        {"TEMPO@900,1171", "tempo"},
        {"TEMPO@803,1022", "temporeset"},
        {"RESET@803,1031", "temporeset"},
        {"–@858,845", ""},
        {"0@858,997", "tempo"},
        {"+@858,1150", "jog"},
        {"IN/CUE@179,435", "loopin"},
        {"OUT@256,435", "loopout"},
        {"LOOP@305,455", "reloop"},
        {"RELOOP/EXIT@349,435", "reloop"},
        {"• 4 / — 8BEAT@178,522", "beatloop"},
        {"SLIP@178,583", "slip"},
        {"CUE/LOOP@657,433", "metade"},
        {"CALL@657,452", "metade"},
        {"1/2X@628,489", "metade"},
        {"2X@686,489", "dobro"},
        {"DELETE@748,433", "deletar"},
        {"MEMORY@803,433", "memoria"},
        {"JOG ADJUST@762,512", "jogadjust"},
        {"LIGHT@737,578", "jogadjust"},
        {"HEAVY@793,578", "jogadjust"},
        {"–@243,1078", "jog"},
        {"REV@243,1089", "jog"},
        {"+@727,1078", "jog"},
        {"FWD@727,1089", "jog"},
        // Plates and badges.
        {"IN ADJUST@179,504", "loopin"},
        {"OUT ADJUST@256,504", "loopout"},
        {"LOOP CUTTER@178,569", "beatloop"},
        {"LOOP@657,493", "metade"},
        {"VINYL@868,519", "jogmode"},
        {"CDJ@868,540", "jogmode"},
        {"REV@110,745", "direcao"},
    };
    std::set<std::string> vistos;
    auto conferir = [&](std::string_view texto, double x, double y) {
        const std::string chave =
            std::string(texto) + "@" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
        vistos.insert(chave);
        auto it = esperado.find(chave);
        ASSERT_NE(it, esperado.end()) << chave;
        EXPECT_EQ(donoDaSerigrafia(texto, {x, y}), it->second) << chave;
    };
    for (const TextoSerig& t : SERIG())
        conferir(t.texto, t.x, t.y);
    for (const Etiqueta& e : ETIQUETAS())
        conferir(e.texto, e.x, e.y);
    for (const Selo& s : SELOS())
        conferir(s.texto, s.x, s.y);
    EXPECT_EQ(vistos.size(), esperado.size());
}

TEST(TabelasNXS2, EveryRowHasAPhaseAndTheHotCuePadsAreFour) {
    int pads = 0;
    for (const Controle& c : CONTROLES()) {
        EXPECT_LT(FASE_DO_CONTROLE().at(std::string(c.id)), 99) << c.id;
        if (c.id == "hotcue") ++pads;
    }
    EXPECT_EQ(pads, 4);
    EXPECT_EQ(FASE_DO_CONTROLE().at("tela"), 3);
    EXPECT_EQ(FASE_DO_CONTROLE().at("jog"), 5);
}

TEST(TabelasNXS2, QuarterRingKeysAreTouchedInTheirBoxes) {
    const Controle* back = nullptr;
    for (const Controle& c : CONTROLES())
        if (c.id == "back") back = &c;
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->contem({743, 105}));   // a corner of the box
    EXPECT_FALSE(back->contem({783, 130}));  // the neighbour's box
    EXPECT_EQ(back->quadrante, Quadrante::superiorEsquerdo);
    EXPECT_EQ(back->luz(), kLuzPadrao);
}

TEST(TabelasNXS2, QuarterRingShape) {
    // 64 units up-left of the selector at 45°: on the upper-left ring only.
    const Ponto p{783 - 64 * std::cos(0.785), 198 - 64 * std::sin(0.785)};
    EXPECT_TRUE(noArco(p, Quadrante::superiorEsquerdo));
    EXPECT_FALSE(noArco(p, Quadrante::superiorDireito));
    EXPECT_FALSE(noArco(p, Quadrante::inferiorEsquerdo));
    EXPECT_FALSE(noArco({783 - 45, 198 - 20}, Quadrante::superiorEsquerdo));  // inside radius 50
    EXPECT_FALSE(noArco({783 - 64, 198 - 5}, Quadrante::superiorEsquerdo));   // below 0.3 rad
    EXPECT_FALSE(noArco({783 - 10, 198 - 64}, Quadrante::superiorEsquerdo));  // beyond 1.27 rad
}

TEST(Geometria, ScreenToPanelUnits) {
    // The player drawn 486 pixels wide from (100, 50): half a pixel per unit.
    const RetanguloNaTela r{100, 50, 486, 626};
    const Ponteiro p = paraOPainel(100 + 450, 50 + 407.5, r, kLargura, kAltura);
    EXPECT_DOUBLE_EQ(p.x, 900);
    EXPECT_DOUBLE_EQ(p.y, 815);
    EXPECT_DOUBLE_EQ(p.pxPorUnidade, 0.5);
    const Caixa lcd = emFracoes(LCD, kLargura, kAltura);
    EXPECT_DOUBLE_EQ(lcd.x0, 246 / 972.0);
    EXPECT_DOUBLE_EQ(lcd.y1, 392 / 1252.0);
}

TEST(AspectoNXS2, LampsOfEachKindOfRow) {
    // Rings and outlines on the big buttons, loop keys, pads and the USB port;
    // LEDs on domes and rings; a dark chrome dome only when it names a light.
    std::map<std::string, std::set<Lampada>> porId;
    for (const Controle& c : CONTROLES())
        porId[std::string(c.id)].insert(lampadaDe(c));
    const std::map<std::string, std::set<Lampada>> esperado = {
        {"play", {Lampada::anel}},
        {"cue", {Lampada::anel}},
        {"loopin", {Lampada::anel}},
        {"hotcue", {Lampada::anel}},
        {"usb", {Lampada::anel, Lampada::nenhuma}},
        {"quantize", {Lampada::led}},
        {"temporeset", {Lampada::led}},
        {"slip", {Lampada::led}},
        {"reloop", {Lampada::led}},
        {"mastertempo", {Lampada::led}},
        {"timemode", {Lampada::nenhuma}},
        {"range", {Lampada::nenhuma}},
        {"beatsync", {Lampada::placa}},
        {"master", {Lampada::placa}},
        {"jogadjust", {Lampada::nenhuma}},
        {"seletor", {Lampada::nenhuma}},
        {"beatloop", {Lampada::nenhuma}},
    };
    for (const auto& [id, lampadas] : esperado)
        EXPECT_EQ(porId[id], lampadas) << id;
    // Every lamp the model can light is drawn somewhere.
    for (const char* id : {"play", "cue", "mastertempo", "temporeset", "usb", "hotcue", "quantize", "slip", "loopin",
                           "loopout", "reloop", "beatsync", "master"}) {
        EXPECT_TRUE(porId[id].count(Lampada::led) || porId[id].count(Lampada::anel) || porId[id].count(Lampada::placa))
            << id;
    }
}

TEST(AspectoNXS2, PlatesAndLabelSizes) {
    // Plates count characters, not bytes: "±" is one letter.
    EXPECT_DOUBLE_EQ(larguraDaEtiqueta("IN ADJUST"), 9 * 7.4 + 12);
    EXPECT_DOUBLE_EQ(larguraDoSelo("VINYL"), 5 * 8 + 12);
    EXPECT_DOUBLE_EQ(larguraDoSelo("±6"), 2 * 8 + 12);
    EXPECT_DOUBLE_EQ(tamanhoDoRotuloGrande("CUE"), 22);
    EXPECT_DOUBLE_EQ(tamanhoDoRotuloGrande("▶❚❚"), 20);
    EXPECT_DOUBLE_EQ(tamanhoDoRotuloDaPlaca("SYNC"), 9);
    EXPECT_DOUBLE_EQ(tamanhoDoRotuloDaPlaca("MASTER"), 7.5);
}

}  // namespace
}  // namespace zunda::devices
