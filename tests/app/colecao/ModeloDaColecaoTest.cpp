// The browser table's rows and cells: search, the mix order, the empty table,
// the badges' data and the header pill.
#include "app/colecao/ModeloDaColecao.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "MesaDaColecao.h"

using zunda::app::ModeloDaColecao;
using zunda::testing::MesaDaColecao;

using zunda::testing::titulos;

TEST(ModeloDaColecao, SearchMatchesEveryWordInAnyCaseWithoutRegardToAccents) {
    MesaDaColecao m;
    m.abrir({m.registro("Strobe", "deadmau5"), m.registro("Levels", "Avicii"), m.registro("ABC Song", "Kids"),
             m.registro("Ação", "Zé")});
    ModeloDaColecao& modelo = m.colecao->modelo;
    struct Caso {
        const char* busca;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"", {"Strobe", "Levels", "ABC Song", "Ação"}},
        {"abc", {"ABC Song"}},
        {"AVICII", {"Levels"}},
        {"strobe dead", {"Strobe"}},  // the end of the title and the start of the artist
        {"dead strobe", {"Strobe"}},  // words in any order
        {"levels avicii", {"Levels"}},
        {"AÇÃO ZÉ", {"Ação"}},
        {"acao ze", {"Ação"}},                // typed without accents
        {"e", {"Strobe", "Levels", "Ação"}},  // "Zé" has an e
        {"levelsavicii", {}},
        {"levels kids", {}},  // every word must match
    };
    for (const Caso& c : casos) {
        modelo.definirFiltro(QString::fromUtf8(c.busca));
        EXPECT_EQ(titulos(modelo), c.esperado) << c.busca;
    }
}

TEST(ModeloDaColecao, NothingFoundShowsTheSingleEmptyRow) {
    MesaDaColecao m;
    m.abrir({m.registro("Strobe", "deadmau5")});
    ModeloDaColecao& modelo = m.colecao->modelo;
    modelo.definirFiltro("nada disso");
    EXPECT_TRUE(modelo.vazia());
    EXPECT_EQ(modelo.rowCount(), 1);
    EXPECT_EQ(modelo.index(0, 0).data().toString(), "Arraste músicas para cá ou clique em + Músicas");
    EXPECT_TRUE(modelo.index(0, 0).data(ModeloDaColecao::papelVazia).toBool());
    EXPECT_EQ(modelo.indiceDaLinha(0), -1);
    EXPECT_EQ(modelo.faixaDaLinha(0), nullptr);
}

TEST(ModeloDaColecao, MixModeLeavesTheReferenceOutAndSortsByScoreStably) {
    MesaDaColecao m;
    // Scores after the reference (128 BPM, 8A, energy 6): equal for "Igual A" and
    // "Igual B", which keep the collection's order.
    m.abrir({m.registro("Longe", "X", 90, "3B", 1), m.registro("Igual A", "X", 128, "8A", 6),
             m.registro("Referência", "X", 128, "8A", 6), m.registro("Perto", "X", 128, "9A", 6),
             m.registro("Igual B", "X", 128, "8A", 6), m.registro("Sem tempo", "X", 0, "8A", 6)});
    ModeloDaColecao& modelo = m.colecao->modelo;

    // Without a reference the mode leaves the order alone.
    modelo.alternarMix();
    EXPECT_EQ(modelo.textoDoMix(), "Combina com: ...");
    EXPECT_EQ(titulos(modelo).size(), 6);
    EXPECT_EQ(titulos(modelo).front(), "Longe");

    ASSERT_EQ(m.carregar(1, 2), "");
    EXPECT_EQ(modelo.referencia(), m.faixa(2));
    EXPECT_EQ(modelo.textoDoMix(), "Combina com: Referência");
    EXPECT_EQ(titulos(modelo), (QStringList{"Igual A", "Igual B", "Perto", "Longe", "Sem tempo"}));
    // Scores show for every row with a tempo.
    EXPECT_EQ(modelo.index(0, ModeloDaColecao::cMix).data().toInt(), 100);
    EXPECT_FALSE(modelo.index(4, ModeloDaColecao::cMix).data().isValid());

    modelo.alternarMix();
    EXPECT_EQ(modelo.textoDoMix(), "Combina com o que toca");
    EXPECT_EQ(titulos(modelo).size(), 6);
    // Off: the reference is listed, without a score of its own.
    EXPECT_FALSE(modelo.index(2, ModeloDaColecao::cMix).data().isValid());
}

