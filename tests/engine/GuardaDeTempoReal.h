#pragma once
// Counts what the audio thread must never do. The engine test executable
// replaces malloc and friends (which operator new uses) and the pthread lock
// calls with versions that count each call made while the calling thread is
// inside a EscopoDeTempoReal, then forward to the C library.
//
// Sanitizer builds bring their own allocator and lock interceptors; there the
// guard is off (ativa() is false) and the tests that need it are skipped.

#include <cstdint>

namespace zunda::engine::teste {

struct ContagemDeTempoReal {
    std::uint64_t alocacoes = 0;   // malloc, calloc, realloc, aligned allocations
    std::uint64_t liberacoes = 0;  // free of a non-null pointer
    std::uint64_t travas = 0;      // mutex, rwlock, condition and semaphore waits
};

bool guardaAtiva();
ContagemDeTempoReal contagem();
void zerarContagem();

}  // namespace zunda::engine::teste
