#pragma once
// Base64 (RFC 4648): the standard alphabet with padding (key and signature
// files), and the URL alphabet without it (the sign-in's PKCE codes).
//
// Thread rules: any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::platform {

std::string base64(std::span<const std::uint8_t> bytes);
std::string base64url(std::span<const std::uint8_t> bytes);
// The bytes of standard base64 with its padding; nothing when the text has a
// character outside the alphabet, a blank, or a length that is not a multiple of 4.
std::optional<std::vector<std::uint8_t>> deBase64(std::string_view texto);

}  // namespace zunda::platform
