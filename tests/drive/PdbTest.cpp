#include <gtest/gtest.h>

#include <random>

#include "Hex.h"
#include "drive/Pdb.h"
#include "drive/PdbFormato.h"
#include "drive/StringDS.h"

using namespace zunda::drive;
using zunda::testing::hex;

namespace {

struct Ponteiro {
    std::uint32_t tabela, candidata, primeira, ultima;
};

Ponteiro ponteiro(const Bytes& f, std::uint32_t t) {
    const std::uint8_t* p = &f[0x1C + 16 * t];
    return {lerU32LE(p), lerU32LE(p + 4), lerU32LE(p + 8), lerU32LE(p + 12)};
}

const std::uint8_t* pagina(const Bytes& f, std::uint32_t n) {
    return &f[std::size_t{n} * PAGINA];
}

// The one-track drive that the format's worked example describes.
EntradaPdb umaFaixa() {
    EntradaPdb b;
    FaixaPdb t;
    t.id = 1;
    t.title = "Faixa";
    t.artistId = 1;
    t.keyId = 1;
    t.bpm = 128;
    t.duration = 300;
    t.filename = "faixa.mp3";
    t.filePath = "/Contents/Artista/faixa.mp3";
    t.analyzePath = "/PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT";
    b.tracks.push_back(t);
    b.artists.push_back({1, "Artista"});
    b.keys.push_back({1, "8A"});
    b.playlists.push_back({1, "Zunda DJ"});
    b.entries.push_back({1, 1, 1});
    return b;
}

}  // namespace

TEST(Pdb, WorkedExampleOfOneTrackHasTheDocumentedPages) {
    const Bytes f = montarPdb(umaFaixa());
    ASSERT_EQ(f.size(), 167936u);
    EXPECT_EQ(f.size() / PAGINA, 41u);
    EXPECT_EQ(lerU32LE(&f[0x04]), 4096u);
    EXPECT_EQ(lerU32LE(&f[0x08]), 20u);
    EXPECT_EQ(lerU32LE(&f[0x0C]), 51u) << "next unused page";
    EXPECT_EQ(lerU32LE(&f[0x10]), 1u);
    EXPECT_EQ(lerU32LE(&f[0x14]), 21u);

    // table: index page, data or blank page, empty candidate, last page
    struct Linha {
        std::uint32_t indice, dados, candidata, ultima;
    };
    const Linha esperado[20] = {{1, 2, 41, 2},    {3, 4, 4, 3},     {5, 6, 42, 6},    {7, 8, 8, 7},
                                {9, 10, 10, 9},   {11, 12, 43, 12}, {13, 14, 44, 14}, {15, 16, 45, 16},
                                {17, 18, 46, 18}, {19, 20, 20, 19}, {21, 22, 22, 21}, {23, 24, 24, 23},
                                {25, 26, 26, 25}, {27, 28, 28, 27}, {29, 30, 30, 29}, {31, 32, 32, 31},
                                {33, 34, 47, 34}, {35, 36, 48, 36}, {37, 38, 49, 38}, {39, 40, 50, 40}};
    for (std::uint32_t t = 0; t < 20; ++t) {
        SCOPED_TRACE("tabela " + std::to_string(t));
        const Ponteiro p = ponteiro(f, t);
        EXPECT_EQ(p.tabela, t);
        EXPECT_EQ(p.primeira, esperado[t].indice);
        EXPECT_EQ(p.candidata, esperado[t].candidata);
        EXPECT_EQ(p.ultima, esperado[t].ultima);

        const std::uint8_t* indice = pagina(f, p.primeira);
        EXPECT_EQ(indice[0x1B], 0x64);
        EXPECT_EQ(lerU32LE(indice + 0x04), p.primeira);
        EXPECT_EQ(lerU32LE(indice + 0x08), t);
        EXPECT_EQ(lerU32LE(indice + 0x0C), esperado[t].dados) << "next page of the index";
        EXPECT_EQ(lerU32LE(indice + 0x10), t + 1) << "sequence";
        EXPECT_EQ(lerU16LE(indice + 0x24), 1004);
        EXPECT_EQ(lerU32LE(indice + 0x28), p.primeira);
        EXPECT_EQ(lerU32LE(indice + 0xFE8), 0x1FFFFFF8u);
        EXPECT_EQ(lerU32LE(indice + 0xFEC), 0u);
        const bool vazia = esperado[t].dados == esperado[t].candidata;
        EXPECT_EQ(lerU32LE(indice + 0x2C), vazia ? 0x03FFFFFFu : esperado[t].dados);

        const std::uint8_t* dados = pagina(f, esperado[t].dados);
        if (vazia) {
            EXPECT_EQ(Bytes(dados, dados + PAGINA), Bytes(PAGINA, 0)) << "blank page";
        } else {
            EXPECT_EQ(dados[0x1B], 0x24);
            EXPECT_EQ(lerU32LE(dados + 0x0C), esperado[t].candidata) << "last data page leads to the candidate";
            EXPECT_EQ(lerU32LE(dados + 0x10), t + 1);
        }
    }
}

