#include "cli/ImportarHistorico.h"

#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Plataforma.h"
#include "drive/GravadorDePendrive.h"
#include "drive/HistoricoDoPendrive.h"
#include "drive/Pendrive.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli importar-historico PENDRIVE [--banco ARQ]";

}  // namespace

int importarHistorico(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "importar-historico: " << (a.erro.empty() ? "diga a pasta do pendrive" : a.erro) << "\n"
              << kUso << "\n";
        return 2;
    }
    const std::filesystem::path banco =
        std::filesystem::path(a.posicionais.front()) / std::string(drive::kCaminhoDoBanco).substr(1);
    drive::ResumoPdb lido;
    try {
        platform::SistemaDeArquivosPosix fs;
        lido = drive::lerPdb(drive::lerConferido(fs, banco, &drive::conferirCabecalhoDePdb));
    } catch (const std::exception& e) {
        erros << "importar-historico: " << banco.string() << ": " << e.what() << "\n";
        return 1;
    }
    const std::vector<drive::HistoricoDoPendrive> historicos = drive::historicosDoPendrive(lido);
    if (historicos.empty()) {
        saida << "O pendrive não tem histórico dos aparelhos.\n";
        return 0;
    }

    platform::ManualDispatcher ui;
    const std::unique_ptr<library::Biblioteca> colecao =
        abrirColecao(ui, a.opcao("banco"), "importar-historico", "Nada foi importado.", erros);
    if (!colecao) return 1;
    library::Biblioteca& b = *colecao;
    for (const drive::HistoricoTrazido& t : drive::trazerHistoricos(historicos, b)) {
        if (t.jaHavia) {
            saida << t.nome << ": já está na coleção.\n";
            continue;
        }
        if (!t.erro.empty()) {
            erros << "importar-historico: " << t.nome << ": " << t.erro << "\n";
            return 1;
        }
        saida << t.nome << ": " << t.faixas << " música(s)";
        if (t.semPar > 0) saida << "; " << t.semPar << " tocada(s) que não estão na coleção ficaram de fora";
        saida << ".\n";
    }
    b.esperarOBanco();
    if (!b.erroDoBanco().empty()) {
        erros << "importar-historico: não consegui guardar as playlists: " << b.erroDoBanco() << "\n";
        return 1;
    }
    ui.runPending();
    return 0;
}

}  // namespace zunda::cli
