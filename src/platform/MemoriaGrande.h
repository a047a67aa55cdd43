#pragma once
// Big buffers (a decoded track is about 100 MB) cost more in page faults on
// first touch than in the work that fills them. Asking the kernel to back a
// freshly reserved buffer with huge pages and to fault it in with one call
// removes most of that cost. Only an optimisation: any refusal is ignored.
//
// Thread rules: any thread but the audio thread (it may take milliseconds).

#include <cstddef>
#include <vector>

namespace zunda::platform {

// Prepares [p, p + bytes) for writing; pages only partly inside are left alone.
void prepararParaEscrita(void* p, std::size_t bytes) noexcept;

// Reserves `n` elements and prepares the whole reservation.
template <class T>
void reservarPreparado(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    prepararParaEscrita(v.data(), v.capacity() * sizeof(T));
}

}  // namespace zunda::platform
