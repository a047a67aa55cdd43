#include "platform/sistema/CofreEmArquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zunda::platform {

namespace fs = std::filesystem;

namespace {

// Names become file names: nothing that could leave the folder.
bool nomeValido(const std::string& nome) {
    if (nome.empty() || nome.size() > 100 || nome.front() == '.') return false;
    for (char c : nome) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string erroDoSistema(const std::string& oque) {
    return oque + ": " + std::strerror(errno);
}

// Writes all of `dados` to a new 0600 file and puts it in place of `destino`.
std::string gravarArquivoPrivado(const fs::path& destino, const std::string& dados) {
    const fs::path temp = destino.string() + ".novo";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return erroDoSistema("não consegui criar " + temp.string());
    std::size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string e = erroDoSistema("não consegui gravar " + temp.string());
            ::close(fd);
            ::unlink(temp.c_str());
            return e;
        }
        feito += static_cast<std::size_t>(n);
    }
    const bool sincronizado = ::fsync(fd) == 0;
    ::close(fd);
    if (!sincronizado || ::rename(temp.c_str(), destino.c_str()) != 0) {
        std::string e = erroDoSistema("não consegui gravar " + destino.string());
        ::unlink(temp.c_str());
        return e;
    }
    return {};
}

}  // namespace

CofreEmArquivo::CofreEmArquivo(const fs::path& pastaDeDados) : pasta_(pastaDeDados / "segredos") {}

void CofreEmArquivo::ler(const std::string& nome, AoLer aoLer) {
    if (!nomeValido(nome)) return aoLer(std::nullopt, "nome de segredo inválido");
    std::ifstream f(pasta_ / nome, std::ios::binary);
    if (!f) return aoLer(std::nullopt, {});
    std::string valor{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    aoLer(std::move(valor), {});
}

void CofreEmArquivo::gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) {
    std::string erro;
    if (!nomeValido(nome)) {
        erro = "nome de segredo inválido";
    } else {
        std::error_code ec;
        fs::create_directories(pasta_, ec);
        // The folder too: others may not even list what is in it.
        if (ec || ::chmod(pasta_.c_str(), 0700) != 0) {
            erro = "não consegui criar " + pasta_.string();
        } else {
            erro = gravarArquivoPrivado(pasta_ / nome, valor);
        }
    }
    if (aoGravar) aoGravar(erro);
}

void CofreEmArquivo::apagar(const std::string& nome, AoGravar aoGravar) {
    std::string erro;
    if (!nomeValido(nome)) {
        erro = "nome de segredo inválido";
    } else if (::unlink((pasta_ / nome).c_str()) != 0 && errno != ENOENT) {
        erro = erroDoSistema("não consegui apagar " + (pasta_ / nome).string());
    }
    if (aoGravar) aoGravar(erro);
}

}  // namespace zunda::platform