TEST(ModeloDaColecao, CellsCarryTheDecksTheKeyAndTheState) {
    MesaDaColecao m;
    auto erro = m.registro("Quebrada", "Y", 0, "", 0);
    erro.estado = "erro: não decodifica";
    erro.duracao = 187.9;
    m.abrir({m.registro("Um", "X", 124.5, "8A", 3), m.registro("Dois", "Y", 124, "12A", 10), erro,
             m.registro("Três", "Z", 124, "3B", 6)});
    ASSERT_EQ(m.carregar(1, 0), "");
    ASSERT_EQ(m.carregar(2, 0), "");
    ModeloDaColecao& modelo = m.colecao->modelo;
    auto celula = [&](int linha, int coluna, int papel = Qt::DisplayRole) {
        return modelo.index(linha, coluna).data(papel);
    };
    EXPECT_EQ(celula(0, ModeloDaColecao::cTitulo, ModeloDaColecao::papelDecks).toInt(), 3);
    EXPECT_EQ(celula(1, ModeloDaColecao::cTitulo, ModeloDaColecao::papelDecks).toInt(), 0);
    EXPECT_EQ(celula(0, ModeloDaColecao::cBpm).toString(), "124.50");
    EXPECT_EQ(celula(2, ModeloDaColecao::cBpm).toString(), "...");
    // 12A goes with 8A? No; 8A with itself, yes; 3B with 8A, no.
    EXPECT_TRUE(celula(0, ModeloDaColecao::cTom, ModeloDaColecao::papelCasa).toBool());
    EXPECT_FALSE(celula(1, ModeloDaColecao::cTom, ModeloDaColecao::papelCasa).toBool());
    EXPECT_FALSE(celula(3, ModeloDaColecao::cTom, ModeloDaColecao::papelCasa).toBool());
    EXPECT_EQ(celula(1, ModeloDaColecao::cTom, ModeloDaColecao::papelCamelot).toString(), "12A");
    EXPECT_EQ(celula(0, ModeloDaColecao::cAnalise).toString(), "analisada");
    EXPECT_EQ(celula(2, ModeloDaColecao::cAnalise).toString(), "erro: não decodifica");
    EXPECT_FALSE(celula(2, ModeloDaColecao::cEnergia).isValid());
    EXPECT_EQ(celula(2, ModeloDaColecao::cTempo).toString(), "3:07");
    EXPECT_EQ(celula(0, ModeloDaColecao::cCues).toInt(), 1);
    EXPECT_EQ(modelo.textoDaBiblioteca(), "4 músicas · 3 analisadas");
}

TEST(ModeloDaColecao, BadgeColoursFollowEnergyAndCamelotNumber) {
    // Energy: hue 120 − (e − 1) × 13 at 75 % / 55 %.
    EXPECT_EQ(ModeloDaColecao::corEnergia(1), QColor::fromHslF(120 / 360.0, 0.75, 0.55));
    EXPECT_EQ(ModeloDaColecao::corEnergia(10), QColor::fromHslF(3 / 360.0, 0.75, 0.55));
    // Key: hue = number × 30 at 70 % / 62 %; 12 wraps to red.
    EXPECT_EQ(ModeloDaColecao::corDoTom("8A"), QColor::fromHslF(240 / 360.0, 0.70, 0.62));
    EXPECT_EQ(ModeloDaColecao::corDoTom("12B"), QColor::fromHslF(0, 0.70, 0.62));
    EXPECT_EQ(ModeloDaColecao::mmss(59.99), "0:59");
}

TEST(ModeloDaColecao, TheCollectionsChangesRepaintAndTheSelectionIsAnIndexIntoTheWholeCollection) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X"), m.registro("Dois", "Y"), m.registro("Três", "Z")});
    ModeloDaColecao& modelo = m.colecao->modelo;
    modelo.selecionar(2);
    modelo.definirFiltro("três");
    EXPECT_EQ(modelo.linhaDoIndice(2), 0);
    EXPECT_TRUE(modelo.index(0, 0).data(ModeloDaColecao::papelSelecionada).toBool());
    m.bib().remover(m.faixa(0));
    EXPECT_EQ(titulos(modelo), QStringList{"Três"});
    EXPECT_EQ(modelo.index(0, ModeloDaColecao::cNumero).data().toInt(), 2);
    EXPECT_EQ(modelo.textoDaBiblioteca(), "2 músicas · 2 analisadas");
}

// The table hears the smallest change: a reset makes it lay out every row
// again, and the collection changes about twice per analysed track.
TEST(ModeloDaColecao, ChangesThatKeepOrAppendRowsDoNotResetTheTable) {
    MesaDaColecao m;
    m.abrir({m.registro("Um", "X", 120), m.registro("Dois", "Y", 120), m.registro("Três", "X", 120)});
    ModeloDaColecao& modelo = m.colecao->modelo;
    struct Caso {
        const char* passo;
        std::function<void()> fazer;
        int resets, inseridas;  // rows inserted, -1 for none
        QStringList esperado;
    };
    const Caso casos[] = {
        {"same rows, a tempo edited",
         [&] {
             ASSERT_TRUE(m.bib().editarGrade(m.faixa(1), [](zunda::library::Faixa& f) {
                 f.bpm = 130;
                 return true;
             }));
             EXPECT_EQ(modelo.index(1, ModeloDaColecao::cBpm).data().toString(), "130.00");
         },
         0,
         -1,
         {"Um", "Dois", "Três"}},
        {"fewer rows", [&] { modelo.definirFiltro("x"); }, 1, -1, {"Um", "Três"}},
        {"rows taken out of the middle come back", [&] { modelo.definirFiltro(""); }, 1, -1, {"Um", "Dois", "Três"}},
        {"one row", [&] { modelo.definirFiltro("um"); }, 1, -1, {"Um"}},
        {"rows after the old ones", [&] { modelo.definirFiltro(""); }, 0, 2, {"Um", "Dois", "Três"}},
        {"no rows", [&] { modelo.definirFiltro("nada"); }, 1, -1, {}},
        {"an artist renamed is searched by the new name",
         [&] {
             ASSERT_TRUE(m.bib().editarGrade(m.faixa(1), [](zunda::library::Faixa& f) {
                 f.artista = "Nada Mais";
                 return true;
             }));
         },
         1,
         -1,
         {"Dois"}},
    };
    for (const Caso& c : casos) {
        QSignalSpy resets(&modelo, &ModeloDaColecao::modelReset);
        QSignalSpy inseridas(&modelo, &ModeloDaColecao::rowsInserted);
        c.fazer();
        EXPECT_EQ(resets.count(), c.resets) << c.passo;
        EXPECT_EQ(inseridas.count() == 1 ? inseridas.at(0).at(2).toInt() - inseridas.at(0).at(1).toInt() + 1 : -1,
                  c.inseridas)
            << c.passo;
        EXPECT_EQ(titulos(modelo), c.esperado) << c.passo;
    }
}

