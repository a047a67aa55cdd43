#include "GuardaDeTempoReal.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "engine/TempoReal.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUNDA_GUARDA 0
#else
#define ZUNDA_GUARDA 1
#endif

namespace {
std::atomic<std::uint64_t> gAlocacoes{0}, gLiberacoes{0}, gTravas{0};

inline void contar(std::atomic<std::uint64_t>& c) {
    if (zunda::engine::naThreadDeTempoReal()) c.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace zunda::engine::teste {
bool guardaAtiva() {
    return ZUNDA_GUARDA != 0;
}
ContagemDeTempoReal contagem() {
    return {gAlocacoes.load(), gLiberacoes.load(), gTravas.load()};
}
void zerarContagem() {
    gAlocacoes = 0;
    gLiberacoes = 0;
    gTravas = 0;
}
}  // namespace zunda::engine::teste

#if ZUNDA_GUARDA
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
    contar(gAlocacoes);
    return __libc_malloc(n);
}
void free(void* p) {
    if (p) contar(gLiberacoes);
    __libc_free(p);
}
void* calloc(std::size_t a, std::size_t b) {
    contar(gAlocacoes);
    return __libc_calloc(a, b);
}
void* realloc(void* p, std::size_t n) {
    contar(gAlocacoes);
    return __libc_realloc(p, n);
}
void* memalign(std::size_t a, std::size_t n) {
    contar(gAlocacoes);
    return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
    contar(gAlocacoes);
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, std::size_t a, std::size_t n) {
    contar(gAlocacoes);
    *out = __libc_memalign(a, n);
    return *out ? 0 : ENOMEM;
}

// The lock calls: count, then forward to the library's own.
#define ZUNDA_TRAVA(nome, assinatura, argumentos)                       \
    int nome assinatura {                                               \
        contar(gTravas);                                                \
        using Fn = int(*) assinatura;                                   \
        static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, #nome)); \
        return real argumentos;                                         \
    }
ZUNDA_TRAVA(pthread_mutex_lock, (pthread_mutex_t * m), (m))
ZUNDA_TRAVA(pthread_mutex_trylock, (pthread_mutex_t * m), (m))
ZUNDA_TRAVA(pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
ZUNDA_TRAVA(pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
ZUNDA_TRAVA(pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
ZUNDA_TRAVA(pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
ZUNDA_TRAVA(sem_wait, (sem_t * s), (s))
#undef ZUNDA_TRAVA
}
#endif
