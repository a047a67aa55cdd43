#include "library/banco/BancoDeFaixas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "MesmasOndas.h"
#include "TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

using namespace zunda::library;
using zunda::platform::BancoSqlite;
using zunda::platform::ErroDoBanco;

namespace {

Faixa completa(const std::string& chave, std::int64_t ordem) {
    Faixa f;
    f.id = 7;  // never stored
    f.ordem = ordem;
    f.chave = chave;
    f.caminho = "/música/" + chave + ".mp3";
    f.arquivo = chave + ".mp3";
    f.tamanho = 4'000'000;
    f.modificadoMs = 1'700'000'000'123;
    f.titulo = "Don't \"stop\"; DROP TABLE faixas; --";
    f.artista = "Zé";
    f.album = "Álbum";
    f.genero = "House";
    f.bitrate = 320;
    f.sampleRate = 48000;
    f.ano = 1999;
    f.numeroDaFaixa = 7;
    f.formato = {"mp4", "alac", 48000, 24};
    f.estado = kPronta;
    f.bpm = 127.99;
    f.primeiroMs = 123.456789;
    f.compassoMs = 123.456789 + 3 * 60000 / 127.99;
    f.tempoVaria = true;
    f.variacaoBpm = 1.25;
    f.tom = Tom{"F#m", 6, true, "11A", 0.375};
    f.duracao = 301.25;
    f.hotCues = {{1, 123.456789, "Intro", 0x25FDE9}, {3, 60'000.5, "", std::nullopt}};
    f.memoria = {{123.456789, "", std::nullopt}, {200'000.25, "Saída", 0xFF007F}};
    f.gradeFixa = true;
    f.gradeTravada = true;
    f.cuesAuto = false;
    f.energia = 7;
    f.secoes = {{123.456789, "Intro"}, {15'123.4, "Drop"}};
    f.loudness = -9.8765;
    f.ms = 812;
    f.cor = 6;
    f.nota = 4;
    f.comentario = "pico às 2h; 'aspas'";
    auto o = std::make_shared<OndasCdj>();
    o->prev400.h.assign(400, 31);
    o->prev400.w.assign(400, 7);
    o->prev100.h.assign(100, 15);
    o->prev1200.assign(1200, {1, 2, 3, 4, 5, 6});
    o->detalhe.h = {1, 2, 3};
    o->detalhe.w = {7, 6, 5};
    o->cor = {{1, 2, 3, 4}, {5, 6, 7, 31}, {0, 0, 0, 0}};
    f.ondas = o;
    f.temOndas = true;
    return f;
}

void esperarIgual(const Faixa& a, const Faixa& b) {
    EXPECT_EQ(a.ordem, b.ordem);
    EXPECT_EQ(a.chave, b.chave);
    EXPECT_EQ(a.caminho, b.caminho);
    EXPECT_EQ(a.arquivo, b.arquivo);
    EXPECT_EQ(a.tamanho, b.tamanho);
    EXPECT_EQ(a.modificadoMs, b.modificadoMs);
    EXPECT_EQ(a.titulo, b.titulo);
    EXPECT_EQ(a.artista, b.artista);
    EXPECT_EQ(a.album, b.album);
    EXPECT_EQ(a.genero, b.genero);
    EXPECT_EQ(a.bitrate, b.bitrate);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.ano, b.ano);
    EXPECT_EQ(a.numeroDaFaixa, b.numeroDaFaixa);
    EXPECT_EQ(a.formato, b.formato);
    EXPECT_EQ(a.estado, b.estado);
    EXPECT_EQ(a.bpm, b.bpm);
    EXPECT_EQ(a.primeiroMs, b.primeiroMs);
    EXPECT_EQ(a.compassoMs, b.compassoMs);
    EXPECT_EQ(a.tempoVaria, b.tempoVaria);
    EXPECT_EQ(a.variacaoBpm, b.variacaoBpm);
    EXPECT_EQ(a.tom, b.tom);
    EXPECT_EQ(a.duracao, b.duracao);
    ASSERT_EQ(a.hotCues.size(), b.hotCues.size());
    for (std::size_t i = 0; i < a.hotCues.size(); ++i) {
        EXPECT_EQ(a.hotCues[i].hot, b.hotCues[i].hot);
        EXPECT_EQ(a.hotCues[i].ms, b.hotCues[i].ms);
        EXPECT_EQ(a.hotCues[i].nome, b.hotCues[i].nome);
        EXPECT_EQ(a.hotCues[i].cor, b.hotCues[i].cor);
    }
    ASSERT_EQ(a.memoria.size(), b.memoria.size());
    for (std::size_t i = 0; i < a.memoria.size(); ++i) {
        EXPECT_EQ(a.memoria[i].ms, b.memoria[i].ms);
        EXPECT_EQ(a.memoria[i].nome, b.memoria[i].nome);
        EXPECT_EQ(a.memoria[i].cor, b.memoria[i].cor);
    }
    EXPECT_EQ(a.gradeFixa, b.gradeFixa);
    EXPECT_EQ(a.gradeTravada, b.gradeTravada);
    EXPECT_EQ(a.cuesAuto, b.cuesAuto);
    EXPECT_EQ(a.energia, b.energia);
    EXPECT_EQ(a.secoes, b.secoes);
    EXPECT_EQ(a.loudness, b.loudness);
    EXPECT_EQ(a.ms, b.ms);
    EXPECT_EQ(a.cor, b.cor);
    EXPECT_EQ(a.nota, b.nota);
    EXPECT_EQ(a.comentario, b.comentario);
}

}  // namespace

TEST(BancoDeFaixas, EveryFieldComesBackExactlyAndWaveformsOnlyWhenAsked) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "banco.sqlite3";
    const Faixa f = completa("a", 5);
    Faixa semNada;
    semNada.chave = "b";
    semNada.ordem = 6;
    {
        BancoDeFaixas banco(arquivo);
        banco.guardar(f);
        banco.guardar(semNada);
    }
    BancoDeFaixas banco(arquivo);
    const std::vector<Faixa> lidas = banco.lerTodas();
    ASSERT_EQ(lidas.size(), 2u);
    esperarIgual(lidas[0], f);
    EXPECT_EQ(lidas[0].id, 0);
    EXPECT_EQ(lidas[0].ondas, nullptr) << "waveforms stay in the store until asked for";
    EXPECT_TRUE(lidas[0].temOndas);
    const auto ondas = banco.lerOndas("a");
    ASSERT_TRUE(ondas);
    EXPECT_TRUE(zunda::testing::mesmasOndas(*ondas, *f.ondas));

    esperarIgual(lidas[1], semNada);
    EXPECT_FALSE(lidas[1].tom);
    EXPECT_FALSE(lidas[1].cuesAuto) << "absent until the first analysis";
    EXPECT_FALSE(lidas[1].temOndas);
    EXPECT_FALSE(banco.lerOndas("b"));
}

TEST(BancoDeFaixas, OrderedByOrdemAndOneRowPerKey) {
    zunda::testing::TempDir dir;
    BancoDeFaixas banco(dir.path() / "banco.sqlite3");
    Faixa c = completa("c", 30), a = completa("a", 10), b = completa("b", 20);
    const Faixa* lote[] = {&c, &a, &b};
    banco.guardar(lote);
    b.titulo = "outro título";
    b.ondas.reset();  // not in memory: the stored waveforms stay
    banco.guardar(b);
    const auto lidas = banco.lerTodas();
    ASSERT_EQ(lidas.size(), 3u);
    EXPECT_EQ(lidas[0].chave, "a");
    EXPECT_EQ(lidas[1].chave, "b");
    EXPECT_EQ(lidas[1].titulo, "outro título");
    EXPECT_TRUE(lidas[1].temOndas);
    EXPECT_EQ(lidas[2].chave, "c");

    b.temOndas = false;  // a track without waveforms drops the stored ones
    banco.guardar(b);
    EXPECT_FALSE(banco.lerOndas("b"));

    banco.remover("a");
    EXPECT_EQ(banco.lerTodas().size(), 2u);
    EXPECT_FALSE(banco.lerOndas("a"));
    banco.remover("nao-existe");  // nothing to do, no failure
}

// Two programs importing at once, each giving places from its own count: one
// row per file, the place it got first, and no two rows in one place.
TEST(BancoDeFaixas, TwoWritersAtOnceKeepOneRowAndOnePlaceEach) {
    zunda::testing::TempDir dir;
    BancoDeFaixas um(dir.path() / "banco.sqlite3"), outro(dir.path() / "banco.sqlite3");
    Faixa a = completa("a", 1), b = completa("b", 2), mesmaA = completa("a", 5), c = completa("c", 1),
          d = completa("d", 2);
    const Faixa* primeiro[] = {&a, &b};
    const Faixa* segundo[] = {&mesmaA, &c, &d};
    um.guardar(primeiro);
    outro.guardar(segundo);
    const auto lidas = um.lerTodas();
    ASSERT_EQ(lidas.size(), 4u);
    std::set<std::int64_t> lugares;
    for (const Faixa& f : lidas)
        lugares.insert(f.ordem);
    EXPECT_EQ(lugares.size(), 4u) << "two tracks in one place";
    EXPECT_EQ(lidas[0].chave, "a");
    EXPECT_EQ(lidas[0].ordem, 1) << "a file keeps the place it got first";
    EXPECT_EQ(lidas[1].chave, "b");

    // A changed file keeps its place when its row moves to the new key.
    Faixa nova = completa("b2", 2);
    um.substituir("b", nova);
    EXPECT_EQ(um.lerTodas()[1].chave, "b2");
}

// A damaged page the track list does not read (here the waveforms' table):
// the rows would read back and the damaged bytes go on to a drive. The file is
// checked first and refused, naming the check.
TEST(BancoDeFaixas, ADamagedFileIsRefusedBeforeItsTracksAreRead) {
    zunda::testing::TempDir dir;
    const std::filesystem::path arquivo = dir.path() / "banco.sqlite3";
    {
        BancoDeFaixas banco(arquivo);
        Faixa a = completa("a", 1), b = completa("b", 2);
        const Faixa* lote[] = {&a, &b};
        banco.guardar(lote);
        EXPECT_EQ(banco.lerTodas().size(), 2u);
    }
    std::int64_t pagina = 0, tamanho = 0;
    {
        BancoSqlite db(arquivo);
        try {
            auto st = db.prepare("SELECT pageno FROM dbstat WHERE name = 'ondas' AND pagetype = 'leaf' LIMIT 1");
            ASSERT_TRUE(st.step());
            pagina = st.integer(0);
        } catch (const ErroDoBanco&) {
            GTEST_SKIP() << "this SQLite has no dbstat table to find a page by";
        }
        auto st = db.prepare("PRAGMA page_size");
        ASSERT_TRUE(st.step());
        tamanho = st.integer(0);
    }
    {
        std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp((pagina - 1) * tamanho);
        const std::string lixo(static_cast<std::size_t>(tamanho), '\xFF');
        f.write(lixo.data(), static_cast<std::streamsize>(lixo.size()));
    }
    BancoDeFaixas banco(arquivo);
    try {
        banco.lerTodas();
        ADD_FAILURE() << "a damaged file was read";
    } catch (const ErroDoBanco& e) {
        EXPECT_NE(std::string(e.what()).find("a conferência de integridade do SQLite falhou"), std::string::npos)
            << e.what();
    }
}

TEST(BancoDeFaixas, FailuresAreStoredUnlessTheyWouldHideAGoodAnalysis) {
    zunda::testing::TempDir dir;
    BancoDeFaixas banco(dir.path() / "banco.sqlite3");
    Faixa pronta = completa("p", 1);
    banco.guardar(pronta);
    pronta.estado = "erro: não decodifica";
    banco.guardar(pronta);
    Faixa nova = completa("n", 2);
    nova.estado = kAnalisando;
    banco.guardar(nova);
    Faixa ruim = completa("r", 3);
    ruim.estado = "erro: não é um arquivo de áudio reconhecido";
    banco.guardar(ruim);
    const auto lidas = banco.lerTodas();
    EXPECT_EQ(lidas[0].estado, kPronta) << "a failed re-analysis keeps the last good state";
    EXPECT_EQ(lidas[1].estado, kNaFila) << "a track never analysed comes back queued";
    EXPECT_EQ(lidas[2].estado, ruim.estado) << "a file that does not decode keeps its reason";
}

TEST(BancoDeFaixas, ReplacingMovesTheRowToItsNewKeyInOneStep) {
    zunda::testing::TempDir dir;
    BancoDeFaixas banco(dir.path() / "banco.sqlite3");
    banco.guardar(completa("velha", 1));
    banco.guardar(completa("outra", 2));
    Faixa f = completa("nova", 1);
    f.ondas.reset();
    f.temOndas = false;
    banco.substituir("velha", f);
    const auto lidas = banco.lerTodas();
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].chave, "nova");
    EXPECT_FALSE(lidas[0].temOndas) << "the old file's waveforms went with its row";
    EXPECT_FALSE(banco.lerOndas("velha"));
    EXPECT_TRUE(banco.lerOndas("outra"));
}

TEST(BancoDeFaixas, SchemaIsVersionedAndSharesTheFileWithTheSettings) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "banco.sqlite3";
    {
        zunda::platform::SqliteKeyValueStore kv(arquivo);
        ASSERT_TRUE(kv.set("radazeza.analise", "{}"));
    }
    {
        BancoDeFaixas banco(arquivo);
        EXPECT_EQ(banco.database().userVersion(), BancoDeFaixas::kVersao);
        banco.guardar(completa("a", 1));
    }
    {
        BancoDeFaixas banco(arquivo);  // opening again migrates nothing and loses nothing
        EXPECT_EQ(banco.lerTodas().size(), 1u);
        BancoSqlite db(arquivo);
        auto modo = db.prepare("PRAGMA journal_mode");
        ASSERT_TRUE(modo.step());
        EXPECT_EQ(modo.text(0), "wal");
    }
    zunda::platform::SqliteKeyValueStore kv(arquivo);
    EXPECT_EQ(kv.get("radazeza.analise"), "{}");

    // A file of version 1 gains the new columns, empty, and keeps its rows.
    {
        BancoSqlite db(arquivo);
        for (const char* c : {"conteiner", "codec", "bits", "ano", "numero_da_faixa", "loudness", "compasso_ms",
                              "tempo_varia", "variacao_bpm", "cor", "nota", "comentario", "grade_fixa"})
            db.exec(std::string("ALTER TABLE faixas DROP COLUMN ") + c);
        db.exec("DROP TABLE entradas; DROP TABLE listas;");
        db.setUserVersion(1);
    }
    {
        BancoDeFaixas banco(arquivo);
        EXPECT_EQ(banco.database().userVersion(), BancoDeFaixas::kVersao);
        const std::vector<Faixa> lidas = banco.lerTodas();
        ASSERT_EQ(lidas.size(), 1u);
        EXPECT_EQ(lidas[0].titulo, completa("a", 1).titulo);
        EXPECT_TRUE(lidas[0].formato.conteiner.empty());
        EXPECT_EQ(lidas[0].ano, 0);
        EXPECT_FALSE(lidas[0].loudness) << "not measured yet: the next analysis measures it";
        EXPECT_FALSE(lidas[0].compassoMs) << "bar 1 unknown: the first beat";
        EXPECT_EQ(lidas[0].compasso(), lidas[0].primeiroMs);
        EXPECT_FALSE(lidas[0].tempoVaria);
        EXPECT_EQ(lidas[0].cor, 0);
        EXPECT_EQ(lidas[0].nota, 0);
        EXPECT_TRUE(lidas[0].comentario.empty());
        EXPECT_FALSE(lidas[0].gradeFixa);
        EXPECT_TRUE(banco.lerListas().empty());
        // The new tables work in the migrated file.
        ArvoreDeListas arvore;
        banco.mudarListas(arvore.criar("Sexta", 0, false));
        banco.mudarListas(arvore.acrescentar(1, {"a"}));
        ASSERT_EQ(banco.lerListas().size(), 1u);
        EXPECT_EQ(banco.lerListas()[0].faixas, std::vector<std::string>{"a"});
    }

    BancoSqlite(arquivo).setUserVersion(BancoDeFaixas::kVersao + 1);
    EXPECT_THROW(BancoDeFaixas{arquivo}, ErroDoBanco) << "a newer program's file is left alone";
    EXPECT_EQ(BancoSqlite(arquivo).userVersion(), BancoDeFaixas::kVersao + 1);
}

TEST(BancoDeFaixas, DamagedCueListsReadAsEmptyInsteadOfFailingTheRestore) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "banco.sqlite3";
    BancoDeFaixas banco(arquivo);
    banco.guardar(completa("a", 1));
    banco.database().exec("UPDATE faixas SET hot_cues = 'não é json', secoes = '{\"x\":1}'");
    banco.database().exec("UPDATE ondas SET dados = x'5A4F01FF'");
    const auto lidas = banco.lerTodas();
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_TRUE(lidas[0].hotCues.empty());
    EXPECT_TRUE(lidas[0].secoes.empty());
    EXPECT_EQ(lidas[0].memoria.size(), 2u) << "an undamaged list next to it stays";
    EXPECT_FALSE(banco.lerOndas("a"));
}

