#pragma once
// Field-by-field equality of two waveform sets (the record's own == is not usable:
// its nested previews have none).

#include "library/Faixa.h"

namespace zunda::testing {

inline bool mesmasOndas(const library::OndasCdj& a, const library::OndasCdj& b) {
    return a.prev400.h == b.prev400.h && a.prev400.w == b.prev400.w && a.prev100.h == b.prev100.h &&
           a.prev1200 == b.prev1200 && a.detalhe.h == b.detalhe.h && a.detalhe.w == b.detalhe.w && a.cor == b.cor;
}

}  // namespace zunda::testing
