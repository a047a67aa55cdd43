#include "cli/Remover.h"

#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Plataforma.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli remover [--banco ARQ] ARQUIVOS…";

// The collection's track for a path given as typed: the collection keeps
// absolute paths, so a relative one is made absolute the way import does.
std::shared_ptr<library::Faixa> achar(const library::Biblioteca& b, const std::string& dado) {
    std::error_code ec;
    const std::string absoluto = std::filesystem::absolute(dado, ec).lexically_normal().string();
    for (const auto& f : b.faixas()) {
        if (f->caminho == dado || (!ec && f->caminho == absoluto)) return f;
    }
    return nullptr;
}

}  // namespace

int remover(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {});
    if (!a.erro.empty() || a.posicionais.empty()) {
        erros << "remover: " << (a.erro.empty() ? "diga quais arquivos tirar da coleção" : a.erro) << "\n"
              << kUso << "\n";
        return 2;
    }
    platform::ManualDispatcher ui;
    const std::unique_ptr<library::Biblioteca> colecao =
        abrirColecao(ui, a.opcao("banco"), "remover", "Nada foi tirado.", erros);
    if (!colecao) return 1;
    library::Biblioteca& b = *colecao;
    int tiradas = 0, faltaram = 0;
    for (const std::string& dado : a.posicionais) {
        const std::shared_ptr<library::Faixa> f = achar(b, dado);
        if (!f) {
            erros << "remover: não está na coleção: " << dado << "\n";
            ++faltaram;
            continue;
        }
        b.remover(f);
        b.esperarOBanco();
        if (!b.erroDoBanco().empty()) {
            erros << "remover: não consegui tirar " << dado << " do banco: " << b.erroDoBanco() << "\n";
            return 1;
        }
        ++tiradas;
    }
    ui.runPending();
    saida << "Tirei " << tiradas << " música(s) da coleção; os arquivos continuam onde estavam.\n";
    return faltaram == 0 ? 0 : 1;
}

}  // namespace zunda::cli
