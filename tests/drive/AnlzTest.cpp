#include <gtest/gtest.h>

#include <cmath>

#include <random>

#include "Hex.h"
#include "drive/Anlz.h"

using namespace zunda::drive;
using zunda::analysis::OndasCdj;
using zunda::testing::hex;

namespace {

// A small waveform set whose values exercise every field and its clamping.
std::shared_ptr<const OndasCdj> ondas(std::size_t pontos, bool comPrev1200) {
    auto o = std::make_shared<OndasCdj>();
    for (int c = 0; c < 400; ++c) {
        o->prev400.h.push_back(static_cast<std::uint8_t>(c % 40));  // up to 39: clamped to 31
        o->prev400.w.push_back(static_cast<std::uint8_t>(c % 9));   // up to 8: clamped to 7
    }
    for (int c = 0; c < 100; ++c)
        o->prev100.h.push_back(static_cast<std::uint8_t>(c % 20));
    for (std::size_t p = 0; p < pontos; ++p) {
        o->detalhe.h.push_back(static_cast<std::uint8_t>(p % 32));
        o->detalhe.w.push_back(static_cast<std::uint8_t>(p % 8));
        o->cor.push_back({static_cast<std::uint8_t>(p % 8), 3, 5, static_cast<std::uint8_t>(p % 32)});
    }
    if (comPrev1200) o->prev1200.assign(1200, {7, 200, 1, 2, 3, 127});  // 200: clamped to 127
    return o;
}

EntradaAnlz entrada() {
    EntradaAnlz f;
    f.caminho = "/Contents/Artista/faixa.mp3";
    f.bpm = 128;
    f.primeiroMs = 250;
    f.duracao = 1.0;
    f.ondas = ondas(150, true);
    return f;
}

// The section with the tag, found by walking the file's own lengths.
Bytes secao(const Bytes& arquivo, const std::string& tag, int qual = 0) {
    for (std::size_t o = 28; o + 12 <= arquivo.size();) {
        const std::uint32_t tamanho = lerU32BE(&arquivo[o + 8]);
        if (std::string(arquivo.begin() + o, arquivo.begin() + o + 4) == tag && qual-- == 0) {
            return Bytes(arquivo.begin() + o, arquivo.begin() + o + tamanho);
        }
        o += tamanho;
    }
    return {};
}

std::vector<std::string> tags(const Bytes& arquivo) {
    std::vector<std::string> t;
    for (const SecaoAnlz& s : lerAnlz(arquivo))
        t.push_back(s.tag);
    return t;
}

}  // namespace

TEST(Anlz, BeatGridOfTheFormatExample) {
    const Bytes pqtz = secao(montarDat(entrada()), "PQTZ");
    EXPECT_EQ(pqtz, hex("50 51 54 5A 00 00 00 18 00 00 00 28 00 00 00 00 00 08 00 00 00 00 00 02"
                        "00 01 32 00 00 00 00 FA 00 02 32 00 00 00 02 CF"));
}

TEST(Anlz, GradeFixaCountsBeatsUntilTheEnd) {
    const std::vector<Batida> g = gradeFixa(120, 250, 2);
    ASSERT_EQ(g.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g[i].n, i + 1);
        EXPECT_DOUBLE_EQ(g[i].ms, 250 + 500 * i);
        EXPECT_EQ(g[i].bpm, 120);
    }
    EXPECT_EQ(gradeFixa(120, 0, 3).at(4).n, 1) << "the fifth beat starts a new bar";
    const std::vector<Batida> semTempo = gradeFixa(0, 1234, 300);
    ASSERT_EQ(semTempo.size(), 1u);
    EXPECT_EQ(semTempo[0].ms, 1234);
    EXPECT_EQ(semTempo[0].bpm, 0);
    EXPECT_TRUE(gradeFixa(120, 5000, 2).empty()) << "first beat after the end";
}

