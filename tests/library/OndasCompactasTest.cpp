#include "library/OndasCompactas.h"

#include <gtest/gtest.h>

#include <random>

#include "MesmasOndas.h"

using namespace zunda::library;

namespace {

// A waveform set with every value in its range, D detail points.
OndasCdj ondasAleatorias(std::size_t d, unsigned semente) {
    std::mt19937 rng(semente);
    auto ate = [&](int max) { return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, max)(rng)); };
    OndasCdj o;
    for (int i = 0; i < 400; ++i) {
        o.prev400.h.push_back(ate(31));
        o.prev400.w.push_back(ate(7));
    }
    for (int i = 0; i < 100; ++i)
        o.prev100.h.push_back(ate(15));
    for (int i = 0; i < 1200; ++i)
        o.prev1200.push_back({ate(7), ate(31), ate(31), ate(31), ate(31), ate(31)});
    for (std::size_t i = 0; i < d; ++i) {
        o.detalhe.h.push_back(ate(31));
        o.detalhe.w.push_back(ate(7));
        o.cor.push_back({ate(7), ate(7), ate(7), ate(31)});
    }
    return o;
}

}  // namespace

TEST(OndasCompactas, RoundTripAtThreeBytesPerDetailPoint) {
    for (std::size_t d : {std::size_t{0}, std::size_t{1}, std::size_t{150}, std::size_t{45'000}}) {
        const OndasCdj o = ondasAleatorias(d, static_cast<unsigned>(d) + 1);
        const auto blob = compactarOndas(o);
        EXPECT_EQ(blob.size(), 3 + 4 * 5 + 400 * 2 + 100 + 1200 * 6 + 3 * d);
        const auto volta = expandirOndas(blob);
        ASSERT_TRUE(volta) << d;
        EXPECT_TRUE(zunda::testing::mesmasOndas(*volta, o)) << d;
    }
}

TEST(OndasCompactas, OutOfRangeValuesAreClampedNotSpilledIntoTheirNeighbours) {
    OndasCdj o;
    o.detalhe.h = {40, 31};
    o.detalhe.w = {9, 0};
    o.cor = {{{8, 0, 255, 32}}, {{0, 7, 0, 0}}};
    const auto volta = expandirOndas(compactarOndas(o));
    ASSERT_TRUE(volta);
    EXPECT_EQ(volta->detalhe.h, (std::vector<std::uint8_t>{31, 31}));
    EXPECT_EQ(volta->detalhe.w, (std::vector<std::uint8_t>{7, 0}));
    EXPECT_EQ(volta->cor[0], (std::array<std::uint8_t, 4>{7, 0, 7, 31}));
    EXPECT_EQ(volta->cor[1], (std::array<std::uint8_t, 4>{0, 7, 0, 0}));
}

TEST(OndasCompactas, DamagedBlobsReadAsNothing) {
    const auto blob = compactarOndas(ondasAleatorias(300, 5));
    for (std::size_t n = 0; n < blob.size(); n += (n < 64 ? 1 : 97)) {
        EXPECT_FALSE(expandirOndas(std::span(blob).first(n))) << "truncated at " << n;
    }
    auto longo = blob;
    longo.push_back(0);
    EXPECT_FALSE(expandirOndas(longo)) << "trailing bytes";
    auto versao = blob;
    versao[2] = 3;
    EXPECT_FALSE(expandirOndas(versao)) << "unknown version";
    auto enorme = blob;
    enorme[3] = enorme[4] = enorme[5] = enorme[6] = 0xFF;  // n400 = 4 G
    EXPECT_FALSE(expandirOndas(enorme)) << "a count larger than the blob";
}

// A blob stored before the colour forms followed the players (version 1): its
// colour preview is read in today's column order and scale, and its colour
// points stretched band by band, so a collection analysed then exports colours
// players draw right without a new analysis.
TEST(OndasCompactas, VersionOneBlobsReadInTodaysColourForms) {
    OndasCdj antiga;
    // [brightness 0..7, low+mid, low, mid, high, height] on 0..31.
    antiga.prev1200 = {{{0, 31, 31, 0, 0, 31}}, {{7, 0, 0, 0, 31, 20}}, {{0, 0, 0, 0, 0, 0}}};
    // The three bands on one scale: the mids and highs never left the bottom of theirs.
    antiga.cor = {{{6, 1, 0, 31}}, {{3, 2, 1, 10}}, {{0, 0, 0, 0}}};
    auto blob = compactarOndas(antiga);
    blob[2] = 1;
    const auto volta = expandirOndas(blob);
    ASSERT_TRUE(volta);
    using Coluna = std::array<std::uint8_t, 6>;
    EXPECT_EQ(volta->prev1200[0], (Coluna{0, 0, 127, 127, 0, 0})) << "bass: low and lower half full";
    EXPECT_EQ(volta->prev1200[1], (Coluna{127, 127, 0, 0, 0, 127})) << "highs: white and blue";
    EXPECT_EQ(volta->prev1200[2], (Coluna{}));
    using Ponto = std::array<std::uint8_t, 4>;
    EXPECT_EQ(volta->cor[0], (Ponto{7, 4, 0, 31}));
    EXPECT_EQ(volta->cor[1], (Ponto{4, 7, 7, 10}));
    EXPECT_EQ(volta->cor[2], (Ponto{}));
    // What is stored now reads back as it was written.
    EXPECT_EQ(expandirOndas(compactarOndas(*volta))->prev1200, volta->prev1200);
}
