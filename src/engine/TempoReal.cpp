/*
 * Keeps a nesting count per thread, so leaving an inner scope does not unmark an outer one.
 */
#include "engine/TempoReal.h"

namespace zunda::engine {

namespace {
thread_local int profundidade = 0;
}

bool naThreadDeTempoReal() noexcept {
    return profundidade > 0;
}

EscopoDeTempoReal::EscopoDeTempoReal() noexcept {
    ++profundidade;
}
EscopoDeTempoReal::~EscopoDeTempoReal() {
    --profundidade;
}

}  // namespace zunda::engine