// Bar 1 of the music may lie beats after the grid's first line: the beats are
// numbered from it, and the ones before it end the bar that leads into it.
TEST(Anlz, GradeFixaNumbersTheBarsFromBarOne) {
    struct Caso {
        double compassoMs;
        int primeiroN;
    };
    for (const Caso& c : {Caso{250, 1}, Caso{750, 4}, Caso{1250, 3}, Caso{1750, 2}, Caso{2250, 1}, Caso{1249.6, 3}}) {
        const std::vector<Batida> g = gradeFixa(120, 250, 5, c.compassoMs);
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(g[0].n, c.primeiroN) << c.compassoMs;
        for (const Batida& b : g)
            if (std::abs(b.ms - c.compassoMs) < 1) {
                EXPECT_EQ(b.n, 1) << "bar 1 at " << c.compassoMs;
            }
    }
}

TEST(Anlz, FilesHoldTheirSectionsInOrder) {
    EntradaAnlz f = entrada();
    const Bytes dat = montarDat(f);
    EXPECT_EQ(Bytes(dat.begin(), dat.begin() + 8), hex("50 4D 41 49 00 00 00 1C"));
    EXPECT_EQ(lerU32BE(&dat[8]), dat.size());
    EXPECT_EQ(Bytes(dat.begin() + 12, dat.begin() + 28), hex("00 00 00 01 00 01 00 00 00 01 00 00 00 00 00 00"));
    EXPECT_EQ(tags(dat), (std::vector<std::string>{"PPTH", "PVBR", "PQTZ", "PWAV", "PWV2", "PCOB", "PCOB"}));

    const Bytes ext = montarExt(f);
    EXPECT_EQ(lerU32BE(&ext[8]), ext.size());
    EXPECT_EQ(tags(ext), (std::vector<std::string>{"PPTH", "PWV3", "PCOB", "PCOB", "PCO2", "PCO2", "PWV5", "PWV4"}));
    auto semPrev1200 = std::make_shared<OndasCdj>(*f.ondas);
    semPrev1200->prev1200.clear();
    f.ondas = semPrev1200;
    EXPECT_EQ(tags(montarExt(f)), (std::vector<std::string>{"PPTH", "PWV3", "PCOB", "PCOB", "PCO2", "PCO2", "PWV5"}));
}

TEST(Anlz, WaveformsArePackedAndClamped) {
    const EntradaAnlz f = entrada();
    const Bytes dat = montarDat(f), ext = montarExt(f);

    const Bytes pwav = secao(dat, "PWAV");
    ASSERT_EQ(pwav.size(), 20u + 400);
    EXPECT_EQ(Bytes(pwav.begin() + 12, pwav.begin() + 20), hex("00 00 01 90 00 01 00 00"));
    EXPECT_EQ(pwav[20 + 10], 10 | 1 << 5);
    EXPECT_EQ(pwav[20 + 35], 31 | 7 << 5) << "height 35 and brightness 8 clamp to 31 and 7";

    const Bytes pwv2 = secao(dat, "PWV2");
    ASSERT_EQ(pwv2.size(), 20u + 100);
    EXPECT_EQ(pwv2[20 + 17], 15) << "at most 15, no brightness";

    const Bytes pwv3 = secao(ext, "PWV3");
    ASSERT_EQ(pwv3.size(), 24u + 150);
    EXPECT_EQ(Bytes(pwv3.begin() + 12, pwv3.begin() + 24), hex("00 00 00 01 00 00 00 96 00 96 00 00"));
    EXPECT_EQ(pwv3[24 + 13], 13 | 5 << 5);

    const Bytes pwv5 = secao(ext, "PWV5");
    ASSERT_EQ(pwv5.size(), 24u + 300);
    EXPECT_EQ(Bytes(pwv5.begin() + 12, pwv5.begin() + 24), hex("00 00 00 02 00 00 00 96 00 96 03 05"));
    EXPECT_EQ(lerU16BE(&pwv5[24 + 2 * 6]), 6 << 13 | 3 << 10 | 5 << 7 | 6 << 2);

    const Bytes pwv4 = secao(ext, "PWV4");
    ASSERT_EQ(pwv4.size(), 24u + 7200);
    EXPECT_EQ(Bytes(pwv4.begin() + 12, pwv4.begin() + 24), hex("00 00 00 06 00 00 04 B0 00 00 00 00"));
    EXPECT_EQ(Bytes(pwv4.begin() + 24, pwv4.begin() + 30), hex("07 7F 01 02 03 7F"));

    // Without a waveform set the previews are zeros and the detail is empty.
    EntradaAnlz semOndas = f;
    semOndas.ondas = nullptr;
    Bytes pwavVazio(pwav.begin(), pwav.begin() + 20);
    pwavVazio.resize(20 + 400, 0);
    EXPECT_EQ(secao(montarDat(semOndas), "PWAV"), pwavVazio);
    EXPECT_EQ(lerAnlz(montarExt(semOndas)).at(1).entradas, 0u);
}

