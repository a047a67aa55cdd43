#include "platform/MemoriaGrande.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zunda::platform {

namespace {
// Below this, faults are too few to be worth a system call.
constexpr std::size_t kMinimo = 4u << 20;
}  // namespace

void prepararParaEscrita(void* p, std::size_t bytes) noexcept {
    if (!p || bytes < kMinimo) return;
    const auto pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto inicio = (reinterpret_cast<std::uintptr_t>(p) + pagina - 1) / pagina * pagina;
    const auto fim = (reinterpret_cast<std::uintptr_t>(p) + bytes) / pagina * pagina;
    if (fim <= inicio) return;
    // The aligned start as an offset into the buffer, so the pointer keeps its provenance.
    void* base = static_cast<char*>(p) + (inicio - reinterpret_cast<std::uintptr_t>(p));
    const std::size_t tamanho = fim - inicio;
#ifdef MADV_HUGEPAGE
    (void)madvise(base, tamanho, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    (void)madvise(base, tamanho, MADV_POPULATE_WRITE);
#endif
}

}  // namespace zunda::platform
