#include "cli/VerboPlaylist.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Importar.h"
#include "cli/Json.h"
#include "cli/LerLimitado.h"
#include "cli/Plataforma.h"
#include "library/IntercambioXml.h"
#include "library/M3u8.h"

namespace zunda::cli {

namespace {

using library::Biblioteca;
using library::ListaDeReproducao;

constexpr const char* kUso =
    "uso: zunda-cli playlist listar [--json]\n"
    "     zunda-cli playlist criar NOME [--pasta CAMINHO/DA/PASTA]\n"
    "     zunda-cli playlist adicionar NOME ARQUIVO…\n"
    "     zunda-cli playlist tirar NOME ARQUIVO…\n"
    "     zunda-cli playlist renomear NOME NOVO-NOME\n"
    "     zunda-cli playlist apagar NOME\n"
    "     zunda-cli playlist importar-m3u8 ARQUIVO.m3u8 [--nome NOME] [--pasta CAMINHO]\n"
    "     zunda-cli playlist exportar-m3u8 NOME ARQUIVO.m3u8\n"
    "  (todos aceitam --banco ARQ; NOME é o nome da playlist ou seu caminho, como Pasta/Lista)";

// The collection as the verbs use it: restored, the store working.
struct Colecao {
    platform::ManualDispatcher ui;
    std::unique_ptr<Biblioteca> b;
};

bool abrir(Colecao& c, const Argumentos& a, bool analisar, const std::string& verbo, std::ostream& erros) {
    Biblioteca::Opcoes opcoes = opcoesDaColecao(a.opcao("banco"));
    opcoes.analisarFila = analisar;
    c.b = std::make_unique<Biblioteca>(c.ui, opcoes);
    c.b->restaurar();
    // A change kept only in memory would be lost when this command ends.
    if (!c.b->falhaDoBanco().empty()) {
        erros << verbo << ": " << c.b->falhaDoBanco() << ". Nada foi mudado.\n";
        return false;
    }
    if (!c.b->aviso().empty()) erros << verbo << ": " << c.b->aviso() << "\n";
    return true;
}

// Waits for the store's writes: the command ends only when they are in the file.
bool gravou(Biblioteca& b, const std::string& verbo, std::ostream& erros) {
    b.esperarOBanco();
    if (b.erroDoBanco().empty()) return true;
    erros << verbo << ": não gravei no banco da coleção: " << b.erroDoBanco() << "\n";
    return false;
}

// A playlist or folder by its path, or by its name alone when only one node has it.
const ListaDeReproducao* achar(const Biblioteca& b, const std::string& nome, std::ostream& erros) {
    if (const ListaDeReproducao* l = b.listas().porCaminho(nome)) return l;
    std::vector<const ListaDeReproducao*> achadas;
    for (const ListaDeReproducao* l : b.listas().emOrdem())
        if (l->nome == nome) achadas.push_back(l);
    if (achadas.size() == 1) return achadas.front();
    if (achadas.empty()) {
        erros << "não há playlist ou pasta «" << nome << "» (zunda-cli playlist listar mostra as que há)\n";
    } else {
        erros << "há mais de uma «" << nome << "»; diga o caminho:";
        for (const ListaDeReproducao* l : achadas)
            erros << " «" << b.listas().caminho(l->id) << "»";
        erros << "\n";
    }
    return nullptr;
}

// The collection's tracks of the files given; files not in it yet are imported
// and analysed first (listed on `erros`).
std::vector<std::shared_ptr<library::Faixa>> faixasDosArquivos(Colecao& c, const std::vector<std::string>& nomes,
                                                               std::ostream& erros, int& faltaram) {
    std::vector<std::filesystem::path> arquivos;
    for (const std::string& n : nomes) {
        std::error_code ec;
        const auto p = std::filesystem::absolute(n, ec).lexically_normal();
        if (ec || !std::filesystem::is_regular_file(p, ec) || !library::extensaoAceita(p.filename().string())) {
            erros << "não é um arquivo de música que eu leia: " << n << "\n";
            ++faltaram;
            continue;
        }
        arquivos.push_back(p);
    }
    const auto novas = c.b->adicionar(arquivos);
    if (!novas.empty()) {
        erros << novas.size() << (novas.size() == 1 ? " música nova entra" : " músicas novas entram")
              << " na coleção.\n";
        analisarComProgresso(*c.b, c.ui, erros);
    }
    std::vector<std::shared_ptr<library::Faixa>> r;
    for (const auto& p : arquivos) {
        for (const auto& f : c.b->faixas())
            if (f->caminho == p.string()) r.push_back(f);
    }
    return r;
}

nlohmann::json comoJson(const Biblioteca& b, std::int64_t pai) {
    nlohmann::json r = nlohmann::json::array();
    for (const ListaDeReproducao* l : b.listas().filhos(pai)) {
        nlohmann::json no = {{"id", l->id},
                             {"nome", l->nome},
                             {"caminho", b.listas().caminho(l->id)},
                             {"tipo", l->pasta ? "pasta" : "playlist"}};
        if (l->pasta) {
            no["filhos"] = comoJson(b, l->id);
        } else {
            nlohmann::json faixas = nlohmann::json::array();
            for (const auto& f : b.faixasDaLista(l->id)) {
                faixas.push_back(
                    {{"chave", f->chave}, {"caminho", f->caminho}, {"titulo", f->titulo}, {"artista", f->artista}});
            }
            no["faixas"] = std::move(faixas);
        }
        r.push_back(std::move(no));
    }
    return r;
}

int listar(Colecao& c, const Argumentos& a, std::ostream& saida) {
    const Biblioteca& b = *c.b;
    if (a.tem("json")) {
        saida << textoJson(comoJson(b, 0)) << "\n";
        return 0;
    }
    if (b.listas().vazia()) {
        saida << "Nenhuma playlist ainda (zunda-cli playlist criar NOME).\n";
        return 0;
    }
    for (const ListaDeReproducao* l : b.listas().emOrdem()) {
        saida << std::string(static_cast<std::size_t>(b.listas().profundidade(l->id)) * 2, ' ');
        if (l->pasta) {
            saida << l->nome << "/\n";
        } else {
            const std::size_t n = b.faixasDaLista(l->id).size();
            saida << l->nome << "  (" << n << (n == 1 ? " música)\n" : " músicas)\n");
        }
    }
    return 0;
}

int criar(Colecao& c, const Argumentos& a, std::ostream& saida) {
    const std::string& nome = a.posicionais.at(1);
    const std::int64_t pasta = c.b->pastaDoCaminho(a.opcao("pasta").value_or(""));
    const std::int64_t id = c.b->criarLista(nome, pasta);
    saida << "Criei a playlist «" << c.b->listas().caminho(id) << "».\n";
    return 0;
}

int adicionarOuTirar(Colecao& c, const Argumentos& a, bool adicionar, std::ostream& saida, std::ostream& erros) {
    const ListaDeReproducao* l = achar(*c.b, a.posicionais.at(1), erros);
    if (!l) return 1;
    const std::int64_t id = l->id;
    int faltaram = 0;
    const auto faixas = faixasDosArquivos(c, {a.posicionais.begin() + 2, a.posicionais.end()}, erros, faltaram);
    const std::string caminho = c.b->listas().caminho(id);
    if (adicionar) {
        const int postas = c.b->adicionarALista(id, faixas);
        saida << "Pus " << postas << " música(s) em «" << caminho << "»";
        if (postas < static_cast<int>(faixas.size()))
            saida << " (" << faixas.size() - static_cast<std::size_t>(postas) << " já estavam nela)";
    } else {
        c.b->tirarDaLista(id, faixas);
        saida << "Tirei " << faixas.size() << " música(s) de «" << caminho << "»; elas continuam na coleção";
    }
    saida << ".\n";
    return faltaram == 0 ? 0 : 1;
}

int importarM3u8(Colecao& c, const Argumentos& a, std::ostream& saida, std::ostream& erros) {
    const std::filesystem::path arquivo = a.posicionais.at(1);
    const auto lido = lerLimitado(arquivo, library::kMaiorM3u8);
    if (!lido || lido->demais) {
        erros << "playlist importar-m3u8: " << (lido ? "grande demais para uma playlist: " : "não consegui ler ")
              << arquivo.string() << "\n";
        return 1;
    }
    std::error_code ec;
    const auto pasta = std::filesystem::absolute(arquivo, ec).parent_path();
    std::vector<std::string> nomes;
    for (const auto& p : library::lerM3u8(lido->texto, pasta))
        nomes.push_back(p.string());
    int faltaram = 0;
    const auto faixas = faixasDosArquivos(c, nomes, erros, faltaram);
    const std::int64_t pai = c.b->pastaDoCaminho(a.opcao("pasta").value_or(""));
    const std::string nome = c.b->listas().nomeLivre(pai, a.opcao("nome").value_or(arquivo.stem().string()));
    const std::int64_t id = c.b->criarLista(nome, pai);
    const int postas = c.b->adicionarALista(id, faixas);
    saida << "Criei «" << c.b->listas().caminho(id) << "» com " << postas << " música(s)";
    if (faltaram > 0) saida << "; " << faltaram << " da lista não encontrei";
    saida << ".\n";
    return 0;
}

int exportarM3u8(Colecao& c, const Argumentos& a, std::ostream& saida, std::ostream& erros) {
    const ListaDeReproducao* l = achar(*c.b, a.posicionais.at(1), erros);
    if (!l) return 1;
    if (l->pasta) {
        erros << "playlist exportar-m3u8: «" << l->nome << "» é uma pasta; diga uma playlist\n";
        return 1;
    }
    const library::M3u8 m = library::escreverM3u8(c.b->faixasDaLista(l->id));
    const std::string destino = a.posicionais.at(2);
    if (!gravarInteiro(destino, m.texto)) {
        erros << "playlist exportar-m3u8: não consegui gravar " << destino << "\n";
        return 1;
    }
    if (m.deFora > 0) erros << m.deFora << " música(s) com quebra de linha no caminho ficaram de fora\n";
    saida << "Gravei «" << c.b->listas().caminho(l->id) << "» em " << destino << ".\n";
    return 0;
}

int playlist(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco", "pasta", "nome"}, {"json"});
    const std::string sub = a.posicionais.empty() ? std::string() : a.posicionais.front();
    struct Forma {
        const char* nome;
        std::size_t minimo, maximo;
        bool analisa;
    };
    static constexpr Forma kFormas[] = {{"listar", 1, 1, false},        {"criar", 2, 2, false},
                                        {"adicionar", 3, 100000, true}, {"tirar", 3, 100000, false},
                                        {"renomear", 3, 3, false},      {"apagar", 2, 2, false},
                                        {"importar-m3u8", 2, 2, true},  {"exportar-m3u8", 3, 3, false}};
    const Forma* forma = nullptr;
    for (const Forma& f : kFormas)
        if (sub == f.nome) forma = &f;
    if (!a.erro.empty() || !forma || a.posicionais.size() < forma->minimo || a.posicionais.size() > forma->maximo) {
        erros << "playlist: "
              << (!a.erro.empty() ? a.erro
                  : sub.empty()   ? std::string("falta o subcomando")
                  : !forma        ? "subcomando desconhecido: " + sub
                                  : "argumentos errados para " + sub)
              << "\n"
              << kUso << "\n";
        return 2;
    }
    const std::string verbo = "playlist " + sub;
    Colecao c;
    if (!abrir(c, a, forma->analisa, verbo, erros)) return 1;
    int r = 0;
    try {
        if (sub == "listar") {
            r = listar(c, a, saida);
        } else if (sub == "criar") {
            r = criar(c, a, saida);
        } else if (sub == "adicionar" || sub == "tirar") {
            r = adicionarOuTirar(c, a, sub == "adicionar", saida, erros);
        } else if (sub == "renomear" || sub == "apagar") {
            const ListaDeReproducao* l = achar(*c.b, a.posicionais[1], erros);
            if (!l) return 1;
            const std::string antes = c.b->listas().caminho(l->id);
            if (sub == "renomear") {
                c.b->renomearLista(l->id, a.posicionais[2]);
                saida << "«" << antes << "» agora é «" << c.b->listas().caminho(l->id) << "».\n";
            } else {
                c.b->apagarLista(l->id);
                saida << "Apaguei «" << antes << "»; as músicas continuam na coleção.\n";
            }
        } else if (sub == "importar-m3u8") {
            r = importarM3u8(c, a, saida, erros);
        } else {
            r = exportarM3u8(c, a, saida, erros);
        }
    } catch (const library::ErroDeLista& e) {
        erros << verbo << ": " << e.what() << "\n";
        return 1;
    }
    c.ui.runPending();
    return gravou(*c.b, verbo, erros) ? r : 1;
}

int importarXml(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "importar-xml: " << (a.erro.empty() ? std::string("diga o arquivo XML da coleção") : a.erro)
              << "\nuso: zunda-cli importar-xml ARQUIVO.xml [--banco ARQ]\n";
        return 2;
    }
    const auto lido = lerLimitado(a.posicionais[0], library::kMaiorXml);
    if (!lido || lido->demais) {
        erros << "importar-xml: " << (lido ? "o arquivo passa do limite de uma coleção: " : "não consegui ler ")
              << a.posicionais[0] << "\n";
        return 1;
    }
    library::ColecaoXml xml;
    try {
        xml = library::lerColecaoXml(lido->texto);
    } catch (const library::ErroDeXml& e) {
        erros << "importar-xml: " << a.posicionais[0] << ": " << e.what() << "\n";
        return 1;
    }
    Colecao c;
    if (!abrir(c, a, true, "importar-xml", erros)) return 1;
    erros << "lendo " << xml.faixas.size() << " músicas do XML…\n";
    const library::ResumoDoXml r = library::importarColecaoXml(*c.b, xml);
    for (const std::string& s : r.semArquivo)
        erros << "não encontrei o arquivo: " << s << "\n";
    for (const std::string& s : r.recusadas)
        erros << "ficou de fora: " << s << "\n";
    const FimDasAnalises fim = analisarComProgresso(*c.b, c.ui, erros);
    saida << r.novas << " músicas novas, " << r.atualizadas << " atualizadas, " << r.semArquivo.size()
          << " sem arquivo; " << r.listas << " playlists com " << r.entradas << " entradas novas; " << fim.prontas
          << " analisadas, " << fim.comErro
          << " com erro. Onde o XML trazia grade e cues, eles ficaram no lugar dos nossos.\n";
    return gravou(*c.b, "importar-xml", erros) ? 0 : 1;
}

int exportarXml(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "exportar-xml: " << (a.erro.empty() ? std::string("diga onde gravar o XML") : a.erro)
              << "\nuso: zunda-cli exportar-xml ARQUIVO.xml [--banco ARQ]\n";
        return 2;
    }
    Colecao c;
    if (!abrir(c, a, false, "exportar-xml", erros)) return 1;
    const std::string texto = library::escreverColecaoXml(library::colecaoXmlDe(*c.b));
    const std::filesystem::path destino = a.posicionais[0];
    if (!gravarInteiro(destino, texto)) {
        erros << "exportar-xml: não consegui gravar " << destino.string() << "\n";
        return 1;
    }
    saida << "Gravei " << c.b->faixas().size() << " músicas e " << c.b->listas().tamanho() << " playlists e pastas em "
          << destino.string() << ".\n";
    return 0;
}

}  // namespace

