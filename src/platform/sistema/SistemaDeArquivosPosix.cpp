#include "platform/sistema/SistemaDeArquivosPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>
#else
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/sistema/DescritoresPosix.h"
#include "platform/sistema/PastaConfinadaPosix.h"

namespace zunda::platform {

namespace posix {

void falhar(int numero) {
    throw ErroDeArquivo(descricaoDoErro(numero));
}

Descritor::~Descritor() {
    if (fd_ >= 0) ::close(fd_);
}

Descritor& Descritor::operator=(Descritor&& d) noexcept {
    if (this != &d) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = d.soltar();
    }
    return *this;
}

}  // namespace posix

namespace {

using posix::Descritor;
using posix::falhar;

#ifdef __APPLE__
std::string tipoDoSistema(int fd) {
    struct statfs s;
    if (::fstatfs(fd, &s) != 0) falhar(errno);
    const std::string nome = s.f_fstypename;
    // macOS names FAT "msdos" and HFS+ "hfs"; the rest as Linux does.
    if (nome == "msdos") return "vfat";
    if (nome == "hfs") return "hfsplus";
    return nome;
}
#else
std::string tipoDoSistema(int fd) {
    struct statfs s;
    if (::fstatfs(fd, &s) != 0) falhar(errno);
    // The magic numbers of linux/magic.h and the drivers that define their own.
    switch (static_cast<unsigned long>(s.f_type)) {
        case 0x4d44:
            return "vfat";
        case 0x2011BAB0:
            return "exfat";
        case 0x5346544e:
        case 0x7366746e:
            return "ntfs";
        case 0x482b:
            return "hfsplus";
        case 0x4244:
            return "hfs";
        case 0x65735546:
            return "fuseblk";
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs";
        case 0x9123683E:
            return "btrfs";
        case 0x58465342:
            return "xfs";
        default: {
            char hex[24];
            std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(s.f_type));
            return hex;
        }
    }
}
#endif

class SaidaPosix final : public ArquivoDeSaida {
public:
    explicit SaidaPosix(Descritor d) : d_(std::move(d)) {}
    void escrever(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::write(d_.fd(), bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                falhar(errno);
            }
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }
    void sincronizar() override {
        if (::fsync(d_.fd()) != 0) falhar(errno);
    }
    void fechar() override {
        const int fd = d_.soltar();
        if (::close(fd) != 0 && errno != EINTR) falhar(errno);
    }

private:
    Descritor d_;
};

class EntradaPosix final : public ArquivoDeEntrada {
public:
    explicit EntradaPosix(Descritor d) : d_(std::move(d)) {}
    std::size_t ler(std::span<std::uint8_t> destino) override {
        for (;;) {
            const ssize_t n = ::read(d_.fd(), destino.data(), destino.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) falhar(errno);
        }
    }
    std::size_t lerEm(std::uint64_t posicao, std::span<std::uint8_t> destino) override {
        for (;;) {
            const ssize_t n = ::pread(d_.fd(), destino.data(), destino.size(), static_cast<off_t>(posicao));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) falhar(errno);
        }
    }

private:
    Descritor d_;
};

class TravaPosix final : public Trava {
public:
    explicit TravaPosix(Descritor d) : d_(std::move(d)) {}
    ~TravaPosix() override { ::flock(d_.fd(), LOCK_UN); }

private:
    Descritor d_;
};

Descritor abrirPasta(const std::filesystem::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) falhar(errno);
    return Descritor(fd);
}

}  // namespace