TEST(Pdb, KeyAndColourRowsMatchTheirGoldenBytes) {
    const Bytes f = montarPdb(umaFaixa());
    const std::uint8_t* tons = pagina(f, 12);
    EXPECT_EQ(Bytes(tons + 0x28, tons + 0x28 + 11), hex("01 00 00 00 01 00 00 00 07 38 41"));
    EXPECT_EQ(lerU16LE(tons + 0x1E), 12) << "11 bytes take 12 in the heap";
    EXPECT_EQ(lerU16LE(tons + 0x20), 1);

    const std::uint8_t* cores = pagina(f, 14);
    EXPECT_EQ(Bytes(cores + 0x28, cores + 0x28 + 13), hex("00 00 00 00 01 01 00 00 0B 50 69 6E 6B"));
    EXPECT_EQ(lerU16LE(cores + 0x20), 8);
    // Eight rows: one full-size group holding 8, flags 0x00FF, offsets counting back from the page end.
    EXPECT_EQ(lerU16LE(cores + PAGINA - 2), 0x00FF);
    EXPECT_EQ(lerU16LE(cores + PAGINA - 4), 0x00FF);
    EXPECT_EQ(lerU16LE(cores + PAGINA - 6), 0);
    EXPECT_EQ(lerU16LE(cores + PAGINA - 8), 16) << "Pink took 13 bytes, padded to 16";
    // Rows counts: 8 offsets and 8 rows in the 24-bit field.
    EXPECT_EQ(cores[0x18] | cores[0x19] << 8 | cores[0x1A] << 16, 8 | 8 << 13);

    const std::uint8_t* colunas = pagina(f, 34);
    EXPECT_EQ(lerU16LE(colunas + 0x1E), 724) << "the 27 columns fit one page";
    EXPECT_EQ(lerU16LE(colunas + 0x1C), PAGINA - 0x28 - 724 - (2 * 27 + 4 * 2));
}

TEST(Pdb, EmptyExportStillHoldsTheFixedTables) {
    const Bytes f = montarPdb({});
    const ResumoPdb r = lerPdb(f);
    EXPECT_FALSE(r.incompleto);
    EXPECT_EQ(r.tabelas.size(), 20u);
    EXPECT_EQ(r.tabelas.at(0), 0u);
    EXPECT_EQ(r.tabelas.at(6), 8u);
    EXPECT_EQ(r.tabelas.at(16), 27u);
    EXPECT_EQ(r.tabelas.at(17), 22u);
    EXPECT_EQ(r.tabelas.at(18), 17u);
    EXPECT_EQ(r.tabelas.at(19), 1u);
    // Properties row: 0x280, then a track count of 1 even with no tracks, then the date.
    const std::uint8_t* prop = pagina(f, lerU32LE(&f[0x1C + 16 * 19 + 12]));
    EXPECT_EQ(lerU32LE(prop + 0x28), 0x280u);
    EXPECT_EQ(lerU32LE(prop + 0x2C), 1u);
    EXPECT_EQ(lerStrDS({prop, PAGINA}, 0x34), "2026-01-01");
}

