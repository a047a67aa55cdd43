#include "atualizacao/Instalacao.h"

#include <unistd.h>

#include <system_error>

namespace zunda::atualizacao {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaria = ".nova-";

// The version a link "versoes/<v>" names; empty when it is not one.
std::string versaoDoLink(const fs::path& link) {
    std::error_code ec;
    const fs::path alvo = fs::read_symlink(link, ec);
    if (ec || alvo.parent_path() != "versoes") return {};
    return alvo.filename().string();
}

// A new link `nome` -> `alvo` replacing whatever `nome` was, in one rename.
void apontar(const fs::path& raiz, const std::string& nome, const fs::path& alvo,
             platform::SistemaDeArquivos& arquivos) {
    const fs::path novo = raiz / ("." + nome + ".novo");
    std::error_code ec;
    fs::remove(novo, ec);
    fs::create_symlink(alvo, novo, ec);
    if (ec) throw platform::ErroDeArquivo(novo.string() + ": " + ec.message());
    try {
        arquivos.renomear(novo, raiz / nome);
    } catch (...) {
        fs::remove(novo, ec);
        throw;
    }
}

void removerSobras(const fs::path& versoes) {
    std::error_code ec;
    for (fs::directory_iterator it(versoes, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (it->path().filename().string().starts_with(kTemporaria)) {
            std::error_code ignorado;
            fs::remove_all(it->path(), ignorado);
        }
    }
}

}  // namespace

std::optional<Instalacao> Instalacao::doExecutavel(const fs::path& executavel) {
    const fs::path bin = executavel.parent_path();
    const fs::path versoes = bin.parent_path().parent_path();
    if (bin.filename() != "bin" || versoes.filename() != "versoes") return std::nullopt;
    const fs::path raiz = versoes.parent_path();
    std::error_code ec;
    if (!fs::is_symlink(raiz / "atual", ec)) return std::nullopt;
    if (::access(raiz.c_str(), W_OK) != 0 || ::access(versoes.c_str(), W_OK) != 0) return std::nullopt;
    return Instalacao(raiz);
}

std::string Instalacao::versaoAtual() const {
    return versaoDoLink(raiz_ / "atual");
}

std::string Instalacao::versaoAnterior() const {
    return versaoDoLink(raiz_ / "anterior");
}

void Instalacao::instalar(std::string_view pacote, std::string_view prefixo, const std::string& versao,
                          platform::Desempacotador& desempacotador, platform::SistemaDeArquivos& arquivos) {
    const std::string atual = versaoAtual();
    if (atual.empty()) throw platform::ErroDeArquivo("a instalação não diz qual versão está em uso");
    if (versao.empty() || versao == atual || versao.find('/') != std::string::npos || versao.starts_with('.'))
        throw platform::ErroDeArquivo("versão inválida para instalar: " + versao);
    const fs::path versoes = raiz_ / "versoes";
    removerSobras(versoes);
    const fs::path temporaria = versoes / (std::string(kTemporaria) + versao + "-" + std::to_string(::getpid()));
    const fs::path destino = pastaDaVersao(versao);
    std::error_code ec;
    try {
        desempacotador.extrair(pacote, prefixo, temporaria);
        const fs::path programa = temporaria / "bin" / "zunda-dj";
        if (!fs::is_regular_file(programa, ec) || ::access(programa.c_str(), X_OK) != 0)
            throw platform::ErroDeArquivo("o pacote não traz o programa (bin/zunda-dj)");
        // A folder of this version left by a switch that never happened.
        fs::remove_all(destino, ec);
        arquivos.renomear(temporaria, destino);
        arquivos.sincronizarPasta(versoes);
    } catch (...) {
        fs::remove_all(temporaria, ec);
        throw;
    }
    try {
        apontar(raiz_, "anterior", fs::path("versoes") / atual, arquivos);
        apontar(raiz_, "atual", fs::path("versoes") / versao, arquivos);
        arquivos.sincronizarPasta(raiz_);
    } catch (...) {
        // `atual` still names the old version: the new folder is only clutter.
        if (versaoAtual() != versao) fs::remove_all(destino, ec);
        throw;
    }
}

void Instalacao::confirmarInicio(std::string_view versaoEmExecucao) {
    if (versaoAtual() != versaoEmExecucao) return;
    const std::string anterior = versaoAnterior();
    std::error_code ec;
    if (!anterior.empty() && anterior != versaoEmExecucao) {
        fs::remove_all(pastaDaVersao(anterior), ec);
        if (ec) return;
    }
    fs::remove(raiz_ / "anterior", ec);
}

}  // namespace zunda::atualizacao
