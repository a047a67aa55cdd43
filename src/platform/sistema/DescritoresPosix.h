#pragma once
// What the POSIX file system and its confined view share: a file descriptor
// that closes itself, the files built on one, and the calls both make on an
// open descriptor. Internal to platform/sistema.
//
// Thread rules: any thread (each object used by one at a time).

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SistemaDeArquivos.h"

namespace zunda::platform::posix {

[[noreturn]] void falhar(int numero);

class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    ~Descritor();
    Descritor(Descritor&& d) noexcept : fd_(d.soltar()) {}
    Descritor& operator=(Descritor&& d) noexcept;
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }
    int soltar() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The files over an open descriptor, which they own from then on.
std::unique_ptr<ArquivoDeSaida> saidaSobre(Descritor d);
// Refuses (and closes) anything but a regular file: a device, a FIFO or a
// socket has no size to trust and may never end. `d` may have been opened
// with O_NONBLOCK so a FIFO does not hold the open; reads block again.
std::unique_ptr<ArquivoDeEntrada> entradaSobre(Descritor d);
// The folder's entries; `pasta` is kept open by the caller. A link counts as
// a file (it is never followed).
std::vector<ItemDaPasta> listarPasta(const Descritor& pasta);
Volume volumeDe(const Descritor& pasta);
// The time a stat gives, in nanoseconds since 1970.
std::int64_t nanossegundos(const struct stat& st);
// Makes the folder's entries durable, where its file system can.
void sincronizar(const Descritor& pasta);
// The exclusive lock of the open file or folder, or nothing when it is held elsewhere.
std::unique_ptr<Trava> travarArquivo(Descritor d);

}  // namespace zunda::platform::posix
