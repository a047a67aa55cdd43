// The collection's rules with a scripted analysis in place of the real one, so
// every case is quick and exact. BibliotecaArquivosTest runs the real thing.
#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "AmbienteDaBiblioteca.h"
#include "MesmasOndas.h"
#include "library/EdicaoDaGrade.h"

using namespace zunda::library;
using namespace zunda::testing;
using zunda::platform::ManualDispatcher;

namespace {

class BibliotecaTest : public ::testing::Test {
protected:
    Biblioteca::Opcoes opcoes() {
        Biblioteca::Opcoes o;
        o.banco = dir.path() / "banco.sqlite3";
        o.analise = analise.funcao();
        // One worker: these cases pin the queue's order; BibliotecaEmParaleloTest runs several.
        o.trabalhadores = 1;
        return zunda::testes::comPlataforma(o);
    }
    std::filesystem::path musica(const std::string& nome) { return arquivoFalso(dir.path() / "musica", nome); }

    TempDir dir;
    AnaliseRoteirizada analise;  // outlives every collection of the test
    ManualDispatcher ui;
};

std::vector<std::string> titulos(const Biblioteca& b) {
    std::vector<std::string> r;
    for (const auto& f : b.faixas())
        r.push_back(f->titulo);
    return r;
}

}  // namespace

TEST_F(BibliotecaTest, ImportTakesEachMusicFileOnceInTheGivenOrder) {
    Biblioteca b(ui, opcoes());
    Contador eventos(b);
    const auto a = musica("Artist - Title - Extended Mix.mp3");
    const auto novas = b.adicionar({a, musica("song.MP3"), musica("song.wma"), musica("song.opus"), a,
                                    dir.path() / "nao-existe.mp3", musica("Title.flac")});
    ASSERT_EQ(novas.size(), 3u);
    EXPECT_EQ(eventos.mudou, 2) << "one for the whole import, one for the first analysis starting";
    EXPECT_EQ(b.adicionar({a}).size(), 0u) << "dropping the same file again adds nothing";
    EXPECT_EQ(eventos.mudou, 2);

    ASSERT_EQ(b.faixas().size(), 3u);
    const Faixa& f = *b.faixas()[0];
    EXPECT_EQ(f.id, 1);
    EXPECT_EQ(f.artista, "Artist");
    EXPECT_EQ(f.titulo, "Title - Extended Mix") << "the version stays, as on the deck";
    EXPECT_EQ(f.arquivo, "Artist - Title - Extended Mix.mp3");
    EXPECT_EQ(f.caminho, std::filesystem::absolute(a).string());
    EXPECT_EQ(f.estado, kAnalisando) << "the first of the queue starts at once";
    EXPECT_EQ(b.faixas()[1]->estado, kNaFila);
    EXPECT_EQ(b.faixas()[2]->id, 3);
    EXPECT_EQ(b.faixas()[2]->artista, "");
    EXPECT_EQ(b.faixas()[2]->titulo, "Title");
    EXPECT_LT(b.faixas()[0]->ordem, b.faixas()[1]->ordem);
    EXPECT_LT(b.faixas()[1]->ordem, b.faixas()[2]->ordem);
    for (const auto& g : b.faixas()) {
        EXPECT_EQ(g->bpm, 0);
        EXPECT_TRUE(g->hotCues.empty());
        EXPECT_FALSE(g->tom);
    }

    // A second import in the same millisecond still sorts after the first.
    b.adicionar({musica("x.wav")});
    b.adicionar({musica("y.wav")});
    EXPECT_LT(b.faixas()[2]->ordem, b.faixas()[3]->ordem);
    EXPECT_LT(b.faixas()[3]->ordem, b.faixas()[4]->ordem);
}

