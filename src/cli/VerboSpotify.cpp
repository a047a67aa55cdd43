#include "cli/VerboSpotify.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/LerLimitado.h"
#include "cli/Plataforma.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"
#include "spotify/Cruzar.h"
#include "spotify/ListaDeCompras.h"
#include "spotify/Respostas.h"

namespace zunda::cli {

namespace {

// A playlist's saved items as the Web API returns them: a few KB per track.
constexpr std::size_t kMaxBytesDosItens = 64u << 20;
constexpr const char* kUso = "uso: zunda-cli spotify cruzar ITENS.json [--banco ARQ] [--json] [--csv ARQ]";

nlohmann::json comoJson(const spotify::FaixaCruzada& c) {
    const auto onde = spotify::ondeComprar(c);
    nlohmann::json tenho = nullptr;
    if (c.tenho) {
        tenho = {{"chave", c.tenho->chave},
                 {"titulo", c.tenho->titulo},
                 {"artista", c.tenho->artista},
                 {"caminho", c.tenho->caminho}};
    }
    return {{"titulo", c.titulo}, {"artistas", c.artistas},    {"duracao", c.duracao},     {"link", c.link},
            {"tenho", tenho},     {"beatport", onde.beatport}, {"bandcamp", onde.bandcamp}};
}

int cruzar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco", "csv"}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "spotify cruzar: "
              << (!a.erro.empty()         ? a.erro
                  : a.posicionais.empty() ? std::string("falta o arquivo com os itens da playlist")
                                          : "argumento a mais: " + a.posicionais[1])
              << "\n"
              << kUso << "\n";
        return 2;
    }
    const std::string arquivo = a.posicionais.front();
    // Never read past what a playlist's items could take, whatever the file's size claims.
    const std::optional<ArquivoLimitado> lido = lerLimitado(arquivo, kMaxBytesDosItens);
    if (!lido) {
        erros << "spotify cruzar: não consegui ler " << arquivo << "\n";
        return 1;
    }
    if (lido->demais) {
        erros << "spotify cruzar: " << arquivo << " passa de " << (kMaxBytesDosItens >> 20)
              << " MB; não é uma lista de itens do Spotify\n";
        return 1;
    }
    const auto itens = spotify::lerItensSalvos(lido->texto);
    if (!itens.ok()) {
        erros << "spotify cruzar: " << arquivo << " não é uma lista de itens do Spotify (" << itens.erro() << ")\n";
        return 1;
    }

    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(a.opcao("banco"));
    opcoes.analisarFila = false;  // matching reads the collection, never analyses it
    library::Biblioteca b(ui, opcoes);
    if (!b.aviso().empty()) {
        erros << b.aviso() << "\n";
        return 1;
    }
    b.restaurar();
    const auto cruzado = spotify::cruzar(itens.valor(), b.faixas());

    if (auto csv = a.opcao("csv")) {
        std::ofstream o(*csv, std::ios::binary | std::ios::trunc);
        o << spotify::listaDeCompras(cruzado);
        o.close();
        if (!o) {
            erros << "spotify cruzar: não consegui gravar " << *csv << "\n";
            return 1;
        }
        erros << "Lista do que falta gravada em " << *csv << "\n";
    }

    if (a.tem("json")) {
        nlohmann::json lista = nlohmann::json::array();
        for (const auto& c : cruzado)
            lista.push_back(comoJson(c));
        saida << textoJson(lista) << "\n";
        return 0;
    }
    std::size_t tenho = 0;
    for (const auto& c : cruzado) {
        saida << (c.tenho ? "tenho  " : "falta  ") << spotify::juntarArtistas(c) << " · " << c.titulo;
        if (c.tenho) {
            ++tenho;
            saida << "  = " << c.tenho->titulo;
        }
        saida << "\n";
    }
    saida << "Você tem " << tenho << " de " << cruzado.size() << ".\n";
    return 0;
}

}  // namespace

Verbo verboSpotify() {
    return {"spotify", "spotify cruzar ITENS.json [--banco ARQ] [--json] [--csv ARQ]",
            "cruza uma playlist do Spotify (itens salvos da Web API) com a coleção e lista o que falta",
            [](const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
                if (args.empty() || args.front() != "cruzar") {
                    erros << (args.empty() ? "spotify: falta o subcomando"
                                           : "spotify: subcomando desconhecido: " + args.front())
                          << "\n"
                          << kUso << "\n";
                    return 2;
                }
                return cruzar({args.begin() + 1, args.end()}, saida, erros);
            }};
}

}  // namespace zunda::cli
