#pragma once
// What every fuzz target here shares: the libFuzzer entry point's signature and
// a small reader that splits one input into the pieces a target needs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);

namespace zunda::fuzz {

// Takes bytes off the front of the input; past the end it gives zeros and empty spans.
class Leitor {
public:
    Leitor(const std::uint8_t* dados, std::size_t tamanho) : resto_(dados, tamanho) {}

    bool vazio() const { return resto_.empty(); }
    std::uint8_t byte() {
        if (resto_.empty()) return 0;
        const std::uint8_t b = resto_.front();
        resto_ = resto_.subspan(1);
        return b;
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, resto_.size());
        const auto r = resto_.first(n);
        resto_ = resto_.subspan(n);
        return r;
    }
    std::span<const std::uint8_t> tudo() { return bytes(resto_.size()); }
    std::string texto() {
        const auto r = tudo();
        return {reinterpret_cast<const char*>(r.data()), r.size()};
    }

private:
    std::span<const std::uint8_t> resto_;
};

}  // namespace zunda::fuzz