TEST_F(BibliotecaTest, OneAnalysisAtATimeInQueueOrderWithItsEvents) {
    Biblioteca b(ui, opcoes());
    Contador eventos(b);
    int maisDeUma = 0;
    b.on("mudou", [&] {
        int n = 0;
        for (const auto& f : b.faixas())
            n += f->estado == kAnalisando;
        maisDeUma += n > 1;
    });
    b.adicionar({musica("1.mp3"), musica("2.mp3"), musica("3.mp3")});
    EXPECT_EQ(b.pendentes(), 3);
    esperarFila(b, ui);
    EXPECT_EQ(maisDeUma, 0);
    EXPECT_EQ(analise.vistos(), (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3"}));
    ASSERT_EQ(eventos.analisadas.size(), 3u);
    EXPECT_EQ(eventos.analisadas[0], b.faixas()[0]);
    EXPECT_EQ(eventos.analisadas[2], b.faixas()[2]);
    EXPECT_EQ(b.prontas().size(), 3u);

    const Faixa& f = *b.faixas()[0];
    EXPECT_EQ(f.estado, kPronta);
    EXPECT_EQ(f.bpm, 128);
    EXPECT_EQ(f.primeiroMs, 250);
    ASSERT_TRUE(f.tom);
    EXPECT_EQ(f.tom->camelot, "8A");
    EXPECT_EQ(f.duracao, 180);
    EXPECT_EQ(f.energia, 6);
    EXPECT_EQ(f.ms, 5);
    EXPECT_TRUE(f.temOndas);
    const auto ondas = b.ondasEsperando(f);
    ASSERT_TRUE(ondas);
    EXPECT_EQ(ondas->detalhe.h.size(), 300u);
}

TEST_F(BibliotecaTest, AutomaticHotCuesComeFromTheSections) {
    auto secoes = [](int n) {
        std::vector<Secao> s;
        for (int i = 0; i < n; ++i)
            s.push_back({1000.0 * i + 0.5, i == 0 ? "Intro" : "Drop"});
        return s;
    };
    analise.porNome["dez.mp3"] = analise.padrao;
    analise.porNome["dez.mp3"].resposta.secoes = secoes(10);
    analise.porNome["nenhuma.mp3"] = analise.padrao;
    analise.porNome["nenhuma.mp3"].resposta.secoes = {};
    analise.porNome["nenhuma.mp3"].resposta.primeiroMs = 42.5;

    Biblioteca b(ui, opcoes());
    b.adicionar({musica("dez.mp3"), musica("nenhuma.mp3")});
    esperarFila(b, ui);

    const Faixa& dez = *b.faixas()[0];
    ASSERT_EQ(dez.hotCues.size(), 8u) << "only the first 8 sections become pads";
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dez.hotCues[i].hot, i + 1);
        EXPECT_EQ(dez.hotCues[i].ms, 1000.0 * i + 0.5);
    }
    EXPECT_EQ(dez.hotCues[0].nome, "Intro");
    EXPECT_EQ(dez.cuesAuto, true);
    ASSERT_EQ(dez.memoria.size(), 1u);
    EXPECT_EQ(dez.memoria[0].ms, 250);

    const Faixa& nenhuma = *b.faixas()[1];
    ASSERT_EQ(nenhuma.hotCues.size(), 1u) << "no sections: one Intro at the first beat";
    EXPECT_EQ(nenhuma.hotCues[0].hot, 1);
    EXPECT_EQ(nenhuma.hotCues[0].ms, 42.5);
    EXPECT_EQ(nenhuma.hotCues[0].nome, "Intro");
    EXPECT_EQ(nenhuma.memoria[0].ms, 42.5);
}

TEST_F(BibliotecaTest, HandSetCuesSurviveReanalysisAndAutomaticOnesAreReplaced) {
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("mao.mp3"), musica("auto.mp3"), musica("limpa.mp3")});
        esperarFila(b, ui);
        // What a deck's cue write-back does.
        Faixa& mao = *b.faixas()[0];
        mao.hotCues = {{2, 777.5, "Meu"}};
        mao.memoria = {{777.5}};
        mao.cuesAuto = false;
        ASSERT_TRUE(b.guardar(mao));
        Faixa& limpa = *b.faixas()[2];
        limpa.hotCues.clear();
        limpa.cuesAuto = false;
        ASSERT_TRUE(b.guardar(limpa));
    }
    // New sections for the second analysis, after a restart.
    analise.padrao.resposta.secoes = {{500, "Intro"}, {9000, "Break"}};
    analise.padrao.resposta.primeiroMs = 500;
    Biblioteca b(ui, opcoes());
    b.restaurar();
    for (const auto& f : b.faixas())
        b.analisar(f);
    esperarFila(b, ui);

    const Faixa& mao = *b.faixas()[0];
    ASSERT_EQ(mao.hotCues.size(), 1u);
    EXPECT_EQ(mao.hotCues[0].hot, 2);
    EXPECT_EQ(mao.hotCues[0].ms, 777.5);
    EXPECT_EQ(mao.hotCues[0].nome, "Meu");
    EXPECT_EQ(mao.cuesAuto, false);
    EXPECT_EQ(mao.memoria[0].ms, 777.5) << "a memory cue is never replaced";
    EXPECT_EQ(mao.primeiroMs, 500) << "the analysis itself is new";

    const Faixa& automatica = *b.faixas()[1];
    ASSERT_EQ(automatica.hotCues.size(), 2u);
    EXPECT_EQ(automatica.hotCues[1].nome, "Break");
    EXPECT_EQ(automatica.hotCues[1].ms, 9000);
    EXPECT_EQ(automatica.memoria[0].ms, 250) << "kept from the first analysis";

    const Faixa& limpa = *b.faixas()[2];
    ASSERT_EQ(limpa.hotCues.size(), 2u) << "cleared hand cues get automatic ones again";
    EXPECT_EQ(limpa.cuesAuto, true);
}

