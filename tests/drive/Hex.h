#pragma once
// Golden bytes in the tests are written as hexadecimal text, spaces allowed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::testing {

inline std::vector<std::uint8_t> hex(std::string_view texto) {
    std::vector<std::uint8_t> bytes;
    int alto = -1;
    for (char c : texto) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (alto < 0) {
            alto = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(alto << 4 | v));
            alto = -1;
        }
    }
    return bytes;
}

}  // namespace zunda::testing
