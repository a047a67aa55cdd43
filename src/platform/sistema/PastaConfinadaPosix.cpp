#include "platform/sistema/PastaConfinadaPosix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/sistema/DescritoresPosix.h"

namespace zunda::platform {

using posix::Descritor;
using posix::falhar;

namespace {

bool ehLink(int pasta, const char* nome) {
    struct stat st;
    return ::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::filesystem::path> nomesDe(const std::filesystem::path& p) {
    std::vector<std::filesystem::path> nomes;
    for (const std::filesystem::path& n : p) {
        if (!n.empty()) nomes.push_back(n);
    }
    return nomes;
}

}  // namespace

PastaConfinadaPosix::PastaConfinadaPosix(const std::filesystem::path& raiz) : raiz_(raiz) {}

std::optional<std::filesystem::path> PastaConfinadaPosix::dentro(const std::filesystem::path& caminho) const {
    const std::vector<std::filesystem::path> raiz = nomesDe(raiz_), nomes = nomesDe(caminho);
    if (nomes.size() < raiz.size() || !std::equal(raiz.begin(), raiz.end(), nomes.begin())) return std::nullopt;
    std::filesystem::path relativo;
    for (std::size_t i = raiz.size(); i < nomes.size(); ++i) {
        // Below the root nothing may climb out, however it is spelled.
        if (nomes[i] == "." || nomes[i] == ".." || nomes[i] == "/") throw ErroDeArquivo("caminho inválido");
        relativo /= nomes[i];
    }
    return relativo;
}

void PastaConfinadaPosix::recusarLink(const std::filesystem::path& relativo) const {
    throw ErroDeArquivo((raiz_ / relativo).string() + " é um link simbólico, e não sigo links dentro de " +
                        raiz_.string());
}

int PastaConfinadaPosix::descer(const std::filesystem::path& relativo, bool criar, Descritor& d) const {
    const int r = ::open(raiz_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r < 0) return errno;
    d = Descritor(r);
    std::filesystem::path feito;
    for (const std::filesystem::path& nome : relativo) {
        feito /= nome;
        if (criar && ::mkdirat(d.fd(), nome.c_str(), 0755) != 0 && errno != EEXIST) return errno;
        const int fd = ::openat(d.fd(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int erro = errno;
            if (ehLink(d.fd(), nome.c_str())) recusarLink(feito);
            return erro;
        }
        d = Descritor(fd);
    }
    return 0;
}

Descritor PastaConfinadaPosix::pasta(const std::filesystem::path& relativo, bool criar) const {
    Descritor d;
    if (const int erro = descer(relativo, criar, d)) falhar(erro);
    return d;
}

void PastaConfinadaPosix::criarPastas(const std::filesystem::path& p) {
    const auto relativo = dentro(p);
    if (!relativo) return fora_.criarPastas(p);
    pasta(*relativo, true);
}

bool PastaConfinadaPosix::existe(const std::filesystem::path& caminho) {
    const auto relativo = dentro(caminho);
    if (!relativo) return fora_.existe(caminho);
    if (relativo->empty()) return fora_.existe(raiz_);
    Descritor d;
    if (const int erro = descer(relativo->parent_path(), false, d)) {
        if (erro == ENOENT || erro == ENOTDIR) return false;
        falhar(erro);
    }
    struct stat st;
    return ::fstatat(d.fd(), relativo->filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::uint64_t PastaConfinadaPosix::tamanho(const std::filesystem::path& arquivo) {
    const auto relativo = dentro(arquivo);
    if (!relativo) return fora_.tamanho(arquivo);
    if (relativo->empty()) falhar(EISDIR);
    const Descritor d = pasta(relativo->parent_path(), false);
    struct stat st;
    if (::fstatat(d.fd(), relativo->filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) falhar(errno);
    if (S_ISLNK(st.st_mode)) recusarLink(*relativo);
    if (S_ISDIR(st.st_mode)) falhar(EISDIR);
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::int64_t> PastaConfinadaPosix::modificado(const std::filesystem::path& arquivo) {
    const auto relativo = dentro(arquivo);
    if (!relativo) return fora_.modificado(arquivo);
    const Descritor d = pasta(relativo->parent_path(), false);
    struct stat st;
    if (::fstatat(d.fd(), relativo->filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) falhar(errno);
    if (S_ISLNK(st.st_mode)) recusarLink(*relativo);
    return posix::nanossegundos(st);
}

std::unique_ptr<ArquivoDeSaida> PastaConfinadaPosix::criar(const std::filesystem::path& arquivo) {
    const auto relativo = dentro(arquivo);
    if (!relativo) return fora_.criar(arquivo);
    if (relativo->empty()) falhar(EISDIR);
    const Descritor d = pasta(relativo->parent_path(), false);
    const std::filesystem::path nome = relativo->filename();
    if (::unlinkat(d.fd(), nome.c_str(), 0) != 0 && errno != ENOENT) falhar(errno);
    const int fd = ::openat(d.fd(), nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) falhar(errno);
    return posix::saidaSobre(Descritor(fd));
}

std::unique_ptr<ArquivoDeEntrada> PastaConfinadaPosix::abrir(const std::filesystem::path& arquivo) {
    const auto relativo = dentro(arquivo);
    if (!relativo) return fora_.abrir(arquivo);
    if (relativo->empty()) falhar(EISDIR);
    const Descritor d = pasta(relativo->parent_path(), false);
    const int fd = ::openat(d.fd(), relativo->filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int erro = errno;
        if (ehLink(d.fd(), relativo->filename().c_str())) recusarLink(*relativo);
        falhar(erro);
    }
    return posix::entradaSobre(Descritor(fd));
}

void PastaConfinadaPosix::renomear(const std::filesystem::path& de, const std::filesystem::path& para) {
    const auto origem = dentro(de), destino = dentro(para);
    if (!origem && !destino) return fora_.renomear(de, para);
    if (!origem || !destino || origem->empty() || destino->empty()) falhar(EXDEV);
    const Descritor a = pasta(origem->parent_path(), false), b = pasta(destino->parent_path(), false);
    if (::renameat(a.fd(), origem->filename().c_str(), b.fd(), destino->filename().c_str()) != 0) falhar(errno);
}

void PastaConfinadaPosix::sincronizarPasta(const std::filesystem::path& p) {
    const auto relativo = dentro(p);
    if (!relativo) return fora_.sincronizarPasta(p);
    posix::sincronizar(pasta(*relativo, false));
}

void PastaConfinadaPosix::remover(const std::filesystem::path& arquivo) noexcept {
    try {
        const auto relativo = dentro(arquivo);
        if (!relativo) return fora_.remover(arquivo);
        if (relativo->empty()) return;
        // Removing a link removes the link only; what it names is not touched.
        ::unlinkat(pasta(relativo->parent_path(), false).fd(), relativo->filename().c_str(), 0);
    } catch (const ErroDeArquivo&) {
    }
}

void PastaConfinadaPosix::removerPasta(const std::filesystem::path& p) noexcept {
    try {
        const auto relativo = dentro(p);
        if (!relativo) return fora_.removerPasta(p);
        if (relativo->empty()) return;
        ::unlinkat(pasta(relativo->parent_path(), false).fd(), relativo->filename().c_str(), AT_REMOVEDIR);
    } catch (const ErroDeArquivo&) {
    }
}

std::vector<ItemDaPasta> PastaConfinadaPosix::listar(const std::filesystem::path& p) {
    const auto relativo = dentro(p);
    if (!relativo) return fora_.listar(p);
    Descritor d;
    if (const int erro = descer(*relativo, false, d)) {
        if (erro == ENOENT || erro == ENOTDIR) return {};
        falhar(erro);
    }
    return posix::listarPasta(d);
}

Volume PastaConfinadaPosix::volume(const std::filesystem::path& p) {
    const auto relativo = dentro(p);
    if (!relativo) return fora_.volume(p);
    return posix::volumeDe(pasta(*relativo, false));
}

std::unique_ptr<SistemaDeArquivos> PastaConfinadaPosix::confinadoEm(const std::filesystem::path& raiz) {
    return std::make_unique<PastaConfinadaPosix>(raiz);
}

std::unique_ptr<Trava> PastaConfinadaPosix::travar(const std::filesystem::path& p) {
    const auto relativo = dentro(p);
    if (!relativo) return fora_.travar(p);
    return posix::travarArquivo(pasta(*relativo, false));
}

}  // namespace zunda::platform