// A grid the DJ fixed is stored at once and outlives a restart and a new
// analysis; one left alone takes the new analysis's.
TEST_F(BibliotecaTest, AGridEditedByHandIsStoredAndSurvivesReanalysis) {
    double bpmOriginal = 0;
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("editada.mp3"), musica("intacta.mp3"), musica("fora.mp3")});
        esperarFila(b, ui);
        bpmOriginal = b.faixas()[0]->bpm;
        int mudou = 0;
        b.on("mudou", [&] { ++mudou; });
        ASSERT_TRUE(b.editarGrade(b.faixas()[0], zunda::library::metadeDoTempo));
        EXPECT_EQ(mudou, 1);
        EXPECT_TRUE(b.editarGrade(b.faixas()[0], [](Faixa& f) { return zunda::library::travarGrade(f, true); }));
        // Refused edits change nothing and say nothing.
        EXPECT_FALSE(b.editarGrade(b.faixas()[0], zunda::library::dobrarTempo));
        EXPECT_EQ(mudou, 2);
        // A record that left the collection is not written back.
        const auto fora = b.faixas()[2];
        b.remover(fora);
        EXPECT_FALSE(b.editarGrade(fora, zunda::library::dobrarTempo));
    }
    analise.padrao.resposta.bpm = 140;
    analise.padrao.resposta.primeiroMs = 500;
    Biblioteca b(ui, opcoes());
    b.restaurar();
    ASSERT_EQ(b.faixas().size(), 2u);
    for (const auto& f : b.faixas())
        b.analisar(f);
    esperarFila(b, ui);
    const Faixa& editada = *b.faixas()[0];
    EXPECT_DOUBLE_EQ(editada.bpm, std::round(bpmOriginal / 2 * 100) / 100);
    EXPECT_TRUE(editada.gradeFixa);
    EXPECT_TRUE(editada.gradeTravada);
    const Faixa& intacta = *b.faixas()[1];
    EXPECT_DOUBLE_EQ(intacta.bpm, 140);
    EXPECT_EQ(intacta.primeiroMs, 500);
}

TEST_F(BibliotecaTest, AFailedAnalysisMarksItsTrackAndTheQueueGoesOn) {
    {
        Biblioteca b(ui, opcoes());
        Contador eventos(b);
        b.adicionar({musica("a.mp3"), musica("ruim.mp3"), musica("explode.mp3"), musica("b.mp3")});
        esperarFila(b, ui);
        EXPECT_EQ(b.faixas()[0]->estado, kPronta);
        EXPECT_EQ(b.faixas()[1]->estado, "erro: não decodifica");
        EXPECT_EQ(b.faixas()[2]->estado, "erro: explodiu");
        EXPECT_EQ(b.faixas()[3]->estado, kPronta);
        EXPECT_EQ(eventos.analisadas.size(), 4u) << "a failure is an analysis that finished too";
        EXPECT_EQ(b.prontas().size(), 2u);
        EXPECT_TRUE(b.faixas()[1]->hotCues.empty());
    }
    // The failures were stored with their reasons: a restart does not decode them again…
    {
        Biblioteca b(ui, opcoes());
        EXPECT_EQ(b.restaurar(), 4);
        EXPECT_EQ(b.faixas()[1]->estado, "erro: não decodifica");
        EXPECT_EQ(b.faixas()[2]->estado, "erro: explodiu");
        EXPECT_EQ(b.pendentes(), 0);
    }
    // …until the file changes, or the user asks for it.
    arquivoFalso(dir.path() / "musica", "ruim.mp3", "outros bytes");
    Biblioteca b(ui, opcoes());
    b.restaurar();
    EXPECT_EQ(b.pendentes(), 1);
    EXPECT_EQ(b.faixas()[1]->tamanho, 12);
    EXPECT_EQ(b.faixas()[1]->chave, identificar(dir.path() / "musica/ruim.mp3")->chave);
    b.analisar(b.faixas()[2]);
    esperarFila(b, ui);
    const auto vistos = analise.vistos();
    EXPECT_EQ(std::vector<std::string>(vistos.begin() + 4, vistos.end()),
              (std::vector<std::string>{"ruim.mp3", "explode.mp3"}));
}