// Keys and tempo ranges are asked for as a DJ types them; album and genre
// are searched as text.
TEST(ModeloDaColecao, SearchTakesCamelotKeysBpmRangesAlbumAndGenre) {
    MesaDaColecao m;
    auto a = m.registro("Um", "X", 126, "8A");
    a.album = "Noites";
    a.genero = "Deep House";
    auto b = m.registro("Dois", "Y", 128.5, "8B");
    b.genero = "Techno";
    auto c = m.registro("Tres", "Z", 131, "12A");
    auto d = m.registro("Quatro", "W", 0, "");
    m.abrir({a, b, c, d});
    ModeloDaColecao& modelo = m.colecao->modelo;
    struct Caso {
        const char* busca;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"8A", {"Um"}},
        {"8b", {"Dois"}},
        {"08A", {"Um"}},
        {"12A", {"Tres"}},
        {"126-130", {"Um", "Dois"}},
        {"130-126", {"Um", "Dois"}},  // either way round
        {"128.5-131", {"Dois", "Tres"}},
        {"126-130 8B", {"Dois"}},  // both must hold
        {"noites", {"Um"}},
        {"house", {"Um"}},
        {"techno 8A", {}},
        {"1-2", {}},  // no record without a tempo falls in a range
    };
    for (const Caso& k : casos) {
        modelo.definirFiltro(QString::fromUtf8(k.busca));
        EXPECT_EQ(titulos(modelo), k.esperado) << k.busca;
    }
}

// A header sorts ascending, then descending, then goes back to the collection's
// order; records without the value stay at the end both ways.
TEST(ModeloDaColecao, SortingByAColumnCyclesAndKeepsEmptyValuesLast) {
    MesaDaColecao m;
    m.abrir({m.registro("Beta", "X", 128, "8A", 3), m.registro("alfa", "Y", 0, "", 0),
             m.registro("Gama", "Z", 124, "3B", 9), m.registro("Delta", "W", 130, "12A", 5)});
    ModeloDaColecao& modelo = m.colecao->modelo;
    const QStringList colecao = {"Beta", "alfa", "Gama", "Delta"};
    struct Caso {
        int coluna;
        QStringList crescente, decrescente;
    };
    const Caso casos[] = {
        {ModeloDaColecao::cTitulo, {"alfa", "Beta", "Delta", "Gama"}, {"Gama", "Delta", "Beta", "alfa"}},
        {ModeloDaColecao::cBpm, {"Gama", "Beta", "Delta", "alfa"}, {"Delta", "Beta", "Gama", "alfa"}},
        {ModeloDaColecao::cTom, {"Gama", "Beta", "Delta", "alfa"}, {"Delta", "Beta", "Gama", "alfa"}},
        {ModeloDaColecao::cEnergia, {"Beta", "Delta", "Gama", "alfa"}, {"Gama", "Delta", "Beta", "alfa"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        modelo.ordenarPor(c.coluna);
        EXPECT_EQ(titulos(modelo), c.crescente);
        EXPECT_TRUE(modelo.crescente());
        modelo.ordenarPor(c.coluna);
        EXPECT_EQ(titulos(modelo), c.decrescente);
        modelo.ordenarPor(c.coluna);
        EXPECT_EQ(titulos(modelo), colecao);
        EXPECT_EQ(modelo.colunaDaOrdem(), -1);
    }
    // The load column does not sort; a search keeps the order.
    modelo.ordenarPor(ModeloDaColecao::cCarregar);
    EXPECT_EQ(modelo.colunaDaOrdem(), -1);
    modelo.ordenarPor(ModeloDaColecao::cBpm);
    modelo.definirFiltro(QStringLiteral("a"));
    EXPECT_EQ(titulos(modelo), (QStringList{"Gama", "Beta", "Delta", "alfa"}));
}
