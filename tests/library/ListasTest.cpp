// The playlist tree's rules, without a store: what each change does, what it
// refuses, and what it asks the store to write.
#include "library/Listas.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace zunda::library;

namespace {

// Pasta "Casamentos" { "Pista", "Jantar" }, "Aquecimento" at the top.
struct Arvore {
    ArvoreDeListas a;
    std::int64_t casamentos = a.criar("Casamentos", 0, true).criada;
    std::int64_t pista = a.criar("Pista", casamentos, false).criada;
    std::int64_t jantar = a.criar("Jantar", casamentos, false).criada;
    std::int64_t aquecimento = a.criar("Aquecimento", 0, false).criada;

    std::vector<std::string> caminhos() const {
        std::vector<std::string> r;
        for (const ListaDeReproducao* l : a.emOrdem())
            r.push_back(a.caminho(l->id) + "@" + std::to_string(l->posicao));
        return r;
    }
};

std::set<std::int64_t> gravados(const MudancaDeListas& m) {
    std::set<std::int64_t> r;
    for (const auto& n : m.gravar)
        r.insert(n.lista.id);
    return r;
}

}  // namespace

TEST(ArvoreDeListas, TreeOrderPathsAndWhatEachChangeWrites) {
    Arvore t;
    EXPECT_EQ(t.caminhos(),
              (std::vector<std::string>{"Casamentos@0", "Casamentos/Pista@0", "Casamentos/Jantar@1", "Aquecimento@1"}));
    EXPECT_EQ(t.a.porCaminho("Casamentos/Jantar")->id, t.jantar);
    EXPECT_EQ(t.a.porCaminho("Casamentos/Nada"), nullptr);
    EXPECT_EQ(t.a.profundidade(t.jantar), 1);

    // Created first among its siblings: the others move down and are written.
    const MudancaDeListas primeira = t.a.criar("Abertura", t.casamentos, false, 0);
    EXPECT_EQ(gravados(primeira), (std::set<std::int64_t>{primeira.criada, t.pista, t.jantar}));

    // Moved out of the folder to the top, first: both groups renumber.
    const MudancaDeListas movida = t.a.mover(t.jantar, 0, 0);
    EXPECT_EQ(t.caminhos(), (std::vector<std::string>{"Jantar@0", "Casamentos@1", "Casamentos/Abertura@0",
                                                      "Casamentos/Pista@1", "Aquecimento@2"}));
    EXPECT_TRUE(gravados(movida).count(t.jantar));
    for (const auto& n : movida.gravar)
        EXPECT_FALSE(n.comFaixas) << "moving never rewrites entries";

    // Deleting a folder takes what it holds; the siblings close the gap.
    const MudancaDeListas apagada = t.a.apagar(t.casamentos);
    EXPECT_EQ(std::set<std::int64_t>(apagada.apagar.begin(), apagada.apagar.end()),
              (std::set<std::int64_t>{t.casamentos, t.pista, primeira.criada}));
    EXPECT_EQ(t.caminhos(), (std::vector<std::string>{"Jantar@0", "Aquecimento@1"}));
    EXPECT_GT(t.a.criar("Nova", 0, false).criada, primeira.criada) << "ids are not reused";
}

TEST(ArvoreDeListas, RefusedChangesSayWhyAndChangeNothing) {
    struct Caso {
        const char* oQue;
        std::function<MudancaDeListas(Arvore&)> mudanca;
    };
    const std::vector<Caso> casos = {
        {"empty name", [](Arvore& t) { return t.a.criar("  ", 0, false); }},
        {"sibling's name", [](Arvore& t) { return t.a.criar("Pista", t.casamentos, false); }},
        {"name too long", [](Arvore& t) { return t.a.criar(std::string(201, 'x'), 0, false); }},
        {"into a playlist", [](Arvore& t) { return t.a.criar("X", t.pista, false); }},
        {"unknown folder", [](Arvore& t) { return t.a.criar("X", 999, false); }},
        {"rename onto a sibling", [](Arvore& t) { return t.a.renomear(t.jantar, "Pista"); }},
        {"folder into itself", [](Arvore& t) { return t.a.mover(t.casamentos, t.casamentos); }},
        {"move next to its namesake",
         [](Arvore& t) {
             t.a.criar("Pista", 0, false);
             return t.a.mover(t.pista, 0);
         }},
        {"tracks into a folder", [](Arvore& t) { return t.a.acrescentar(t.casamentos, {"a"}); }},
        {"unknown playlist", [](Arvore& t) { return t.a.acrescentar(999, {"a"}); }},
    };
    for (const Caso& c : casos) {
        Arvore t;
        t.a.acrescentar(t.pista, {"a", "b"});
        const auto antes = t.caminhos();
        const std::size_t tamanho = t.a.tamanho();
        try {
            c.mudanca(t);
            ADD_FAILURE() << c.oQue << ": accepted";
        } catch (const ErroDeLista& e) {
            EXPECT_GT(std::string(e.what()).size(), 10u) << c.oQue;
        }
        if (std::string(c.oQue) != "move next to its namesake") {
            EXPECT_EQ(t.caminhos(), antes) << c.oQue;
            EXPECT_EQ(t.a.tamanho(), tamanho) << c.oQue;
        }
        EXPECT_EQ(t.a.porId(t.pista)->faixas, (std::vector<std::string>{"a", "b"})) << c.oQue;
    }
    // Folders go kMaisFundo levels deep, whether made or moved there.
    {
        Arvore t;
        std::int64_t fundo = t.casamentos;  // level 1
        for (int nivel = 2; nivel < kMaisFundo; ++nivel)
            fundo = t.a.criar("p", fundo, true).criada;
        EXPECT_NO_THROW(t.a.criar("última", fundo, false));
        EXPECT_THROW(t.a.criar("uma a mais", t.a.criar("p", fundo, true).criada, false), ErroDeLista);
        const std::int64_t dois = t.a.criar("Dois níveis", 0, true).criada;
        t.a.criar("dentro", dois, true);
        EXPECT_THROW(t.a.mover(dois, fundo), ErroDeLista) << "its own folder would pass the bottom";
    }
    // A name is trimmed; a folder may move below a sibling folder of its own.
    Arvore t;
    EXPECT_EQ(t.a.porId(t.a.criar("  Sábado  ", 0, true).criada)->nome, "Sábado");
    t.a.mover(t.casamentos, t.a.porCaminho("Sábado")->id);
    EXPECT_EQ(t.a.caminho(t.pista), "Sábado/Casamentos/Pista");
}