TEST_F(BibliotecaTest, AKeyOfConfidenceZeroIsStoredAsNoKey) {
    AnaliseDoArquivo silencio = analise.padrao;
    silencio.resposta.bpm = 0;
    silencio.resposta.tom = Tom{};  // "C", "8B", confidence 0: what an empty chroma gives
    analise.porNome["silencio.mp3"] = silencio;
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("silencio.mp3"), musica("a.mp3")});
        esperarFila(b, ui);
    }
    Biblioteca b(ui, opcoes());
    b.restaurar();
    EXPECT_FALSE(b.faixas()[0]->tom);
    ASSERT_TRUE(b.faixas()[1]->tomConhecido());
    EXPECT_EQ(b.faixas()[1]->tomConhecido()->camelot, "8A");
    // A record stored before this rule still shows no key.
    Faixa antiga;
    antiga.tom = Tom{};
    EXPECT_EQ(antiga.tomConhecido(), nullptr);
}

TEST_F(BibliotecaTest, AChangedFileImportedAgainIsTheSameTrackWithItsCues) {
    const auto a = musica("a.mp3");
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({a});
        esperarFila(b, ui);
        Faixa& f = *b.faixas()[0];
        f.hotCues = {{2, 777.5, "Meu"}};
        f.cuesAuto = false;
        ASSERT_TRUE(b.guardar(f));
    }
    arquivoFalso(dir.path() / "musica", "a.mp3", "bytes com tags novas");  // new size and time
    {
        Biblioteca b(ui, opcoes());
        b.restaurar();
        EXPECT_TRUE(b.adicionar({a}).empty()) << "nothing new";
        ASSERT_EQ(b.atualizadas.size(), 1u);
        ASSERT_EQ(b.faixas().size(), 1u);
        const Faixa& f = *b.faixas()[0];
        EXPECT_EQ(f.chave, identificar(a)->chave);
        EXPECT_EQ(b.porChave(f.chave).get(), &f);
        esperarFila(b, ui);
        EXPECT_EQ(f.estado, kPronta);
        EXPECT_EQ(f.hotCues.at(0).nome, "Meu");
    }
    Biblioteca b(ui, opcoes());
    EXPECT_EQ(b.restaurar(), 1) << "the row moved to the new key";
    EXPECT_EQ(b.faixas()[0]->hotCues.at(0).nome, "Meu");
    EXPECT_TRUE(b.ondasEsperando(*b.faixas()[0]));
    EXPECT_EQ(analise.vistos(), (std::vector<std::string>{"a.mp3", "a.mp3"}));
}

