#include "platform/sistema/SistemaDeArquivosPosix.h"

#include <dirent.h>
#include <fcntl.h>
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

namespace zunda::platform {

namespace {

[[noreturn]] void falhar(int numero) {
    throw ErroDeArquivo(descricaoDoErro(numero));
}

#ifdef __APPLE__
std::string tipoDoSistema(const std::filesystem::path& pasta) {
    struct statfs s;
    if (::statfs(pasta.c_str(), &s) != 0) falhar(errno);
    const std::string nome = s.f_fstypename;
    // macOS names FAT "msdos" and HFS+ "hfs"; the rest as Linux does.
    if (nome == "msdos") return "vfat";
    if (nome == "hfs") return "hfsplus";
    return nome;
}
#else
std::string tipoDoSistema(const std::filesystem::path& pasta) {
    struct statfs s;
    if (::statfs(pasta.c_str(), &s) != 0) falhar(errno);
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
    explicit SaidaPosix(int fd) : fd_(fd) {}
    ~SaidaPosix() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void escrever(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                falhar(errno);
            }
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }
    void sincronizar() override {
        if (::fsync(fd_) != 0) falhar(errno);
    }
    void fechar() override {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) falhar(errno);
    }

private:
    int fd_;
};

class EntradaPosix final : public ArquivoDeEntrada {
public:
    explicit EntradaPosix(int fd) : fd_(fd) {}
    ~EntradaPosix() override { ::close(fd_); }
    std::size_t ler(std::span<std::uint8_t> destino) override {
        for (;;) {
            const ssize_t n = ::read(fd_, destino.data(), destino.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) falhar(errno);
        }
    }
    std::size_t lerEm(std::uint64_t posicao, std::span<std::uint8_t> destino) override {
        for (;;) {
            const ssize_t n = ::pread(fd_, destino.data(), destino.size(), static_cast<off_t>(posicao));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) falhar(errno);
        }
    }

private:
    int fd_;
};

}  // namespace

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

std::unique_ptr<ArquivoDeSaida> SistemaDeArquivosPosix::criar(const std::filesystem::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) falhar(errno);
    return std::make_unique<SaidaPosix>(fd);
}

std::unique_ptr<ArquivoDeEntrada> SistemaDeArquivosPosix::abrir(const std::filesystem::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) falhar(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        falhar(EISDIR);
    }
    return std::make_unique<EntradaPosix>(fd);
}

void SistemaDeArquivosPosix::renomear(const std::filesystem::path& de, const std::filesystem::path& para) {
    if (::rename(de.c_str(), para.c_str()) != 0) falhar(errno);
}

void SistemaDeArquivosPosix::sincronizarPasta(const std::filesystem::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) falhar(errno);
    const int r = ::fsync(fd);
    const int erro = errno;
    ::close(fd);
    // Some file systems cannot flush a folder on its own; their entries reach the
    // device with the files' own flushes.
    if (r != 0 && erro != EINVAL && erro != ENOTSUP) falhar(erro);
}

void SistemaDeArquivosPosix::remover(const std::filesystem::path& arquivo) noexcept {
    ::unlink(arquivo.c_str());
}

void SistemaDeArquivosPosix::removerPasta(const std::filesystem::path& pasta) noexcept {
    ::rmdir(pasta.c_str());
}

std::vector<ItemDaPasta> SistemaDeArquivosPosix::listar(const std::filesystem::path& pasta) {
    DIR* d = ::opendir(pasta.c_str());
    if (!d) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        falhar(errno);
    }
    std::vector<ItemDaPasta> itens;
    while (const dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        bool ehPasta = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            ehPasta = ::lstat((pasta / nome).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        itens.push_back({nome, ehPasta});
    }
    ::closedir(d);
    return itens;
}

Volume SistemaDeArquivosPosix::volume(const std::filesystem::path& pasta) {
    struct statvfs v;
    if (::statvfs(pasta.c_str(), &v) != 0) falhar(errno);
    Volume r;
    r.bloco = v.f_frsize > 0 ? v.f_frsize : v.f_bsize;
    r.livre = static_cast<std::uint64_t>(v.f_bavail) * r.bloco;
    r.tipo = tipoDoSistema(pasta);
    return r;
}

}  // namespace zunda::platform