TEST(Pdb, TracksComeBackFromTheReader) {
    EntradaPdb b;
    const std::vector<std::string> titulos = {std::string(126, 'x'), std::string(127, 'y'), "Música", "",
                                              "🎧 Set ao vivo"};
    for (std::uint32_t i = 0; i < 40; ++i) {
        FaixaPdb t;
        t.id = i + 1;
        t.title = titulos[i % titulos.size()] + (i >= titulos.size() ? std::to_string(i) : "");
        t.artistId = i % 3 + 1;
        t.keyId = i % 24 + 1;
        t.bpm = 120 + i * 0.37;
        t.duration = 180 + i;
        t.sampleRate = i % 2 ? 48000 : 44100;
        t.filename = "faixa " + std::to_string(i) + (i % 4 == 0 ? " é.mp3" : ".mp3");
        t.filePath = "/Contents/Artista/" + t.filename;
        t.analyzePath = "/PIONEER/USBANLZ/P000/" + std::to_string(10000000 + i) + "/ANLZ0000.DAT";
        t.comment = "8A - Energia 7";
        b.tracks.push_back(t);
    }
    b.artists = {{1, "Ana"}, {2, "Beyoncé"}, {3, "Sem artista"}};
    b.keys = {{1, "8A"}, {2, "12B"}};
    const ResumoPdb r = lerPdb(montarPdb(b));
    EXPECT_FALSE(r.incompleto);
    ASSERT_EQ(r.faixas.size(), b.tracks.size());
    EXPECT_EQ(r.tabelas.at(0), b.tracks.size());
    for (std::size_t i = 0; i < b.tracks.size(); ++i) {
        const FaixaPdb& w = b.tracks[i];
        const FaixaLida& l = r.faixas[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(l.id, w.id);
        EXPECT_EQ(l.title, w.title);
        EXPECT_EQ(l.filename, w.filename);
        EXPECT_EQ(l.filePath, w.filePath);
        EXPECT_EQ(l.analyzePath, w.analyzePath);
        EXPECT_NEAR(l.bpm, w.bpm, 0.005);
        EXPECT_EQ(l.keyId, w.keyId);
        EXPECT_EQ(l.artistId, w.artistId);
        EXPECT_EQ(l.duration, static_cast<std::uint32_t>(w.duration));
        EXPECT_EQ(l.sampleRate, w.sampleRate);
    }
    EXPECT_EQ(r.artistas.at(2), "Beyoncé");
    EXPECT_EQ(r.tons.at(2), "12B");
}

TEST(Pdb, TrackRowRoundsTempoAndLengthAndAlignsUtf16Strings) {
    EntradaPdb b;
    FaixaPdb t;
    t.id = 7;
    t.bpm = 128.01;
    t.duration = 300.5;
    t.title = "Música";  // UTF-16
    t.filename = "ação.mp3";
    t.filePath = "/Contents/Zé/ação.mp3";
    t.comment = "é";
    b.tracks.push_back(t);
    const Bytes f = montarPdb(b);
    const std::uint8_t* row = pagina(f, 2) + 0x28;
    EXPECT_EQ(lerU32LE(row + 0x38), 12801u);
    EXPECT_EQ(lerU16LE(row + 0x54), 301);
    EXPECT_EQ(lerU16LE(row + 0x00), 0x24);
    EXPECT_EQ(lerU16LE(row + 0x02), 0) << "index_shift of the first row";
    EXPECT_EQ(lerU32LE(row + 0x08), 44100u) << "default sample rate";
    EXPECT_EQ(lerU16LE(row + 0x52), 16) << "default sample depth";
    EXPECT_EQ(lerU16LE(row + 0x5E), 0x88) << "the first string follows the fixed fields";
    int utf16 = 0;
    for (int s = 0; s < 21; ++s) {
        const std::uint16_t off = lerU16LE(row + 0x5E + 2 * s);
        if (row[off] == 0x90) {
            ++utf16;
            EXPECT_EQ(off % 4, 0) << "string " << s << " at " << off;
        }
    }
    EXPECT_EQ(utf16, 4);
    EXPECT_EQ(lerStrDS({row, 1000}, lerU16LE(row + 0x5E + 2 * 7)), "ON");
    EXPECT_EQ(lerStrDS({row, 1000}, lerU16LE(row + 0x5E + 2 * 2)), "1");
}

TEST(Pdb, TrackRowCarriesFileTypeYearTrackNumberAndDepth) {
    EntradaPdb b;
    b.tracks.push_back({.id = 1,
                        .sampleRate = 96000,
                        .sampleDepth = 24,
                        .trackNumber = 12,
                        .year = 2024,
                        .fileType = TipoDeArquivo::wav});
    b.tracks.push_back({.id = 2});
    const Bytes f = montarPdb(b);
    const std::uint8_t* row = pagina(f, 2) + 0x28;
    EXPECT_EQ(lerU16LE(row + 0x5A), 0x0B);
    EXPECT_EQ(lerU16LE(row + 0x50), 2024);
    EXPECT_EQ(lerU32LE(row + 0x34), 12u);
    EXPECT_EQ(lerU16LE(row + 0x52), 24);
    EXPECT_EQ(lerU32LE(row + 0x08), 96000u);
    EXPECT_EQ(lerU16LE(row + 0x5C), 3) << "the field after it is untouched";
    const ResumoPdb r = lerPdb(f);
    ASSERT_EQ(r.faixas.size(), 2u);
    EXPECT_EQ(r.faixas[0].fileType, 0x0B);
    EXPECT_EQ(r.faixas[0].year, 2024);
    EXPECT_EQ(r.faixas[0].trackNumber, 12u);
    EXPECT_EQ(r.faixas[0].sampleDepth, 24);
    EXPECT_EQ(r.faixas[1].fileType, 0) << "unknown stays 0";
}

TEST(Pdb, IndexShiftFollowsTheRowsPositionInItsPage) {
    EntradaPdb b;
    for (std::uint32_t i = 1; i <= 3; ++i) {
        b.tracks.push_back({.id = i});
        b.artists.push_back({i, "A" + std::to_string(i)});
        b.albums.push_back({i, "Disco", 1});
    }
    const Bytes f = montarPdb(b);
    for (std::uint32_t tabela : {0u, 2u, 3u}) {
        const std::uint8_t* pg = pagina(f, ponteiro(f, tabela).ultima);
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t off = lerU16LE(pg + PAGINA - 6 - 2 * k);
            EXPECT_EQ(lerU16LE(pg + 0x28 + off + 2), 0x20 * k) << "table " << tabela;
        }
    }
    // Artist rows are 28 bytes, album rows carry the artist and album ids.
    const std::uint8_t* artistas = pagina(f, ponteiro(f, 2).ultima);
    EXPECT_EQ(lerU16LE(artistas + PAGINA - 8), 28);
    const std::uint8_t* albuns = pagina(f, ponteiro(f, 3).ultima);
    EXPECT_EQ(lerU32LE(albuns + 0x28 + 8), 1u);
    EXPECT_EQ(lerStrDS({albuns + 0x28, 100}, 0x16), "Disco");
}