namespace posix {

std::unique_ptr<ArquivoDeSaida> saidaSobre(Descritor d) {
    return std::make_unique<SaidaPosix>(std::move(d));
}

std::unique_ptr<ArquivoDeEntrada> entradaSobre(Descritor d) {
    struct stat st;
    if (::fstat(d.fd(), &st) != 0) falhar(errno);
    if (S_ISDIR(st.st_mode)) falhar(EISDIR);
    if (!S_ISREG(st.st_mode)) throw ErroDeArquivo("não é um arquivo comum (é um dispositivo, uma fila ou um soquete)");
    const int flags = ::fcntl(d.fd(), F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(d.fd(), F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<EntradaPosix>(std::move(d));
}

std::vector<ItemDaPasta> listarPasta(const Descritor& pasta) {
    const int copia = ::dup(pasta.fd());
    if (copia < 0) falhar(errno);
    DIR* d = ::fdopendir(copia);
    if (!d) {
        const int erro = errno;
        ::close(copia);
        falhar(erro);
    }
    ::rewinddir(d);
    std::vector<ItemDaPasta> itens;
    while (const dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        bool ehPasta = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            ehPasta = ::fstatat(pasta.fd(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        itens.push_back({nome, ehPasta});
    }
    ::closedir(d);
    return itens;
}

Volume volumeDe(const Descritor& pasta) {
    struct statvfs v;
    if (::fstatvfs(pasta.fd(), &v) != 0) falhar(errno);
    Volume r;
    r.bloco = v.f_frsize > 0 ? v.f_frsize : v.f_bsize;
    r.livre = static_cast<std::uint64_t>(v.f_bavail) * r.bloco;
    r.tipo = tipoDoSistema(pasta.fd());
    return r;
}

std::unique_ptr<Trava> travarArquivo(Descritor d) {
    while (::flock(d.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return nullptr;
        if (errno == EINTR) continue;
        // A file system without locks (some network ones) writes as it always
        // did: refusing every export there would be worse than one writer's word.
        if (errno == ENOLCK || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF) break;
        falhar(errno);
    }
    return std::make_unique<TravaPosix>(std::move(d));
}

}  // namespace posix

void SistemaDeArquivosPosix::criarPastas(const std::filesystem::path& pasta) {
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec) falhar(ec.value());
}

bool SistemaDeArquivosPosix::existe(const std::filesystem::path& caminho) {
    struct stat st;
    return ::lstat(caminho.c_str(), &st) == 0;
}

std::uint64_t SistemaDeArquivosPosix::tamanho(const std::filesystem::path& arquivo) {
    struct stat st;
    if (::stat(arquivo.c_str(), &st) != 0) falhar(errno);
    if (S_ISDIR(st.st_mode)) falhar(EISDIR);
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::int64_t> SistemaDeArquivosPosix::modificado(const std::filesystem::path& arquivo) {
    struct stat st;
    if (::stat(arquivo.c_str(), &st) != 0) falhar(errno);
    return posix::nanossegundos(st);
}

std::unique_ptr<ArquivoDeSaida> SistemaDeArquivosPosix::criar(const std::filesystem::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) falhar(errno);
    return posix::saidaSobre(Descritor(fd));
}

std::unique_ptr<ArquivoDeEntrada> SistemaDeArquivosPosix::abrir(const std::filesystem::path& arquivo) {
    // Non-blocking, so a FIFO named here cannot hold the open; it is refused then.
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) falhar(errno);
    return posix::entradaSobre(Descritor(fd));
}

void SistemaDeArquivosPosix::renomear(const std::filesystem::path& de, const std::filesystem::path& para) {
    if (::rename(de.c_str(), para.c_str()) != 0) falhar(errno);
}

void SistemaDeArquivosPosix::sincronizarPasta(const std::filesystem::path& pasta) {
    posix::sincronizar(abrirPasta(pasta));
}

void SistemaDeArquivosPosix::remover(const std::filesystem::path& arquivo) noexcept {
    ::unlink(arquivo.c_str());
}

void SistemaDeArquivosPosix::removerPasta(const std::filesystem::path& pasta) noexcept {
    ::rmdir(pasta.c_str());
}

std::vector<ItemDaPasta> SistemaDeArquivosPosix::listar(const std::filesystem::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        falhar(errno);
    }
    return posix::listarPasta(Descritor(fd));
}

Volume SistemaDeArquivosPosix::volume(const std::filesystem::path& pasta) {
    return posix::volumeDe(abrirPasta(pasta));
}

std::unique_ptr<SistemaDeArquivos> SistemaDeArquivosPosix::confinadoEm(const std::filesystem::path& raiz) {
    return std::make_unique<PastaConfinadaPosix>(raiz);
}

std::unique_ptr<Trava> SistemaDeArquivosPosix::travar(const std::filesystem::path& pasta) {
    return posix::travarArquivo(abrirPasta(pasta));
}

namespace posix {

std::int64_t nanossegundos(const struct stat& st) {
#ifdef __APPLE__
    const timespec& t = st.st_mtimespec;
#else
    const timespec& t = st.st_mtim;
#endif
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sincronizar(const Descritor& pasta) {
    // Some file systems cannot flush a folder on its own; their entries reach the
    // device with the files' own flushes.
    if (::fsync(pasta.fd()) != 0 && errno != EINVAL && errno != ENOTSUP) falhar(errno);
}

}  // namespace posix

}  // namespace zunda::platform