TEST_F(BibliotecaTest, RestoreBringsBackOrderCuesAndAnalysisWithoutAnalysingAgain) {
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("c.mp3"), musica("a.mp3"), musica("b.mp3")});
        esperarFila(b, ui);
        b.adicionar({musica("espera.mp3")});  // killed before its analysis
    }
    const std::size_t antes = analise.vistos().size();
    Biblioteca b(ui, zunda::testes::comPlataforma(Biblioteca::Opcoes{opcoes().banco, true, analise.funcao(), false}));
    Contador eventos(b);
    // A file imported again before the restore finished is not doubled.
    b.adicionar({dir.path() / "musica" / "a.mp3"});
    EXPECT_EQ(b.restaurar(), 4);
    EXPECT_EQ(eventos.mudou, 2);
    EXPECT_EQ(titulos(b), (std::vector<std::string>{"a", "c", "b", "espera"}));
    const Faixa& c = *b.faixas()[1];
    EXPECT_EQ(c.id, 2);
    EXPECT_EQ(c.estado, kPronta);
    EXPECT_EQ(c.bpm, 128);
    EXPECT_EQ(c.tom->nome, "Am");
    EXPECT_EQ(c.energia, 6);
    ASSERT_EQ(c.hotCues.size(), 3u);
    EXPECT_EQ(c.hotCues[2].nome, "Break");
    EXPECT_EQ(c.memoria.size(), 1u);
    EXPECT_FALSE(c.faltando);
    EXPECT_EQ(c.ondas, nullptr);
    const auto ondas = b.ondasEsperando(c);
    ASSERT_TRUE(ondas);
    EXPECT_TRUE(mesmasOndas(*ondas, analise.padrao.resposta.ondas));
    EXPECT_EQ(b.faixas()[3]->estado, kNaFila);
    EXPECT_EQ(b.pendentes(), 2) << "the re-imported a.mp3 and the unfinished one; nothing ready is redone";
    EXPECT_EQ(analise.vistos().size(), antes);
}

TEST_F(BibliotecaTest, RestoreWithoutWaitingReadsOnItsOwnThreadAndArrivesThroughTheUiThread) {
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("c.mp3"), musica("a.mp3"), musica("b.mp3")});
        esperarFila(b, ui);
    }
    std::filesystem::remove(dir.path() / "musica" / "b.mp3");
    {
        Biblioteca b(ui, opcoes());
        Contador eventos(b);
        int lidas = -1;
        b.restaurarSemEsperar([&](int n) { lidas = n; });
        EXPECT_TRUE(b.restaurando());
        // Imported while the records are read: not doubled when they arrive.
        b.adicionar({dir.path() / "musica" / "a.mp3"});
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"a"})) << "nothing arrives before the UI thread takes it";
        ASSERT_TRUE(esperarAte(ui, [&] { return lidas >= 0; }));
        EXPECT_FALSE(b.restaurando());
        EXPECT_EQ(lidas, 3);
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"a", "c", "b"}));
        EXPECT_EQ(b.faixas()[1]->estado, kPronta);
        EXPECT_TRUE(b.faixas()[2]->faltando) << "the file's absence is found on the reading thread too";
        EXPECT_GE(eventos.mudou, 2);
    }
    // Destroyed while it reads: the reading thread is joined and its records go nowhere.
    for (int i = 0; i < 20; ++i) {
        Biblioteca b(ui, opcoes());
        b.restaurarSemEsperar([](int) { ADD_FAILURE() << "a destroyed collection heard back"; });
    }
    ui.runPending();
    // Without a store there is nothing to read, and nothing is promised.
    Biblioteca::Opcoes semBanco = opcoes();
    semBanco.usarBanco = false;
    Biblioteca b(ui, semBanco);
    b.restaurarSemEsperar([](int) { ADD_FAILURE(); });
    EXPECT_FALSE(b.restaurando());
}

TEST_F(BibliotecaTest, RemovalRenumbersAndForgetsTheStoredRecordButNotTheFile) {
    const auto arquivos =
        std::vector{musica("1.mp3"), musica("2.mp3"), musica("3.mp3"), musica("4.mp3"), musica("5.mp3")};
    {
        Biblioteca b(ui, opcoes());
        b.adicionar(arquivos);
        esperarFila(b, ui);
        Contador eventos(b);
        const auto terceira = b.faixas()[2];
        b.remover(terceira);
        EXPECT_EQ(eventos.mudou, 1);
        terceira->hotCues.clear();  // a deck still holding it edits its cues
        EXPECT_FALSE(b.guardar(*terceira)) << "a removed track does not come back into the store";
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"1", "2", "4", "5"}));
        EXPECT_EQ(b.faixas()[2]->id, 3);
        EXPECT_EQ(b.faixas()[3]->id, 4);
        EXPECT_TRUE(std::filesystem::exists(arquivos[2]));

        // Removed while its analysis runs: the result is not stored (that would bring it back).
        b.analisar(b.faixas()[0]);
        b.analisar(b.faixas()[1]);  // queued behind it: dropped when its turn comes
        ASSERT_EQ(b.faixas()[0]->estado, kAnalisando);
        b.remover(b.faixas()[1]);
        b.remover(b.faixas()[0]);
        esperarFila(b, ui);
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"4", "5"}));
    }
    Biblioteca b(ui, opcoes());
    EXPECT_EQ(b.restaurar(), 2);
    EXPECT_EQ(titulos(b), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(analise.vistos().size(), 6u) << "five imports and the one that was running";
}

