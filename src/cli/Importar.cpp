#include "cli/Importar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "cli/Argumentos.h"
#include "cli/Plataforma.h"
#include "library/Biblioteca.h"
#include "library/Importacao.h"
#include "platform/Dispatcher.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli importar [--banco ARQ] [--trabalhadores N] [--reanalisar] ARQUIVOS…";

std::string bpm(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Music files of a folder and its subfolders, in name order.
// Runs the UI side on this thread until the analysis queue is empty.
void esperar(library::Biblioteca& b, platform::ManualDispatcher& ui) {
    while (b.pendentes() > 0) {
        if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ui.runPending();
}

}  // namespace

FimDasAnalises analisarComProgresso(library::Biblioteca& b, platform::ManualDispatcher& ui, std::ostream& erros) {
    const int total = b.pendentes();
    int feitas = 0;
    FimDasAnalises fim;
    const auto ouvinte = b.on("analisada", [&] {
        const library::Faixa& f = *b.ultimaAnalisada;
        erros << "[" << ++feitas << "/" << total << "] " << f.arquivo << ": ";
        if (f.pronta()) {
            ++fim.prontas;
            erros << (f.bpm > 0 ? bpm(f.bpm) + " BPM" : "sem andamento");
            if (const library::Tom* tom = f.tomConhecido()) erros << " · " << tom->camelot;
            if (f.energia > 0) erros << " · energia " << f.energia;
            erros << "\n";
        } else {
            ++fim.comErro;
            erros << f.estado << "\n";
        }
        erros.flush();
    });
    if (total > 0) erros << "analisando " << total << (total == 1 ? " música…\n" : " músicas…\n");
    esperar(b, ui);
    b.off(ouvinte);
    return fim;
}

int importar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco", "trabalhadores"}, {"reanalisar"});
    if (!a.erro.empty()) {
        erros << "importar: " << a.erro << "\n" << kUso << "\n";
        return 2;
    }
    if (a.posicionais.empty()) {
        erros << "importar: diga quais arquivos importar\n" << kUso << "\n";
        return 2;
    }
    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(a.opcao("banco"));
    // Tracks analysed at once; one per core (at most four) when not given.
    if (const auto n = a.opcao("trabalhadores")) {
        char* fim = nullptr;
        const long v = std::strtol(n->c_str(), &fim, 10);
        if (fim == n->c_str() || *fim != '\0' || v < 1 || v > 64) {
            erros << "importar: --trabalhadores quer um número de 1 a 64\n" << kUso << "\n";
            return 2;
        }
        opcoes.trabalhadores = static_cast<int>(v);
    }
    library::Biblioteca b(ui, opcoes);
    b.restaurar();
    // An import kept only in memory would be lost when this command ends.
    if (!b.falhaDoBanco().empty()) {
        erros << "importar: " << b.falhaDoBanco() << ". Nada foi importado.\n";
        return 1;
    }

    int falhas = 0;
    std::vector<std::filesystem::path> arquivos;
    for (const std::string& nome : a.posicionais) {
        const std::filesystem::path p(nome);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            const auto achados = library::musicasEm(p);
            if (achados.empty()) erros << "nenhuma música em " << nome << "\n";
            arquivos.insert(arquivos.end(), achados.begin(), achados.end());
        } else if (!std::filesystem::exists(p, ec)) {
            erros << "não encontrei " << nome << "\n";
            ++falhas;
        } else if (!library::extensaoAceita(p.filename().string())) {
            erros << "não é um arquivo de música que eu leia: " << nome << "\n";
        } else {
            arquivos.push_back(p);
        }
    }
    // Files already in the collection are analysed again only when asked.
    std::vector<std::shared_ptr<library::Faixa>> refazer;
    for (const auto& p : arquivos) {
        const auto id = library::identificar(p);
        const auto ja = id ? b.porChave(id->chave) : nullptr;
        if (!ja) continue;
        if (a.tem("reanalisar")) {
            refazer.push_back(ja);
        } else {
            erros << "já está na coleção: " << p.string()
                  << (ja->comErro() ? " (" + ja->estado + "; --reanalisar tenta de novo)" : "") << "\n";
        }
    }

    const auto novas = b.adicionar(arquivos);
    for (const auto& f : b.atualizadas)
        erros << "mudou desde a importação, vai ser analisada de novo: " << f->caminho << "\n";
    // The grids as they were, to tell how many the new analysis moved.
    struct GradeAntiga {
        std::shared_ptr<library::Faixa> faixa;
        double bpm, primeiroMs, compassoMs;
    };
    std::vector<GradeAntiga> antigas;
    for (const auto& f : refazer) {
        antigas.push_back({f, f->bpm, f->primeiroMs, f->compasso()});
        b.analisar(f);
    }
    const FimDasAnalises fim = analisarComProgresso(b, ui, erros);
    const int prontas = fim.prontas, comErro = fim.comErro;

    // New are the rows this import created: another import of the same files
    // running at once may have stored some of them first.
    b.esperarOBanco();
    const auto criadas = static_cast<std::size_t>(
        std::count_if(novas.begin(), novas.end(), [&](const auto& f) { return b.criouNoBanco(f->chave); }));
    saida << criadas << (criadas == 1 ? " música nova" : " músicas novas") << ", " << prontas << " analisadas, "
          << comErro << " com erro";
    if (criadas < novas.size())
        saida << ", " << novas.size() - criadas << " já gravadas por outra importação ao mesmo tempo";
    if (!b.atualizadas.empty()) saida << ", " << b.atualizadas.size() << " atualizadas";
    saida << "; a coleção tem " << b.faixas().size() << ".\n";
    if (!antigas.empty()) {
        int mudaram = 0;
        for (const GradeAntiga& g : antigas)
            if (library::gradeMudou(g.bpm, g.primeiroMs, g.compassoMs, *g.faixa)) ++mudaram;
        saida << antigas.size() << (antigas.size() == 1 ? " reanalisada: " : " reanalisadas: ") << mudaram
              << (mudaram == 1 ? " grade mudou" : " grades mudaram")
              << " (os cues de cada uma ficaram onde estavam).\n";
    }
    b.esperarOBanco();
    if (!b.erroDoBanco().empty()) {
        erros << "importar: não gravei no banco da coleção: " << b.erroDoBanco() << "\n";
        return 1;
    }
    return falhas + comErro > 0 ? 1 : 0;
}

}  // namespace zunda::cli