Verbo verboPlaylist() {
    return {
        "playlist", "playlist SUBCOMANDO [--banco ARQ] …",
        "as playlists e pastas da coleção:\n"
        "        listar [--json]                        a árvore, com as músicas de cada uma\n"
        "        criar NOME [--pasta CAMINHO/DA/PASTA]  uma playlist (as pastas que faltam são criadas)\n"
        "        adicionar NOME ARQUIVO…                põe músicas nela (importa as que não estão na coleção)\n"
        "        tirar NOME ARQUIVO…                    tira da playlist (não da coleção)\n"
        "        renomear NOME NOVO-NOME · apagar NOME  (apagar uma pasta apaga o que está nela; as músicas ficam)\n"
        "        importar-m3u8 ARQ.m3u8 [--nome N] [--pasta P]   uma playlist M3U/M3U8 vira playlist da coleção\n"
        "        exportar-m3u8 NOME ARQ.m3u8            grava a playlist como M3U8\n"
        "      NOME é o nome da playlist ou seu caminho (Pasta/Lista)",
        [](const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
            return playlist(args, saida, erros);
        }};
}

Verbo verboImportarXml() {
    return {"importar-xml", "importar-xml ARQUIVO.xml [--banco ARQ]",
            "traz uma coleção em XML (a do rekordbox e de outros programas): músicas, grade, cues e playlists",
            importarXml};
}

Verbo verboExportarXml() {
    return {"exportar-xml", "exportar-xml ARQUIVO.xml [--banco ARQ]",
            "grava a coleção em XML (o formato do rekordbox): músicas, grade, cues e playlists", exportarXml};
}

}  // namespace zunda::cli
