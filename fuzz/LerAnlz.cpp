// lerAnlz on any bytes: the sections it can read or an ErroDeAnlz naming the
// damage; never a crash, a hang or a read outside the input. The check made
// before a file is read whole (conferirCabecalhoDeAnlz) sees the same bytes first.

#include <algorithm>
#include <cstdlib>

#include "Alvo.h"
#include "drive/Anlz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    try {
        zunda::drive::conferirCabecalhoDeAnlz(std::span(dados, std::min<std::size_t>(tamanho, 4096)), tamanho);
    } catch (const zunda::drive::ErroDeAnlz&) {
    }
    try {
        const auto secoes = zunda::drive::lerAnlz(std::span(dados, tamanho));
        // A section is at least its 12-byte header, so there cannot be more of them than that allows.
        if (secoes.size() > tamanho / 12 + 1) std::abort();
    } catch (const zunda::drive::ErroDeAnlz&) {
    }
    return 0;
}
