#include "cli/Exportar.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/Plataforma.h"
#include "cli/ResumoDoPendrive.h"
#include "drive/ExportacaoDoPendrive.h"
#include "drive/SelecaoDeExportacao.h"
#include "library/Biblioteca.h"
#include "library/Importacao.h"
#include "platform/Dispatcher.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso =
    "uso: zunda-cli exportar --destino PASTA [--banco ARQ] [--playlist NOME | --playlists \"PASTA/LISTA,OUTRA\"… | "
    "--todas-playlists] [--aparelhos antigos|nxs2|3000] [--mesmo-assim] [--substituir] [--esperar SEGUNDOS] "
    "[--json] [ARQUIVOS…]";

// How long another program writing the drive may keep it before we refuse.
constexpr double kEsperaPadrao = 3, kMaxEspera = 3600;

// This thread is the UI thread: run posted jobs until `feito` holds.
template <typename Condicao>
void rodarAte(platform::ManualDispatcher& ui, Condicao feito) {
    while (!feito()) {
        if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ui.runPending();
}

}  // namespace

int exportar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"destino", "banco", "playlist", "playlists", "aparelhos", "esperar"},
                                       {"json", "mesmo-assim", "substituir", "todas-playlists"});
    if (!a.erro.empty() || !a.opcao("destino")) {
        erros << "exportar: " << (a.erro.empty() ? "diga a pasta do pendrive com --destino" : a.erro) << "\n"
              << kUso << "\n";
        return 2;
    }
    const std::optional<drive::Aparelhos> aparelhos = drive::aparelhosDoNome(a.opcao("aparelhos").value_or("nxs2"));
    if (!aparelhos) {
        erros << "exportar: --aparelhos é antigos (CDJ-2000NXS e anteriores), nxs2 (CDJ-2000NXS2) ou 3000 (CDJ-3000)\n"
              << kUso << "\n";
        return 2;
    }
    const std::optional<double> espera =
        a.opcao("esperar") ? numeroDoArgumento(*a.opcao("esperar")) : std::optional<double>(kEsperaPadrao);
    if (!espera || *espera < 0 || *espera > kMaxEspera) {
        erros << "exportar: --esperar é quantos segundos esperar por outro programa que esteja gravando o pendrive, "
                 "de 0 a 3600\n"
              << kUso << "\n";
        return 2;
    }
    const bool arvore = a.opcao("playlists") || a.tem("todas-playlists");
    if (arvore &&
        (!a.posicionais.empty() || a.opcao("playlist") || (a.opcao("playlists") && a.tem("todas-playlists")))) {
        erros << "exportar: --playlists ou --todas-playlists levam as playlists da coleção; não vão junto com "
                 "arquivos, --playlist ou uma com a outra\n"
              << kUso << "\n";
        return 2;
    }
    // Only the given files: check them before touching the collection.
    std::vector<std::filesystem::path> arquivos;
    std::vector<std::string> chaves;
    for (const std::string& nome : a.posicionais) {
        const std::filesystem::path p(nome);
        const auto id = library::identificar(p);
        if (!id) {
            erros << "exportar: não encontrei o arquivo " << nome << "\n";
            return 1;
        }
        if (!library::extensaoAceita(p.filename().string())) {
            erros << "exportar: não é um arquivo de música que eu leia: " << nome << "\n";
            return 1;
        }
        arquivos.push_back(p);
        chaves.push_back(id->chave);
    }

    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(a.opcao("banco"));
    // Exporting the collection as it is analyses nothing; given files are analysed first.
    opcoes.analisarFila = !arquivos.empty();
    library::Biblioteca biblioteca(ui, opcoes);
    biblioteca.restaurar();
    if (!biblioteca.falhaDoBanco().empty()) {
        erros << "exportar: " << biblioteca.falhaDoBanco() << ". Nada foi gravado.\n";
        return 1;
    }
    if (!biblioteca.aviso().empty()) erros << "exportar: " << biblioteca.aviso() << "\n";

    platform::SistemaDeArquivosPosix fs;
    drive::ExportacaoDoPendrive::Opcoes opcoesDaExportacao;
    opcoesDaExportacao.fs = &fs;
    opcoesDaExportacao.decodificador = opcoes.decodificador;
    opcoesDaExportacao.esperaPelaTrava = std::chrono::milliseconds(static_cast<long>(*espera * 1000));
    drive::ExportacaoDoPendrive exportacao(ui, biblioteca, opcoesDaExportacao);
    exportacao.aparelhos = *aparelhos;
    exportacao.mesmoAssim = a.tem("mesmo-assim");
    exportacao.substituir = a.tem("substituir");
    const std::string playlist = a.opcao("playlist").value_or("Zunda DJ");
    if (arvore) {
        std::vector<drive::PlaylistParaExportar> escolhidas = drive::playlistsDaColecao(biblioteca.listas());
        if (a.opcao("playlists")) {
            // Each --playlists (it may come several times) is a list; a comma inside a name is "\,".
            std::vector<std::string> caminhos, naoAchados;
            for (const std::string& lista : a.todas("playlists")) {
                for (std::string& c : dividirPorVirgulas(lista))
                    caminhos.push_back(std::move(c));
            }
            escolhidas = drive::escolherPlaylists(escolhidas, caminhos, naoAchados);
            for (const std::string& c : naoAchados)
                erros << "exportar: não há na coleção a playlist ou pasta \"" << c << "\"\n";
            if (!naoAchados.empty()) return 1;
        }
        if (drive::contarPlaylists(escolhidas) == 0) {
            erros << "exportar: a coleção não tem playlists para levar. Nada foi gravado.\n";
            return 1;
        }
        exportacao.selecionarPlaylists(std::move(escolhidas));
    }
    // Named files that do not reach the drive make the whole command a failure.
    std::vector<std::string> deFora;
    if (!arquivos.empty()) {
        biblioteca.adicionar(arquivos);
        if (biblioteca.pendentes() > 0) erros << "analisando " << biblioteca.pendentes() << " música(s)…\n";
        rodarAte(ui, [&] { return biblioteca.pendentes() == 0; });
        for (const std::string& chave : chaves) {
            const auto f = biblioteca.porChave(chave);
            if (f && !f->pronta()) deFora.push_back(f->arquivo + " (" + f->estado + ")");
        }
        exportacao.selecionarPlaylist(playlist, chaves);
    }
    exportacao.nomeDaPlaylist = playlist;

    std::string ultimo;
    exportacao.on("mudou", [&] {
        if (exportacao.gravando() && exportacao.log != ultimo) {
            ultimo = exportacao.log;
            erros << "\r" << ultimo << std::flush;
        }
    });
    // What goes and what stays off (and why), said before anything is written.
    if (exportacao.conferirFaixas()) rodarAte(ui, [&] { return !exportacao.conferindoFaixas(); });
    // Named files whose analysis failed are counted and named there too.
    if (const std::size_t prontas = drive::faixasParaExportar(exportacao.selecao, biblioteca).size(); prontas > 0) {
        drive::PrevisaoDaExportacao p = exportacao.previsao();
        p.deFora.insert(p.deFora.begin(), deFora.begin(), deFora.end());
        const std::string fica = drive::resumoDoQueFica(p, exportacao.aparelhos);
        erros << "exportar: antes de gravar: " << p.vao.size() << " de " << prontas + deFora.size()
              << " músicas vão para o pendrive." << (fica.empty() ? "" : " ") << fica << "\n";
    }
    // The folder named on the command line is created when missing (a drive's own
    // folder never is, by the export itself).
    if (!drive::faixasParaExportar(exportacao.selecao, biblioteca).empty()) {
        std::error_code ec;
        std::filesystem::create_directories(*a.opcao("destino"), ec);
    }
    if (!exportacao.exportar(*a.opcao("destino"))) {
        for (const std::string& f : deFora)
            erros << "exportar: ficou de fora: " << f << "\n";
        erros << "exportar: " << exportacao.log << "\n";
        return 1;
    }
    rodarAte(ui, [&] { return !exportacao.gravando(); });
    if (!ultimo.empty()) erros << "\n";

    if (exportacao.estado != drive::ExportacaoDoPendrive::Estado::pronto) {
        for (const std::string& f : deFora)
            erros << "exportar: ficou de fora: " << f << "\n";
        erros << "exportar: " << exportacao.log << "\n";
        if (exportacao.precisaSubstituir) erros << "exportar: para substituir, rode de novo com --substituir\n";
        return 1;
    }
    deFora.insert(deFora.end(), exportacao.deFora.begin(), exportacao.deFora.end());
    if (a.tem("json")) {
        saida << textoJson(nlohmann::json{{"mensagem", exportacao.destaque + " " + exportacao.log},
                                          {"copiadas", exportacao.musicasCopiadas},
                                          {"mantidas", exportacao.musicasMantidas},
                                          {"deFora", deFora},
                                          {"gravadasMesmoAssim", exportacao.gravadasMesmoAssim},
                                          {"lido", pdbComoJson(*exportacao.lido)}})
              << "\n";
    } else {
        saida << exportacao.destaque << " " << exportacao.log << "\n";
        imprimirPdb(*exportacao.lido, saida);
    }
    for (const std::string& f : deFora)
        erros << "exportar: ficou de fora: " << f << "\n";
    return deFora.empty() ? 0 : 1;
}

}  // namespace zunda::cli