// A page holds at most 255 rows, however short: readers following the published
// notes take the count from the byte at 0x18 alone.
TEST(Pdb, EntriesBeyondOnePageStartANewPageAndRowGroup) {
    EntradaPdb b;
    b.playlists.push_back({1, "Longa"});
    for (std::uint32_t i = 1; i <= 256; ++i)
        b.entries.push_back({i, i, 1});
    const Bytes f = montarPdb(b);
    const Ponteiro p = ponteiro(f, 8);
    const std::uint8_t* primeira = pagina(f, lerU32LE(pagina(f, p.primeira) + 0x0C));
    const std::uint8_t* segunda = pagina(f, lerU32LE(primeira + 0x0C));
    EXPECT_EQ(lerU32LE(primeira + 0x04) + 1, lerU32LE(segunda + 0x04));
    EXPECT_EQ(lerU32LE(segunda + 0x04), p.ultima);
    EXPECT_EQ(lerU16LE(primeira + 0x20), 255);
    EXPECT_EQ(primeira[0x18], 255);
    EXPECT_EQ(lerU16LE(primeira + 0x1C), PAGINA - 0x28 - 255 * 12 - (2 * 255 + 4 * 16));
    EXPECT_EQ(lerU16LE(segunda + 0x20), 1);
    EXPECT_EQ(lerU16LE(segunda + PAGINA - 2), 0x0001);
    EXPECT_EQ(lerU16LE(segunda + PAGINA - 4), 0x0001);
    // Row 16 (the 17th) is slot 0 of the group that ends 36 bytes before the page end.
    EXPECT_EQ(lerU16LE(primeira + PAGINA - 36 - 6), 16 * 12);
    EXPECT_EQ(lerU16LE(primeira + PAGINA - 36 - 4), 0xFFFF);
    // The last group of the first page holds 255 - 15 * 16 = 15 rows.
    EXPECT_EQ(lerU16LE(primeira + PAGINA - 36 * 15 - 4), 0x7FFF);

    const ResumoPdb r = lerPdb(f);
    EXPECT_FALSE(r.incompleto);
    EXPECT_EQ(r.itens, b.entries);
    ASSERT_EQ(r.playlists.size(), 1u);
    EXPECT_EQ(r.playlists[0].name, "Longa");
}