TEST_F(BibliotecaTest, AHiddenTrackComesBackInItsPlaceWithItsCuesOrIsForgottenForGood) {
    const auto arquivos = std::vector{musica("1.mp3"), musica("2.mp3"), musica("3.mp3")};
    {
        Biblioteca b(ui, opcoes());
        b.adicionar(arquivos);
        esperarFila(b, ui);
        const auto segunda = b.faixas()[1];
        segunda->hotCues = {{2, 1234, "Drop"}};
        ASSERT_TRUE(b.guardar(*segunda));
        Contador eventos(b);
        b.esconder(segunda);
        EXPECT_EQ(eventos.mudou, 1);
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"1", "3"}));
        EXPECT_FALSE(b.guardar(*segunda)) << "hidden is out of the collection";
        ASSERT_TRUE(b.devolver(segunda));
        EXPECT_FALSE(b.devolver(segunda)) << "already back";
        EXPECT_EQ(titulos(b), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(b.faixas()[1]->id, 2);
        EXPECT_EQ(b.faixas()[1]->estado, kPronta) << "not analysed again";

        // Hidden, then imported again: the old record neither returns nor deletes the new one's row.
        const auto primeira = b.faixas()[0];
        b.esconder(primeira);
        ASSERT_EQ(b.adicionar({arquivos[0]}).size(), 1u);
        esperarFila(b, ui);
        EXPECT_FALSE(b.devolver(primeira));
        b.esquecer(primeira);
        // And one hidden and forgotten is gone from the store.
        b.esconder(segunda);
        b.esquecer(segunda);
    }
    Biblioteca b(ui, opcoes());
    EXPECT_EQ(b.restaurar(), 2);
    auto restauradas = titulos(b);
    std::sort(restauradas.begin(), restauradas.end());
    EXPECT_EQ(restauradas, (std::vector<std::string>{"1", "3"})) << "2 forgotten, 1 imported again";
}

TEST_F(BibliotecaTest, AnUnopenableDatabaseLeavesTheCollectionWorkingInMemory) {
    std::filesystem::create_directories(dir.path() / "pasta.sqlite3");
    for (const auto& banco :
         {dir.path() / "pasta.sqlite3", arquivoFalso(dir.path(), "lixo.sqlite3", std::string(4096, 'x'))}) {
        Biblioteca::Opcoes o = opcoes();
        o.banco = banco;
        Biblioteca b(ui, o);
        EXPECT_FALSE(b.temBanco());
        EXPECT_NE(b.aviso().find("não consegui abrir o banco da coleção"), std::string::npos) << b.aviso();
        EXPECT_EQ(b.aviso().find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(b.restaurar(), 0);
        b.adicionar({musica("a.mp3")});
        esperarFila(b, ui);
        EXPECT_EQ(b.faixas()[0]->estado, kPronta);
        EXPECT_FALSE(b.guardar(*b.faixas()[0]));
        EXPECT_TRUE(b.ondasEsperando(*b.faixas()[0])) << "without a store the waveforms stay in memory";
    }
    Biblioteca b(ui, opcoes());
    EXPECT_TRUE(b.aviso().empty());
}

TEST_F(BibliotecaTest, ADamagedStoreGoesOnInMemoryAndIsNeverWrittenOver) {
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({musica("a.mp3"), musica("b.mp3")});
        esperarFila(b, ui);
    }
    const auto banco = dir.path() / "banco.sqlite3";
    std::vector<char> bytes;
    {
        std::ifstream in(banco, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 8192u);
    std::fill(bytes.begin() + 4096, bytes.end(), 0x5A);  // the header reads, the tracks do not

    // Read while the caller waits, or on the reading thread: the same outcome.
    for (const bool semEsperar : {false, true}) {
        SCOPED_TRACE(semEsperar ? "restaurarSemEsperar" : "restaurar");
        std::ofstream(banco, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        Biblioteca b(ui, opcoes());
        EXPECT_TRUE(b.temBanco()) << "the file opens";
        if (semEsperar) {
            int lidas = -1;
            b.restaurarSemEsperar([&](int n) { lidas = n; });
            ASSERT_TRUE(esperarAte(ui, [&] { return lidas >= 0; }));
            EXPECT_EQ(lidas, 0);
        } else {
            EXPECT_EQ(b.restaurar(), 0);
        }
        EXPECT_FALSE(b.temBanco());
        EXPECT_EQ(b.falhaDoBanco().rfind("o banco da coleção está danificado (", 0), 0u) << b.falhaDoBanco();
        EXPECT_NE(b.aviso().find("só na memória"), std::string::npos) << b.aviso();
        b.adicionar({musica("c.mp3")});
        esperarFila(b, ui);
        EXPECT_EQ(b.faixas().at(0)->estado, kPronta);
        EXPECT_FALSE(b.guardar(*b.faixas()[0]));
        std::ifstream in(banco, std::ios::binary);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(in))) << "written over";
    }
}

