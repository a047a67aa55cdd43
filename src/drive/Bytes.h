#pragma once
// Byte-order helpers shared by the drive formats: export.pdb is little-endian,
// the ANLZ files big-endian. Writers append to or patch a byte vector; readers
// take a raw pointer the caller has already bounds-checked.
//
// Thread rules: any thread (pure functions).

#include <cstdint>
#include <vector>

namespace zunda::drive {

using Bytes = std::vector<std::uint8_t>;

// Little-endian.
inline void anexarU8(Bytes& b, std::uint8_t v) {
    b.push_back(v);
}
inline void anexarU16LE(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void anexarU32LE(Bytes& b, std::uint32_t v) {
    anexarU16LE(b, static_cast<std::uint16_t>(v));
    anexarU16LE(b, static_cast<std::uint16_t>(v >> 16));
}
inline void escreverU16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void escreverU32LE(std::uint8_t* p, std::uint32_t v) {
    escreverU16LE(p, static_cast<std::uint16_t>(v));
    escreverU16LE(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t lerU16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t lerU32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(lerU16LE(p)) | (static_cast<std::uint32_t>(lerU16LE(p + 2)) << 16);
}

// Big-endian.
inline void anexarU16BE(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void anexarU32BE(Bytes& b, std::uint32_t v) {
    anexarU16BE(b, static_cast<std::uint16_t>(v >> 16));
    anexarU16BE(b, static_cast<std::uint16_t>(v));
}
inline void escreverU32BE(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
inline std::uint16_t lerU16BE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t lerU32BE(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(lerU16BE(p)) << 16) | lerU16BE(p + 2);
}

// Appends zero bytes until the size is a multiple of `m`.
inline void alinhar(Bytes& b, std::size_t m) {
    while (b.size() % m != 0)
        b.push_back(0);
}

}  // namespace zunda::drive
