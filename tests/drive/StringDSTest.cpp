#include <gtest/gtest.h>

#include "Hex.h"
#include "drive/StringDS.h"
#include "drive/Utf16.h"

using namespace zunda::drive;
using zunda::testing::hex;

TEST(StringDS, GoldenBytesOfTheFormat) {
    EXPECT_EQ(strDS("ON"), hex("07 4F 4E"));
    EXPECT_EQ(strDS(""), hex("03"));
    EXPECT_EQ(strDS("Música"), hex("90 10 00 00 4D 00 FA 00 73 00 69 00 63 00 61 00"));
    EXPECT_EQ(strColuna("BPM"), hex("90 0E 00 00 FA FF 42 00 50 00 4D 00 FB FF"));
}

TEST(StringDS, LengthDecidesShortOrLongAscii) {
    const std::string t126(126, 'a'), t127(127, 'b');
    const Bytes curta = strDS(t126);
    ASSERT_EQ(curta.size(), 127u);
    EXPECT_EQ(curta[0], 0xFF);
    const Bytes longa = strDS(t127);
    ASSERT_EQ(longa.size(), 131u);
    EXPECT_EQ((Bytes{longa.begin(), longa.begin() + 4}), hex("40 83 00 00"));
    EXPECT_EQ(lerStrDS(curta, 0), t126);
    EXPECT_EQ(lerStrDS(longa, 0), t127);
}

TEST(StringDS, RoundTripsAnyTextAtAnOffset) {
    for (std::string texto : {"", "Intro", "Música", "Beyoncé – Halo", "🎧 DJ", "日本語のタイトル"}) {
        Bytes b = {0xAA, 0xBB, 0xCC};
        anexarStrDS(b, texto);
        EXPECT_EQ(lerStrDS(b, 3), texto);
    }
    // Column names drop their bracketing units when read as text.
    EXPECT_EQ(lerStrDS(strColuna("FILE NAME"), 0), "FILE NAME");
    // A character outside the BMP takes a surrogate pair: 4 + 2 * 2 bytes.
    EXPECT_EQ(strDS("🎧").size(), 8u);
}

TEST(StringDS, ReadsShortBytesAsLatin1AndDamageAsEmpty) {
    EXPECT_EQ(lerStrDS(hex("07 E9 41"), 0), "éA");
    EXPECT_EQ(lerStrDS(hex("07 4F"), 0), "") << "runs past the end";
    EXPECT_EQ(lerStrDS(hex("90 10 00 00 4D 00"), 0), "") << "declared length beyond the data";
    EXPECT_EQ(lerStrDS(hex("90 02 00 00"), 0), "") << "length shorter than its own header";
    EXPECT_EQ(lerStrDS(hex("22 41 42"), 0), "") << "unknown kind";
    EXPECT_EQ(lerStrDS(hex("01"), 0), "");
    EXPECT_EQ(lerStrDS(hex("03"), 5), "") << "offset past the end";
}

TEST(Utf16, InvalidInputBecomesReplacementCharacters) {
    EXPECT_EQ(paraUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(paraUtf16("a\xFF"
                        "b"),
              u"a\uFFFDb");
    EXPECT_EQ(paraUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "an encoded surrogate is not text";
    EXPECT_EQ(deUtf16(u"\xD800x"), "\xEF\xBF\xBDx");
    // Cutting never leaves half a surrogate pair behind.
    EXPECT_EQ(cortarUtf16("ab🎧", 3), "ab");
    EXPECT_EQ(cortarUtf16("ab🎧", 4), "ab🎧");
}
