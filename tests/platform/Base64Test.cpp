#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace zp = zunda::platform;

namespace {
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

TEST(Base64, TheRfcVectorsBothWays) {
    const std::pair<const char*, const char*> casos[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (auto [texto, codificado] : casos) {
        EXPECT_EQ(zp::base64(bytes(texto)), codificado);
        const auto volta = zp::deBase64(codificado);
        ASSERT_TRUE(volta) << codificado;
        EXPECT_EQ(std::string(volta->begin(), volta->end()), texto);
    }
    const std::uint8_t altos[] = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(zp::base64(altos), "+/+/");
    EXPECT_EQ(zp::base64url(altos), "-_-_");
    EXPECT_EQ(zp::base64url(bytes("f")), "Zg");  // no padding
}

TEST(Base64, RefusesWhatIsNotStrictBase64) {
    for (const char* ruim : {"Zg=", "Z===", "Zg=a", "Zg==Zg==", "====", "Zm9v\n", "Zm 9", "Zm9-", "Zm9_", "é123"}) {
        EXPECT_FALSE(zp::deBase64(ruim)) << ruim;
    }
}
