#include "analysis/OndasCdj.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Sinais.h"

using namespace zunda::analysis;
using zunda::testing::seno;

namespace {

constexpr double kSr = 44100;

void esperarFaixas(const OndasCdj& o) {
    for (auto v : o.prev400.h)
        ASSERT_LE(v, 31);
    for (auto v : o.prev400.w)
        ASSERT_LE(v, 7);
    for (auto v : o.prev100.h)
        ASSERT_LE(v, 15);
    for (const auto& c : o.prev1200) {
        for (int k = 0; k < 6; ++k)
            ASSERT_LE(c[k], OndasCdj::kMaxPrev1200);
    }
    for (auto v : o.detalhe.h)
        ASSERT_LE(v, 31);
    for (auto v : o.detalhe.w)
        ASSERT_LE(v, 7);
    for (const auto& c : o.cor) {
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(c[k], 7);
        ASSERT_LE(c[3], 31);
    }
}

}  // namespace

// One second: 150 detail points, and each 400-column preview column takes exactly one of them.
TEST(OndasCdj, OneSecondHas150PointsAndEachPreviewColumnTakesOne) {
    // Rising level so that every point differs.
    std::vector<float> x = seno(1000, 1.0, kSr, 1.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= static_cast<float>(i) / static_cast<float>(x.size());
    const OndasCdj o = ondasCdj(x, kSr);
    ASSERT_EQ(o.detalhe.h.size(), 150u);
    ASSERT_EQ(o.detalhe.w.size(), 150u);
    ASSERT_EQ(o.cor.size(), 150u);
    ASSERT_EQ(o.prev400.h.size(), 400u);
    ASSERT_EQ(o.prev400.w.size(), 400u);
    ASSERT_EQ(o.prev100.h.size(), 100u);
    ASSERT_EQ(o.prev1200.size(), 1200u);
    for (std::size_t c = 0; c < 400; ++c) {
        const std::size_t p = c * 150 / 400;
        EXPECT_EQ(o.prev400.h[c], o.detalhe.h[p]) << c;
        EXPECT_EQ(o.prev400.w[c], o.detalhe.w[p]) << c;
    }
    EXPECT_EQ(o.detalhe.h.back(), 31);
    EXPECT_EQ(o.prev400.h.back(), 31);
    EXPECT_EQ(o.prev100.h.back(), 15);
    EXPECT_LT(o.detalhe.h[10], 4);
    esperarFaixas(o);
}

TEST(OndasCdj, DetailCountFollowsLength) {
    EXPECT_EQ(ondasCdj(std::vector<float>(static_cast<std::size_t>(10.5 * kSr), 0.1f), kSr).detalhe.h.size(), 1575u);
    EXPECT_EQ(ondasCdj(std::vector<float>(100, 0.1f), kSr).detalhe.h.size(), 1u) << "at least one point";
    EXPECT_EQ(ondasCdj({}, kSr).detalhe.h.size(), 1u);
}

TEST(OndasCdj, SilenceGivesZeros) {
    const OndasCdj o = ondasCdj(std::vector<float>(static_cast<std::size_t>(3 * kSr), 0.0f), kSr);
    auto zeros = [](const auto& v) { return std::all_of(v.begin(), v.end(), [](auto x) { return x == 0; }); };
    EXPECT_TRUE(zeros(o.prev400.h) && zeros(o.prev400.w) && zeros(o.prev100.h));
    EXPECT_TRUE(zeros(o.detalhe.h) && zeros(o.detalhe.w));
    for (const auto& c : o.cor)
        EXPECT_TRUE(zeros(c));
    for (const auto& c : o.prev1200)
        EXPECT_TRUE(zeros(c));
}

// A bass first, then a hi-hat-like high tone at the same peak level: red then
// blue, dark then bright, and the full height across. Each colour band of the
// detail reaches its own top; the preview keeps the bands on one scale.
TEST(OndasCdj, ColourAndBrightnessFollowTheBands) {
    std::vector<float> x = seno(60, 2.0, kSr, 0.8);
    const std::vector<float> agudo = seno(9000, 2.0, kSr, 0.8);
    x.insert(x.end(), agudo.begin(), agudo.end());
    const OndasCdj o = ondasCdj(x, kSr);
    ASSERT_EQ(o.cor.size(), 600u);
    const auto& grave = o.cor[150];
    const auto& alto = o.cor[450];
    EXPECT_EQ(grave[0], 7);
    EXPECT_EQ(grave[2], 0);
    EXPECT_LE(alto[0], 1);
    EXPECT_EQ(alto[2], 7);
    EXPECT_GE(grave[3], 30);
    EXPECT_GE(alto[3], 30);
    EXPECT_EQ(o.detalhe.w[150], 0);
    EXPECT_GE(o.detalhe.w[450], 4);
    EXPECT_EQ(o.prev400.w[100], 0);
    EXPECT_GE(o.prev400.w[300], 4);
    // prev1200: whiteness, whiteness, lower half, low, mid, high.
    const auto& colunaGrave = o.prev1200[300];
    const auto& colunaAlta = o.prev1200[900];
    EXPECT_GE(colunaGrave[3], 115);
    EXPECT_GT(colunaGrave[3], 4 * colunaGrave[5]);
    EXPECT_LE(colunaGrave[0], 5);
    EXPECT_GE(colunaAlta[5], 100);
    EXPECT_GT(colunaAlta[5], 4 * colunaAlta[3]);
    EXPECT_GE(colunaAlta[0], 70) << "mostly highs: whiter";
    EXPECT_GE(colunaAlta[1], colunaAlta[0]);
    EXPECT_GT(colunaGrave[2], colunaAlta[2]) << "9 kHz sits at the top of the lower half";
    esperarFaixas(o);
}

// A preview column's height is the largest peak among its points.
TEST(OndasCdj, PreviewKeepsTheLargestPeakOfItsColumn) {
    std::vector<float> x(static_cast<std::size_t>(60 * kSr), 0.0f);
    x[static_cast<std::size_t>(30 * kSr)] = 1.0f;  // one spike in silence
    x[100] = 0.5f;
    const OndasCdj o = ondasCdj(x, kSr);
    EXPECT_EQ(o.prev400.h[200], 31);
    EXPECT_EQ(o.prev100.h[50], 15);
    EXPECT_EQ(o.prev400.h[0], 16);  // 0.5 × 31 = 15.5, halves upward
    EXPECT_EQ(o.prev100.h[0], 8);   // 7.5 → 8
    EXPECT_EQ(o.prev400.h[1], 0);
    EXPECT_EQ(std::count(o.detalhe.h.begin(), o.detalhe.h.end(), 31), 1);
}
