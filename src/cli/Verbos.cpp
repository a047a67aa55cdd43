#include "cli/Verbos.h"

#include <algorithm>
#include <ostream>

#include "cli/Exportar.h"
#include "cli/Importar.h"
#include "cli/ImportarHistorico.h"
#include "cli/LerAnlz.h"
#include "cli/LerPdb.h"
#include "cli/Listar.h"
#include "cli/Remover.h"
#include "cli/RestaurarColecao.h"
#include "cli/VerboAnalisar.h"
#include "cli/VerboAvaliar.h"
#include "cli/VerboBench.h"
#include "cli/VerboMapa.h"
#include "cli/VerboMidi.h"
#include "cli/VerboPlaylist.h"
#include "cli/VerboSpotify.h"
#include "cli/VerboTocar.h"
#include "platform/VersaoDoPrograma.h"
#include "platform/rtmidi/SistemaRtMidi.h"

namespace zunda::cli {

namespace {

void ajuda(std::ostream& saida) {
    saida << "zunda-cli " << platform::versao() << ": o Zunda DJ sem janela\n\n"
          << "uso: zunda-cli VERBO [opções]\n\n";
    for (const Verbo& v : verbos())
        saida << "  " << v.uso << "\n      " << v.resumo << "\n";
    saida << "\n  --help      esta ajuda\n  --version   a versão\n"
          << "\nOs dados saem na saída padrão; progresso e erros, na saída de erros.\n"
          << "Todo verbo que imprime dados aceita --json.\n";
}

}  // namespace

const std::vector<Verbo>& verbos() {
    static const std::vector<Verbo> tabela = {
        // Each verb's file adds its entry here.
        {"analisar", "analisar ARQUIVO [--json]", "analisa um arquivo de música sem mexer na coleção", analisar},
        {"avaliar", "avaliar PASTA [--trabalhadores N] [--json]",
         "mede a análise contra faixas de verdade conhecida (NOME.verdade.json ao lado de cada uma)", avaliar},
        verboBench(),
        {"importar", "importar [--banco ARQ] [--trabalhadores N] [--reanalisar] ARQUIVOS…",
         "importa músicas (ou pastas) para a coleção e as analisa (--reanalisar: de novo, mesmo as que já estão)",
         importar},
        {"listar", "listar [--banco ARQ] [--json]", "mostra a coleção, na ordem de importação", listar},
        {"importar-historico", "importar-historico PENDRIVE [--banco ARQ]",
         "traz o histórico que os aparelhos gravaram no pendrive como playlists da coleção (\"Histórico …\", na "
         "ordem em que as músicas tocaram)",
         importarHistorico},
        {"remover", "remover [--banco ARQ] ARQUIVOS…",
         "tira músicas da coleção (com análise e cues); os arquivos de música ficam onde estão", remover},
        {"restaurar-colecao", "restaurar-colecao [--banco ARQ] [--mesmo-assim]",
         "põe de volta a última cópia boa da coleção quando o banco está danificado (com --mesmo-assim, também "
         "quando não está); o banco que sai fica guardado ao lado",
         restaurarColecao},
        {"exportar",
         "exportar --destino PASTA [--banco ARQ] [--playlist NOME | --playlists \"PASTA/LISTA,OUTRA\"… | "
         "--todas-playlists] [--aparelhos antigos|nxs2|3000] [--mesmo-assim] [--substituir] [--esperar SEGUNDOS] "
         "[--json] [ARQUIVOS…]",
         "grava as músicas analisadas (ou só os ARQUIVOS, ou as playlists e pastas escolhidas, em árvore) num "
         "pendrive para CDJ e confere o export.pdb; --playlists separa os nomes por vírgula e pode vir mais de "
         "uma vez (uma vírgula dentro de um nome vai como \\, — \"Rock\\, Pop\"); o export de outro programa que já "
         "esteja no pendrive continua "
         "listado ao lado (--substituir o troca quando não dá para lê-lo inteiro); o que os aparelhos escolhidos "
         "(nxs2 sem --aparelhos) não tocam fica de fora, salvo com --mesmo-assim; se outro programa estiver "
         "gravando o mesmo pendrive, espera até SEGUNDOS (3 sem --esperar) e desiste",
         exportar},
        verboPlaylist(),
        verboImportarXml(),
        verboExportarXml(),
        {"ler-pdb", "ler-pdb ARQUIVO [--json]", "mostra o que um export.pdb contém", lerPdbVerbo},
        {"ler-anlz", "ler-anlz ARQUIVO [--json]", "mostra as seções de um ANLZ0000.DAT ou .EXT", lerAnlzVerbo},
        verboSpotify(),
        verboMidi([] { return std::make_unique<platform::SistemaRtMidi>(); }),
        verboMapa(),
        verboTocar(),
    };
    return tabela;
}

int executarCli(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    if (args.empty()) {
        erros << "uso: zunda-cli VERBO [opções] (zunda-cli --help lista os verbos)\n";
        return 2;
    }
    const std::string& primeiro = args.front();
    if (primeiro == "--help" || primeiro == "-h" || primeiro == "ajuda") {
        ajuda(saida);
        return 0;
    }
    if (primeiro == "--version") {
        saida << "zunda-cli " << platform::versao() << "\n";
        return 0;
    }
    for (const Verbo& v : verbos()) {
        if (v.nome != primeiro) continue;
        // "VERBO --help" anywhere on its line: that verb's own help, nothing run.
        if (std::find_if(args.begin() + 1, args.end(),
                         [](const std::string& x) { return x == "--help" || x == "-h"; }) != args.end()) {
            saida << "uso: zunda-cli " << v.uso << "\n\n" << v.resumo << "\n";
            return 0;
        }
        return v.executar({args.begin() + 1, args.end()}, saida, erros);
    }
    erros << "verbo desconhecido: " << primeiro
          << "\nuso: zunda-cli VERBO [opções] (zunda-cli --help lista os verbos)\n";
    return 2;
}

}  // namespace zunda::cli
