#include "platform/libarchive/DesempacotadorLibarchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>

#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::platform {

namespace {

using Leitor = std::unique_ptr<archive, decltype(&archive_read_free)>;

Leitor abrir(std::string_view pacote) {
    Leitor a(archive_read_new(), &archive_read_free);
    if (!a) return a;
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), pacote.data(), pacote.size()) != ARCHIVE_OK) a.reset();
    return a;
}

// The next header; false at the end or on damage (`fim` tells which).
bool proxima(archive* a, archive_entry*& e, bool& fim) {
    const int r = archive_read_next_header(a, &e);
    fim = r == ARCHIVE_EOF;
    return r == ARCHIVE_OK || r == ARCHIVE_WARN;
}

std::string normalizado(archive_entry* e) {
    const char* bruto = archive_entry_pathname(e);
    std::string_view s = bruto ? bruto : "";
    while (s.starts_with("./"))
        s.remove_prefix(2);
    while (s.ends_with('/'))
        s.remove_suffix(1);
    return std::string(s);
}

EntradaDoPacote::Tipo tipoDe(archive_entry* e) {
    if (archive_entry_hardlink(e) || archive_entry_symlink(e)) return EntradaDoPacote::Tipo::outro;
    switch (archive_entry_filetype(e)) {
        case AE_IFREG:
            return EntradaDoPacote::Tipo::arquivo;
        case AE_IFDIR:
            return EntradaDoPacote::Tipo::pasta;
        default:
            return EntradaDoPacote::Tipo::outro;
    }
}

// Relative, every part a real name: nothing can land outside the destination.
bool caminhoSeguro(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    std::size_t i = 0;
    while (i <= rel.size()) {
        std::size_t fim = rel.find('/', i);
        if (fim == std::string_view::npos) fim = rel.size();
        const std::string_view parte = rel.substr(i, fim - i);
        if (parte.empty() || parte == "." || parte == "..") return false;
        i = fim + 1;
    }
    return true;
}

[[noreturn]] void falhar(const std::string& texto) {
    throw ErroDeArquivo(texto);
}

std::string erroDoPacote(archive* a) {
    const char* e = archive_error_string(a);
    return std::string("pacote danificado: ") + (e ? e : "fim inesperado");
}

void escrever(archive* a, const std::filesystem::path& alvo, bool executavel) {
    const int fd = ::open(alvo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executavel ? 0755 : 0644);
    if (fd < 0) falhar(alvo.string() + ": " + descricaoDoErro(errno));
    auto fechar = [&] { ::close(fd); };
    char buf[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            fechar();
            falhar(erroDoPacote(a));
        }
        for (la_ssize_t feito = 0; feito < n;) {
            const ssize_t w = ::write(fd, buf + feito, static_cast<std::size_t>(n - feito));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                const int erro = errno;
                fechar();
                falhar(alvo.string() + ": " + descricaoDoErro(erro));
            }
            feito += w;
        }
    }
    if (::fsync(fd) != 0) {
        const int erro = errno;
        fechar();
        falhar(alvo.string() + ": " + descricaoDoErro(erro));
    }
    if (::close(fd) != 0) falhar(alvo.string() + ": " + descricaoDoErro(errno));
}

}  // namespace

std::optional<std::vector<EntradaDoPacote>> DesempacotadorLibarchive::entradas(std::string_view pacote) {
    Leitor a = abrir(pacote);
    if (!a) return std::nullopt;
    std::vector<EntradaDoPacote> r;
    archive_entry* e = nullptr;
    bool fim = false;
    while (proxima(a.get(), e, fim)) {
        const la_int64_t tamanho = archive_entry_size(e);
        r.push_back({normalizado(e), tipoDe(e), tamanho > 0 ? static_cast<std::uint64_t>(tamanho) : 0});
        // Skipping reads through the data, so a cut-off archive fails here or at the next header.
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) return std::nullopt;
    }
    if (!fim) return std::nullopt;
    return r;
}

std::optional<std::string> DesempacotadorLibarchive::lerArquivo(std::string_view pacote, std::string_view caminho,
                                                                std::size_t limite) {
    Leitor a = abrir(pacote);
    if (!a) return std::nullopt;
    archive_entry* e = nullptr;
    bool fim = false;
    while (proxima(a.get(), e, fim)) {
        if (normalizado(e) != caminho) continue;
        if (tipoDe(e) != EntradaDoPacote::Tipo::arquivo) return std::nullopt;
        std::string r;
        char buf[16 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n == 0) return r;
            if (n < 0 || r.size() + static_cast<std::size_t>(n) > limite) return std::nullopt;
            r.append(buf, static_cast<std::size_t>(n));
        }
    }
    return std::nullopt;
}

void DesempacotadorLibarchive::extrair(std::string_view pacote, std::string_view prefixo,
                                       const std::filesystem::path& destino) {
    Leitor a = abrir(pacote);
    if (!a) falhar("pacote ilegível");
    std::string pre(prefixo);
    while (pre.ends_with('/'))
        pre.pop_back();
    pre += '/';
    if (::mkdir(destino.c_str(), 0755) != 0) falhar(destino.string() + ": " + descricaoDoErro(errno));
    std::set<std::filesystem::path> pastas{destino};
    archive_entry* e = nullptr;
    bool fim = false;
    while (proxima(a.get(), e, fim)) {
        const std::string nome = normalizado(e);
        if (!nome.starts_with(pre)) continue;
        const std::string_view rel = std::string_view(nome).substr(pre.size());
        if (!caminhoSeguro(rel)) falhar("caminho fora da pasta no pacote: " + nome);
        const std::filesystem::path alvo = destino / rel;
        std::error_code ec;
        switch (tipoDe(e)) {
            case EntradaDoPacote::Tipo::pasta:
                std::filesystem::create_directories(alvo, ec);
                if (ec) falhar(alvo.string() + ": " + ec.message());
                pastas.insert(alvo);
                break;
            case EntradaDoPacote::Tipo::arquivo:
                std::filesystem::create_directories(alvo.parent_path(), ec);
                if (ec) falhar(alvo.parent_path().string() + ": " + ec.message());
                escrever(a.get(), alvo, (archive_entry_perm(e) & 0111) != 0);
                pastas.insert(alvo.parent_path());
                break;
            case EntradaDoPacote::Tipo::outro:
                falhar("o pacote traz algo que não é arquivo nem pasta: " + nome);
        }
    }
    if (!fim) falhar(erroDoPacote(a.get()));
    SistemaDeArquivosPosix posix;
    for (const auto& p : pastas)
        posix.sincronizarPasta(p);
}

}  // namespace zunda::platform