TEST_F(BibliotecaTest, AMissingFileKeepsItsTrackAndIsRelinkedWhenItTurnsUp) {
    const std::vector<std::filesystem::path> originais = {musica("Some - Faixa.mp3"), musica("Nunca Analisada.mp3")};
    std::vector<std::filesystem::path> novosLugares;
    {
        Biblioteca b(ui, opcoes());
        b.adicionar({originais[0]});
        esperarFila(b, ui);
    }
    {
        Biblioteca::Opcoes o = opcoes();
        o.analisarFila = false;
        Biblioteca b(ui, o);
        b.adicionar({originais[1]});
    }
    for (const auto& original : originais) {
        novosLugares.push_back(dir.path() / "outro disco" / original.filename());
        std::filesystem::create_directories(novosLugares.back().parent_path());
        std::filesystem::copy_file(original, novosLugares.back());
        std::filesystem::last_write_time(novosLugares.back(), std::filesystem::last_write_time(original));
        std::filesystem::remove(original);
    }
    {
        Biblioteca b(ui, opcoes());
        b.restaurar();
        esperarFila(b, ui);
        const Faixa& f = *b.faixas()[0];
        EXPECT_TRUE(f.faltando);
        EXPECT_EQ(f.estado, kPronta) << "its analysis and cues stay";
        EXPECT_EQ(f.hotCues.size(), 3u);
        EXPECT_TRUE(b.ondasEsperando(f));
        const Faixa& nunca = *b.faixas()[1];
        EXPECT_TRUE(nunca.faltando);
        EXPECT_EQ(nunca.estado, "erro: não encontrei Nunca Analisada.mp3");

        EXPECT_TRUE(b.adicionar(novosLugares).empty()) << "the same tracks, not new ones";
        EXPECT_FALSE(f.faltando);
        EXPECT_EQ(f.caminho, novosLugares[0].string());
        EXPECT_EQ(b.pendentes(), 1) << "only the one never analysed is queued again";
        esperarFila(b, ui);
        EXPECT_EQ(nunca.estado, kPronta);
    }
    Biblioteca b(ui, opcoes());
    b.restaurar();
    EXPECT_EQ(b.faixas()[0]->caminho, novosLugares[0].string());
    EXPECT_FALSE(b.faixas()[0]->faltando);
    EXPECT_EQ(b.faixas()[1]->estado, kPronta);
}

TEST_F(BibliotecaTest, AProcessKilledDuringAnAnalysisLosesNothingAlreadySaved) {
    const auto arquivos = std::vector{musica("1.mp3"), musica("2.mp3"), musica("3.mp3")};
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The child imports, lets the first analysis finish, and dies hard in the second.
        AnaliseRoteirizada lenta;
        Biblioteca::Opcoes o = opcoes();
        o.analise = [&lenta](const std::filesystem::path& p) {
            if (p.filename() == "2.mp3") std::raise(SIGKILL);
            return lenta(p);
        };
        ManualDispatcher filaDoFilho;
        Biblioteca b(filaDoFilho, o);
        b.adicionar(arquivos);
        esperarFila(b, filaDoFilho);
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(status));

    Biblioteca b(ui, opcoes());
    EXPECT_EQ(b.restaurar(), 3);
    EXPECT_EQ(b.faixas()[0]->estado, kPronta);
    EXPECT_EQ(b.faixas()[0]->hotCues.size(), 3u);
    EXPECT_EQ(b.faixas()[1]->estado, kAnalisando) << "stored as queued, and queued again";
    EXPECT_EQ(b.faixas()[2]->estado, kNaFila);
    esperarFila(b, ui);
    EXPECT_EQ(analise.vistos(), (std::vector<std::string>{"2.mp3", "3.mp3"}));
    EXPECT_EQ(b.prontas().size(), 3u);
}