TEST(Pdb, ManyTracksFillSeveralChainedPages) {
    EntradaPdb b;
    for (std::uint32_t i = 1; i <= 500; ++i) {
        b.tracks.push_back({.id = i, .title = "Faixa número " + std::to_string(i)});
        b.artists.push_back({i, "Artista " + std::to_string(i)});
    }
    const Bytes f = montarPdb(b);
    const ResumoPdb r = lerPdb(f);
    EXPECT_FALSE(r.incompleto);
    ASSERT_EQ(r.faixas.size(), 500u);
    EXPECT_EQ(r.faixas[499].title, "Faixa número 500");
    EXPECT_EQ(r.artistas.size(), 500u);
    // Every data page keeps its bookkeeping consistent with what it holds.
    for (std::size_t n = 1; n < f.size() / PAGINA; ++n) {
        const std::uint8_t* pg = pagina(f, n);
        if (pg[0x1B] != 0x24) continue;
        const std::uint32_t linhas = lerU16LE(pg + 0x20), grupos = (linhas + 15) / 16;
        EXPECT_EQ(lerU16LE(pg + 0x1C) + lerU16LE(pg + 0x1E) + 2 * linhas + 4 * grupos + 0x28, PAGINA) << n;
        EXPECT_LE(0x28 + lerU16LE(pg + 0x1E) + 36 * grupos, PAGINA) << n;
    }
}

TEST(Pdb, RowTooLargeForAPageIsRefused) {
    EntradaPdb b;
    b.tracks.push_back({.id = 1, .title = std::string(2100, 'a') + "é"});
    EXPECT_THROW(montarPdb(b), std::length_error);
}

TEST(PdbLeitor, RejectsWhatIsNotAPageFile) {
    EXPECT_THROW(lerPdb(Bytes{}), ErroDePdb);
    EXPECT_THROW(lerPdb(Bytes(20, 0)), ErroDePdb);
    Bytes f = montarPdb(umaFaixa());
    escreverU32LE(&f[4], 0);
    EXPECT_THROW(lerPdb(f), ErroDePdb) << "page size 0";
    f = montarPdb(umaFaixa());
    escreverU32LE(&f[8], 1000);
    EXPECT_THROW(lerPdb(f), ErroDePdb) << "more table pointers than the header page holds";
}

TEST(PdbLeitor, TruncatedOrLoopingFilesGiveWhatTheyHoldAndSaySo) {
    const Bytes f = montarPdb(umaFaixa());
    // Cut after the tracks' data page: the tracks are there, the rest is not.
    const ResumoPdb cortado = lerPdb(std::span(f).first(3 * PAGINA));
    EXPECT_TRUE(cortado.incompleto);
    ASSERT_EQ(cortado.faixas.size(), 1u);
    EXPECT_EQ(cortado.faixas[0].title, "Faixa");
    EXPECT_TRUE(cortado.playlists.empty());

    Bytes laco = f;
    escreverU32LE(&laco[0x1C + 16 * 8 + 12], 99);  // last page never reached
    escreverU32LE(&laco[18 * PAGINA + 0x0C], 17);  // data page leads back to the index
    const ResumoPdb r = lerPdb(laco);
    EXPECT_TRUE(r.incompleto);
    EXPECT_EQ(r.itens.size(), 1u) << "each page is read once";

    Bytes torto = f;
    escreverU16LE(&torto[2 * PAGINA + PAGINA - 6], 0x1000);  // row offset beyond the page
    EXPECT_TRUE(lerPdb(torto).incompleto);
    EXPECT_TRUE(lerPdb(torto).faixas.empty());
}

TEST(PdbLeitor, SurvivesRandomDamage) {
    const Bytes original = montarPdb(umaFaixa());
    std::mt19937 rng(7);
    for (int rodada = 0; rodada < 300; ++rodada) {
        Bytes f = original;
        for (int k = 0; k < 40; ++k)
            f[rng() % f.size()] = static_cast<std::uint8_t>(rng());
        // Damage the places that steer the reader more often than chance would.
        escreverU32LE(&f[0x1C + 16 * (rng() % 20) + 8 + 4 * (rng() % 2)], rng() % 60);
        f[(1 + rng() % 40) * PAGINA + 0x18 + rng() % 4] = static_cast<std::uint8_t>(rng());
        f.resize(f.size() - rng() % (3 * PAGINA));
        try {
            const ResumoPdb r = lerPdb(f);
            EXPECT_LE(r.faixas.size(), 8191u * 60);
        } catch (const ErroDePdb&) {
        }
    }
}