TEST(ArvoreDeListas, EntriesAddOnceAndMoveAsADragDropsThem) {
    Arvore t;
    const MudancaDeListas m = t.a.acrescentar(t.pista, {"a", "b", "a", "c"});
    EXPECT_EQ(m.acrescentadas, 3);
    ASSERT_EQ(m.gravar.size(), 1u);
    EXPECT_TRUE(m.gravar[0].comFaixas);
    EXPECT_EQ(t.a.acrescentar(t.pista, {"c", "d"}, 1).acrescentadas, 1) << "c is there already";
    EXPECT_EQ(t.a.porId(t.pista)->faixas, (std::vector<std::string>{"a", "d", "b", "c"}));
    t.a.acrescentar(t.jantar, {"a"});
    EXPECT_EQ(t.a.comFaixa("a").size(), 2u) << "one track, many playlists";

    struct Caso {
        std::vector<std::string> movidas;
        int destino;
        std::vector<std::string> depois;
    };
    // From a, b, c, d, e.
    const std::vector<Caso> casos = {
        {{"a"}, 5, {"b", "c", "d", "e", "a"}},       // to the end
        {{"e"}, 0, {"e", "a", "b", "c", "d"}},       // to the top
        {{"b", "d"}, 0, {"b", "d", "a", "c", "e"}},  // two, in their order
        {{"d", "b"}, 5, {"a", "c", "e", "b", "d"}},  // the list's order, not the given one
        {{"a"}, 2, {"b", "a", "c", "d", "e"}},       // dropped before c: after b
        {{"c"}, 3, {"a", "b", "c", "d", "e"}},       // dropped onto its own place
        {{"x"}, 1, {"a", "b", "c", "d", "e"}},       // not in the list
    };
    for (const Caso& c : casos) {
        ArvoreDeListas a;
        const std::int64_t id = a.criar("L", 0, false).criada;
        a.acrescentar(id, {"a", "b", "c", "d", "e"});
        const bool muda = c.depois != std::vector<std::string>{"a", "b", "c", "d", "e"};
        EXPECT_EQ(!a.reordenar(id, c.movidas, c.destino).vazia(), muda) << c.destino;
        EXPECT_EQ(a.porId(id)->faixas, c.depois) << c.movidas[0] << " to " << c.destino;
    }

    t.a.tirar(t.pista, {"b", "zz"});
    EXPECT_EQ(t.a.porId(t.pista)->faixas, (std::vector<std::string>{"a", "d", "c"}));
    t.a.trocarChave("a", "a2");
    t.a.esquecerFaixa("d");
    EXPECT_EQ(t.a.porId(t.pista)->faixas, (std::vector<std::string>{"a2", "c"}));
    EXPECT_EQ(t.a.porId(t.jantar)->faixas, std::vector<std::string>{"a2"});
}

TEST(ArvoreDeListas, ADamagedStoredTreeIsRepairedAndTheRepairWritten) {
    auto no = [](std::int64_t id, std::int64_t pai, int posicao, bool pasta, std::string nome,
                 std::vector<std::string> faixas = {}) {
        return ListaDeReproducao{id, pai, posicao, pasta, std::move(nome), std::move(faixas)};
    };
    ArvoreDeListas a;
    const MudancaDeListas reparo = a.carregar({
        no(1, 2, 0, true, "A"),                       // a loop: 1 in 2, 2 in 1
        no(2, 1, 0, true, "B"),                       //
        no(3, 9, 0, false, "Órfã"),                   // its folder is gone
        no(4, 0, 7, false, "Órfã", {"x", "y", "x"}),  // same name at the top, a repeated entry
        no(5, 4, 0, false, "Dentro de playlist"),     // a playlist is no folder
        no(6, 0, 3, true, "Pasta", {"z"}),            // a folder holds no tracks
        no(6, 0, 0, false, "Repetida"),               // the same id twice: the first stays
    });
    std::set<std::string> nomes;
    for (const ListaDeReproducao* l : a.emOrdem())
        nomes.insert(a.caminho(l->id));
    EXPECT_EQ(a.tamanho(), 6u) << "every node stays reachable";
    EXPECT_EQ(a.emOrdem().size(), 6u);
    EXPECT_TRUE(nomes.count("Órfã") && nomes.count("Órfã (2)")) << "names made unique";
    EXPECT_TRUE(nomes.count("Dentro de playlist"));
    EXPECT_EQ(a.porId(4)->faixas, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(a.porId(6)->faixas.empty());
    std::set<int> posicoes;
    for (const ListaDeReproducao* l : a.filhos(0))
        posicoes.insert(l->posicao);
    EXPECT_EQ(posicoes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(reparo.vazia());
    for (const auto& n : reparo.gravar)
        EXPECT_TRUE(n.comFaixas);
    EXPECT_EQ(a.criar("Nova", 0, false).criada, 7) << "new ids go past the stored ones";
}