// The cues live in the DAT's PCOB lists and the EXT's PCO2 lists; the EXT's
// PCOB lists keep their place and headers, with no cues.
TEST(Anlz, TheExtKeepsItsCuesInPco2Only) {
    EntradaAnlz f = entrada();
    f.hotCues = {{1, 250, 0, 0, "Intro"}, {2, 30000, 0, 0, "Drop"}, {3, 60000, 0, 0, ""}};
    f.memoria = {{0, 250}};
    struct Lista {
        std::string tag;
        std::uint32_t tipo, cues;
    };
    auto listas = [](const Bytes& arquivo) {
        std::vector<Lista> r;
        for (const SecaoAnlz& s : lerAnlz(arquivo)) {
            if (s.cues) r.push_back({s.tag, *s.tipo, *s.cues});
        }
        return r;
    };
    const Bytes ext = montarExt(f), dat = montarDat(f);
    const auto doExt = listas(ext), doDat = listas(dat);
    ASSERT_EQ(doExt.size(), 4u);
    ASSERT_EQ(doDat.size(), 2u);
    const Lista esperadasExt[] = {{"PCOB", 1, 0}, {"PCOB", 0, 0}, {"PCO2", 1, 3}, {"PCO2", 0, 1}};
    const Lista esperadasDat[] = {{"PCOB", 1, 3}, {"PCOB", 0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(doExt[i].tag, esperadasExt[i].tag) << i;
        EXPECT_EQ(doExt[i].tipo, esperadasExt[i].tipo) << i;
        EXPECT_EQ(doExt[i].cues, esperadasExt[i].cues) << i;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(doDat[i].tipo, esperadasDat[i].tipo) << i;
        EXPECT_EQ(doDat[i].cues, esperadasDat[i].cues) << i;
    }
    EXPECT_EQ(secao(ext, "PCOB", 0), hex("50 43 4F 42 00 00 00 18 00 00 00 18 00 00 00 01 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(secao(ext, "PCOB", 1), hex("50 43 4F 42 00 00 00 18 00 00 00 18 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(Anlz, CueListsAndTheirEntries) {
    EntradaAnlz f = entrada();
    EXPECT_EQ(secao(montarDat(f), "PCOB").size(), 24u) << "no hot cues";
    EXPECT_EQ(secao(montarExt(f), "PCO2").size(), 20u);

    f.hotCues = {{1, 250.4, 0, 0, "Intro"}, {2, 30000.6, 0, 0, "Drop"}, {3, 60000, 8000, 4, ""}};
    f.memoria = {{0, 250}};
    const Bytes dat = montarDat(f), ext = montarExt(f);

    const Bytes hot = secao(dat, "PCOB", 0);
    ASSERT_EQ(hot.size(), 24u + 3 * 56);
    EXPECT_EQ(lerU32BE(&hot[12]), 1u);
    EXPECT_EQ(lerU16BE(&hot[18]), 3);
    const std::uint8_t* c0 = &hot[24];
    EXPECT_EQ(Bytes(c0, c0 + 12), hex("50 43 50 54 00 00 00 1C 00 00 00 38"));
    EXPECT_EQ(lerU32BE(c0 + 0x0C), 1u);
    EXPECT_EQ(lerU16BE(c0 + 0x18), 0xFFFF);
    EXPECT_EQ(lerU16BE(c0 + 0x1A), 1);
    EXPECT_EQ(c0[0x1C], 1);
    EXPECT_EQ(lerU32BE(c0 + 0x20), 250u);
    EXPECT_EQ(lerU32BE(c0 + 0x24), 0xFFFFFFFFu);
    const std::uint8_t* c1 = c0 + 56;
    EXPECT_EQ(lerU16BE(c1 + 0x18), 0);
    EXPECT_EQ(lerU16BE(c1 + 0x1A), 2);
    EXPECT_EQ(lerU32BE(c1 + 0x20), 30001u);
    const std::uint8_t* loop = c1 + 56;
    EXPECT_EQ(lerU32BE(loop + 0x10), 4u) << "status";
    EXPECT_EQ(lerU16BE(loop + 0x18), 2) << "the notes' order: ffff, 0000, 2, 3…";
    EXPECT_EQ(lerU16BE(loop + 0x1A), 0xFFFF);
    EXPECT_EQ(loop[0x1C], 2);
    EXPECT_EQ(lerU32BE(loop + 0x24), 8000u);

    const Bytes memoria = secao(dat, "PCOB", 1);
    EXPECT_EQ(lerU32BE(&memoria[12]), 0u);
    EXPECT_EQ(lerU32BE(&memoria[24 + 0x0C]), 0u) << "no hot cue number in a memory list";
    EXPECT_EQ(lerU16BE(&memoria[24 + 0x18]), 0xFFFF);
    EXPECT_EQ(lerU16BE(&memoria[24 + 0x1A]), 0xFFFF);

    const Bytes pco2 = secao(ext, "PCO2", 0);
    EXPECT_EQ(lerU16BE(&pco2[16]), 3);
    const std::uint8_t* intro = &pco2[20];
    EXPECT_EQ(lerU32BE(intro + 8), 80u) << "\"Intro\": 68 + 12";
    EXPECT_EQ(Bytes(intro + 0x1C, intro + 0x24), hex("00 01 00 00 00 00 00 00")) << "byte 0x1D is 1";
    EXPECT_EQ(lerU32BE(intro + 0x28), 12u);
    EXPECT_EQ(Bytes(intro + 0x2C, intro + 0x2C + 12), hex("00 49 00 6E 00 74 00 72 00 6F 00 00"));
    EXPECT_EQ(Bytes(intro + 0x2C + 12, intro + 80), Bytes(24, 0)) << "colour, then 20 bytes";
    const std::uint8_t* semNome = intro + 80 + 78;  // "Drop" takes 68 + 10
    EXPECT_EQ(lerU32BE(semNome + 8), 68u);
    EXPECT_EQ(lerU32BE(semNome + 0x28), 0u);
    EXPECT_EQ(semNome[0x10], 2) << "a loop";
    EXPECT_EQ(pco2.size(), 20u + 80 + 78 + 68);

    std::vector<std::uint32_t> contagens;
    for (const SecaoAnlz& s : lerAnlz(ext)) {
        if (s.cues) contagens.push_back(*s.cues);
    }
    EXPECT_EQ(contagens, (std::vector<std::uint32_t>{0, 0, 3, 1})) << "the EXT's PCOB lists stay empty";
}

// Each PCPT's sort field follows the notes' pattern ffff, 0000, 2, 3…, and the
// next field points on, whatever the count.
TEST(Anlz, CueOrderFollowsTheNotesPatternWhateverTheCount) {
    EntradaAnlz f = entrada();
    for (int i = 0; i < 5; ++i)
        f.memoria.push_back({0, 1000.0 * (i + 1)});
    const Bytes memoria = secao(montarDat(f), "PCOB", 1);
    ASSERT_EQ(memoria.size(), 24u + 5 * 56);
    const std::uint16_t ordem[] = {0xFFFF, 0, 2, 3, 4}, proxima[] = {1, 2, 3, 4, 0xFFFF};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lerU16BE(&memoria[24 + 56 * i + 0x18]), ordem[i]) << i;
        EXPECT_EQ(lerU16BE(&memoria[24 + 56 * i + 0x1A]), proxima[i]) << i;
    }
}

TEST(Anlz, PathAndSeekIndex) {
    EntradaAnlz f = entrada();
    f.caminho = "/Contents/Zé/Música.mp3";
    f.vbr = std::vector<std::uint32_t>(400);
    for (std::uint32_t k = 0; k < 400; ++k)
        (*f.vbr)[k] = k * 10000;
    const Bytes dat = montarDat(f);
    const std::vector<SecaoAnlz> s = lerAnlz(dat);
    EXPECT_EQ(s.at(0).caminho, f.caminho);
    const Bytes pvbr = secao(dat, "PVBR");
    ASSERT_EQ(pvbr.size(), 16u + 1600);
    EXPECT_EQ(lerU32BE(&pvbr[16 + 4 * 399]), 3990000u);
    f.vbr.reset();
    const Bytes zeros = secao(montarDat(f), "PVBR");
    EXPECT_EQ(Bytes(zeros.begin() + 16, zeros.end()), Bytes(1600, 0));

    // A character outside the BMP takes two units: two bytes more than a basic one.
    EntradaAnlz a = entrada(), b = entrada();
    a.caminho = "/Contents/x/ab.mp3";
    b.caminho = "/Contents/x/a🎧.mp3";
    const Bytes pa = secao(montarDat(a), "PPTH"), pb = secao(montarDat(b), "PPTH");
    EXPECT_EQ(lerU32BE(&pb[12]), lerU32BE(&pa[12]) + 2);
    EXPECT_EQ(lerU32BE(&pa[12]), 2u * (18 + 1));
    EXPECT_EQ(lerAnlz(montarDat(b)).at(0).caminho, b.caminho);
}

TEST(Anlz, ReaderReportsGridAndCounts) {
    EntradaAnlz f = entrada();
    f.bpm = 126.5;
    f.primeiroMs = 80.4;
    f.duracao = 200;
    const std::vector<SecaoAnlz> s = lerAnlz(montarDat(f));
    const SecaoAnlz& pqtz = s.at(2);
    EXPECT_EQ(pqtz.tag, "PQTZ");
    EXPECT_EQ(pqtz.beats, gradeFixa(126.5, 80.4, 200).size());
    EXPECT_EQ(pqtz.bpm, 126.5);
    EXPECT_EQ(pqtz.primeiroMs, 80);
    EXPECT_EQ(s.at(5).tipo, 1u);
    EXPECT_EQ(s.at(6).tipo, 0u);
}

TEST(AnlzLeitor, RejectsDamagedInput) {
    EXPECT_THROW(
        {
            try {
                lerAnlz(hex("50 4D 41 58 00 00 00 1C 00 00 00 1C"));
            } catch (const ErroDeAnlz& e) {
                EXPECT_STREQ(e.what(), "não é ANLZ");
                throw;
            }
        },
        ErroDeAnlz);
    EXPECT_THROW(lerAnlz(Bytes{}), ErroDeAnlz);

    const Bytes dat = montarDat(entrada());
    EXPECT_THROW(lerAnlz(std::span(dat).first(dat.size() - 1)), ErroDeAnlz) << "truncated";
    Bytes longa = dat;
    escreverU32BE(&longa[28 + 8], 1u << 30);  // PPTH claims more than the file
    EXPECT_THROW(lerAnlz(longa), ErroDeAnlz);
    Bytes cabecalho = dat;
    escreverU32BE(&cabecalho[28 + 4], 4);  // a header shorter than its own lengths
    EXPECT_THROW(lerAnlz(cabecalho), ErroDeAnlz);

    std::mt19937 rng(11);
    const Bytes ext = montarExt(entrada());
    for (int rodada = 0; rodada < 500; ++rodada) {
        Bytes x = ext;
        for (int k = 0; k < 6; ++k)
            x[28 + rng() % (x.size() - 28)] = static_cast<std::uint8_t>(rng());
        x.resize(x.size() - rng() % 64);
        escreverU32BE(&x[8], static_cast<std::uint32_t>(x.size()));
        try {
            for (const SecaoAnlz& s : lerAnlz(x))
                EXPECT_LE(s.tamanho, x.size());
        } catch (const ErroDeAnlz&) {
        }
    }
}