TEST(BancoDeFaixas, PlaylistTreeComesBackAndFollowsItsTracks) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "banco.sqlite3";
    ArvoreDeListas arvore;
    {
        BancoDeFaixas banco(arquivo);
        for (const char* c : {"a", "b", "c"})
            banco.guardar(completa(c, c[0]));
        // A child written before its folder (one import's order) still comes back under it.
        const auto pasta = arvore.criar("Casamentos", 0, true);
        const auto criada = arvore.criar("Pista", pasta.criada, false);
        banco.mudarListas(criada);
        banco.mudarListas(pasta);
        const std::int64_t pista = criada.criada;
        banco.mudarListas(arvore.criar("Aquecimento", 0, false));
        banco.mudarListas(arvore.acrescentar(pista, {"c", "a", "b"}));
        banco.mudarListas(arvore.acrescentar(3, {"a"}));
        banco.mudarListas(arvore.reordenar(pista, {"b"}, 0));
    }
    BancoDeFaixas banco(arquivo);
    {
        ArvoreDeListas lida;
        EXPECT_TRUE(lida.carregar(banco.lerListas()).vazia()) << "a tree the store keeps needs no repair";
        ASSERT_EQ(lida.tamanho(), 3u);
        const ListaDeReproducao* pista = lida.porCaminho("Casamentos/Pista");
        ASSERT_NE(pista, nullptr);
        EXPECT_EQ(pista->faixas, (std::vector<std::string>{"b", "c", "a"}));
        EXPECT_EQ(lida.porCaminho("Aquecimento")->faixas, std::vector<std::string>{"a"});
    }

    // A track whose file changed keeps its places; a track removed leaves every playlist, which stay.
    Faixa nova = completa("a2", 'a');
    banco.substituir("a", nova);
    banco.remover("c");
    ArvoreDeListas lida;
    lida.carregar(banco.lerListas());
    EXPECT_EQ(lida.porCaminho("Casamentos/Pista")->faixas, (std::vector<std::string>{"b", "a2"}));
    EXPECT_EQ(lida.porCaminho("Aquecimento")->faixas, std::vector<std::string>{"a2"});

    // Deleting the folder takes its playlists and their entries, never a track.
    banco.mudarListas(lida.apagar(lida.porCaminho("Casamentos")->id));
    ArvoreDeListas depois;
    depois.carregar(banco.lerListas());
    EXPECT_EQ(depois.tamanho(), 1u);
    EXPECT_EQ(depois.porCaminho("Aquecimento")->posicao, 0) << "the sibling moved up";
    EXPECT_EQ(banco.lerTodas().size(), 2u);
    BancoSqlite db(arquivo);
    auto st = db.prepare("SELECT COUNT(*) FROM entradas");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1) << "no entry of a deleted playlist is left behind";
}