namespace {

std::vector<std::string> titulosDe(const std::vector<std::shared_ptr<Faixa>>& faixas) {
    std::vector<std::string> r;
    for (const auto& f : faixas)
        r.push_back(f->titulo);
    return r;
}

}  // namespace

TEST_F(BibliotecaTest, PlaylistsFollowTheirTracksAndComeBackAfterARestart) {
    const auto a = musica("a.mp3");
    {
        Biblioteca b(ui, opcoes());
        int avisos = 0;
        b.on("listas", [&] { ++avisos; });
        b.adicionar({a, musica("b.mp3"), musica("c.mp3"), musica("d.mp3")});
        esperarFila(b, ui);
        const std::int64_t pista = b.criarLista("Pista", b.pastaDoCaminho("Sexta/Clube"));
        const std::int64_t outra = b.criarLista("Outra");
        const auto& fs = b.faixas();
        EXPECT_EQ(b.adicionarALista(pista, {fs[2], fs[0], fs[1], fs[0]}), 3);
        EXPECT_EQ(b.adicionarALista(outra, {fs[0], fs[3]}), 2);
        b.reordenarLista(pista, {fs[1]}, 0);
        EXPECT_EQ(titulosDe(b.faixasDaLista(pista)), (std::vector<std::string>{"b", "c", "a"}));
        EXPECT_GE(avisos, 6);
        EXPECT_EQ(b.pastaDoCaminho("Sexta/Clube"), b.listas().porId(pista)->pai) << "an existing path is reused";
        EXPECT_THROW(b.pastaDoCaminho("Outra/X"), ErroDeLista) << "a playlist is no folder";

        // A track out of the collection leaves its playlists; the playlists stay.
        b.remover(fs[3]);
        EXPECT_EQ(titulosDe(b.faixasDaLista(outra)), std::vector<std::string>{"a"});
        EXPECT_EQ(b.faixas().size(), 3u);
        // A playlist out of the tree takes no track with it.
        b.apagarLista(outra);
        EXPECT_EQ(b.faixas().size(), 3u);
        b.esperarOBanco();
        EXPECT_TRUE(b.erroDoBanco().empty()) << b.erroDoBanco();
    }
    arquivoFalso(dir.path() / "musica", "a.mp3", "bytes com tags novas");  // a's key changes
    {
        Biblioteca b(ui, opcoes());
        b.restaurar();
        b.adicionar({a});
        ASSERT_EQ(b.atualizadas.size(), 1u);
        esperarFila(b, ui);
    }
    Biblioteca b(ui, opcoes());
    bool lidas = false;
    b.restaurarSemEsperar([&](int) { lidas = true; });
    ASSERT_TRUE(esperarAte(ui, [&] { return lidas; }));
    ASSERT_EQ(b.listas().tamanho(), 3u);
    const ListaDeReproducao* pista = b.listas().porCaminho("Sexta/Clube/Pista");
    ASSERT_NE(pista, nullptr);
    EXPECT_EQ(titulosDe(b.faixasDaLista(pista->id)), (std::vector<std::string>{"b", "c", "a"}))
        << "the changed file kept its place";
    EXPECT_EQ(pista->faixas.back(), identificar(a)->chave);
}

TEST_F(BibliotecaTest, OnlyTracksOfTheCollectionGoIntoAPlaylist) {
    Biblioteca b(ui, opcoes());
    b.adicionar({musica("a.mp3")});
    const auto fora = std::make_shared<Faixa>();
    fora->chave = "x|1|1";
    const std::int64_t id = b.criarLista("L");
    EXPECT_EQ(b.adicionarALista(id, {fora, b.faixas()[0], nullptr}), 1);
    EXPECT_EQ(b.listas().porId(id)->faixas, std::vector<std::string>{b.faixas()[0]->chave});
}
