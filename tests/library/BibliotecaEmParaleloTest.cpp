// The collection's queue with several workers: analyses start in queue order,
// run side by side, and are applied and stored as each one finishes.
#include <gtest/gtest.h>
#include <algorithm>

#include <condition_variable>
#include <set>

#include "AmbienteDaBiblioteca.h"
#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"

using namespace zunda::library;
using namespace zunda::testing;
using zunda::platform::ManualDispatcher;

namespace {

// Holds each analysis until the test lets it go, so the test decides the
// order in which analyses finish.
class AnaliseComPortao {
public:
    // Any thread (the workers call it).
    AnaliseDoArquivo operator()(const std::filesystem::path& p) {
        const std::string nome = p.filename().string();
        std::unique_lock lock(mutex_);
        comecadas_.push_back(nome);
        emCurso_ = std::max(emCurso_, ++agora_);
        mudou_.notify_all();
        mudou_.wait(lock, [&] { return soltas_.count(nome) > 0; });
        --agora_;
        lock.unlock();
        return roteiro(p);
    }

    void soltar(const std::string& nome) {
        std::lock_guard lock(mutex_);
        soltas_.insert(nome);
        mudou_.notify_all();
    }

    // The names whose analyses started, once there are `n` of them.
    std::vector<std::string> comecadas(std::size_t n) {
        std::unique_lock lock(mutex_);
        if (!mudou_.wait_for(lock, std::chrono::seconds(30), [&] { return comecadas_.size() >= n; }))
            ADD_FAILURE() << "only " << comecadas_.size() << " analyses started";
        return comecadas_;
    }

    int maisAoMesmoTempo() {
        std::lock_guard lock(mutex_);
        return emCurso_;
    }

    AnaliseRoteirizada roteiro;

private:
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::vector<std::string> comecadas_;
    std::set<std::string> soltas_;
    int agora_ = 0, emCurso_ = 0;
};

class BibliotecaEmParaleloTest : public ::testing::Test {
protected:
    Biblioteca::Opcoes opcoes(int trabalhadores) {
        Biblioteca::Opcoes o;
        o.banco = dir.path() / "banco.sqlite3";
        o.analise = [this](const std::filesystem::path& p) { return portao(p); };
        o.trabalhadores = trabalhadores;
        return zunda::testes::comPlataforma(o);
    }
    std::filesystem::path musica(const std::string& nome) { return arquivoFalso(dir.path() / "musica", nome); }

    // Runs the UI loop until `n` more analyses were reported and stored (the
    // next analysis starts once the last one is stored).
    void esperarAnalisadas(std::size_t n) {
        const std::size_t alvo = analisadas.size() + n;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (analisadas.size() < alvo && std::chrono::steady_clock::now() < limite)
            if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(analisadas.size(), alvo);
        if (atual) atual->esperarOBanco();
    }

    // Writes the collection's events in the order they come.
    void registrar(Biblioteca& b) {
        atual = &b;
        b.on("mudou", [this] { eventos.push_back("mudou"); });
        b.on("analisada", [this, &b] {
            analisadas.push_back(b.ultimaAnalisada->arquivo);
            eventos.push_back("analisada " + b.ultimaAnalisada->arquivo);
        });
    }

    // Tracks stored in the database, by file name and state.
    std::map<std::string, std::string> guardadas() {
        Biblioteca::Opcoes o = opcoes(1);
        o.analisarFila = false;
        Biblioteca leitura(ui, o);
        leitura.restaurar();
        std::map<std::string, std::string> r;
        for (const auto& f : leitura.faixas())
            r[f->arquivo] = f->estado;
        return r;
    }

    TempDir dir;
    AnaliseComPortao portao;  // outlives every collection of the test
    ManualDispatcher ui;
    std::vector<std::string> eventos, analisadas;
    Biblioteca* atual = nullptr;  // the one registrar() watches
};

}  // namespace

TEST_F(BibliotecaEmParaleloTest, AnalysesStartInQueueOrderAndAreStoredInTheOrderTheyFinish) {
    Biblioteca b(ui, opcoes(2));
    EXPECT_EQ(b.trabalhadores(), 2);
    registrar(b);
    b.adicionar({musica("a.mp3"), musica("b.mp3"), musica("c.mp3"), musica("d.mp3")});
    EXPECT_EQ(eventos, (std::vector<std::string>{"mudou", "mudou"})) << "the import, then the first two starting";
    EXPECT_EQ(b.faixas()[0]->estado, kAnalisando);
    EXPECT_EQ(b.faixas()[1]->estado, kAnalisando);
    EXPECT_EQ(b.faixas()[2]->estado, kNaFila);
    EXPECT_EQ(b.pendentes(), 4);
    // The first two go to the two workers at once; which of them reaches its
    // analysis first is the threads' race, not the queue's order.
    std::vector<std::string> primeiras = portao.comecadas(2);
    std::sort(primeiras.begin(), primeiras.end());
    EXPECT_EQ(primeiras, (std::vector<std::string>{"a.mp3", "b.mp3"}));

    // b finishes first: it is applied and stored at once, and c takes its worker.
    portao.soltar("b.mp3");
    esperarAnalisadas(1);
    EXPECT_EQ(b.faixas()[1]->estado, kPronta);
    EXPECT_EQ(b.faixas()[0]->estado, kAnalisando);
    EXPECT_EQ(b.faixas()[2]->estado, kAnalisando);
    EXPECT_EQ(b.pendentes(), 3);
    EXPECT_EQ(guardadas()["b.mp3"], kPronta);
    EXPECT_EQ(guardadas()["a.mp3"], kNaFila);
    EXPECT_EQ(portao.comecadas(3).back(), "c.mp3");

    portao.soltar("a.mp3");
    esperarAnalisadas(1);
    EXPECT_EQ(portao.comecadas(4).back(), "d.mp3");
    portao.soltar("d.mp3");
    esperarAnalisadas(1);
    portao.soltar("c.mp3");
    esperarAnalisadas(1);
    ui.runPending();

    EXPECT_EQ(analisadas, (std::vector<std::string>{"b.mp3", "a.mp3", "d.mp3", "c.mp3"}));
    // Each track: "analisada" then "mudou"; then one "mudou" when the next starts.
    EXPECT_EQ(eventos,
              (std::vector<std::string>{"mudou", "mudou", "analisada b.mp3", "mudou", "mudou", "analisada a.mp3",
                                        "mudou", "mudou", "analisada d.mp3", "mudou", "analisada c.mp3", "mudou"}));
    EXPECT_EQ(portao.maisAoMesmoTempo(), 2);
    EXPECT_EQ(b.pendentes(), 0);
    EXPECT_EQ(b.prontas().size(), 4u);
    for (const auto& [nome, estado] : guardadas())
        EXPECT_EQ(estado, kPronta) << nome;
}

// Removing tracks while they are analysed side by side never writes them back;
// the others are stored as usual.
TEST_F(BibliotecaEmParaleloTest, ATrackRemovedDuringItsAnalysisIsNeverStored) {
    {
        Biblioteca b(ui, opcoes(3));
        registrar(b);
        b.adicionar({musica("fica.mp3"), musica("sai.mp3"), musica("sai-antes.mp3"), musica("espera.mp3")});
        portao.comecadas(3);
        b.remover(b.porChave(b.faixas()[1]->chave));
        b.remover(b.porChave(b.faixas()[1]->chave));  // sai-antes, now second
        EXPECT_EQ(b.pendentes(), 4) << "their workers are still busy";
        portao.soltar("sai-antes.mp3");
        portao.soltar("sai.mp3");
        esperarAnalisadas(2);
        EXPECT_EQ(portao.comecadas(4).back(), "espera.mp3");
        portao.soltar("espera.mp3");
        portao.soltar("fica.mp3");
        esperarAnalisadas(2);
        ASSERT_EQ(b.faixas().size(), 2u);
        EXPECT_EQ(b.prontas().size(), 2u);
    }
    EXPECT_EQ(guardadas(), (std::map<std::string, std::string>{{"espera.mp3", kPronta}, {"fica.mp3", kPronta}}));
}

TEST_F(BibliotecaEmParaleloTest, AFailingFileAmongGoodOnesFailsAloneAndIsStoredWithItsReason) {
    Biblioteca b(ui, opcoes(3));
    registrar(b);
    const std::vector<std::string> nomes = {"1.mp3", "ruim.mp3", "2.mp3", "explode.mp3", "3.mp3"};
    std::vector<std::filesystem::path> arquivos;
    for (const auto& n : nomes) {
        arquivos.push_back(musica(n));
        portao.soltar(n);
    }
    b.adicionar(arquivos);
    esperarAnalisadas(nomes.size());
    ui.runPending();
    EXPECT_EQ(b.pendentes(), 0);
    EXPECT_EQ(b.faixas()[1]->estado, "erro: não decodifica");
    EXPECT_EQ(b.faixas()[3]->estado, "erro: explodiu");
    for (std::size_t i : {0u, 2u, 4u})
        EXPECT_EQ(b.faixas()[i]->estado, kPronta) << nomes[i];
    const auto g = guardadas();
    // Stored with its reason, so it is not decoded again at the next start.
    EXPECT_EQ(g.at("ruim.mp3"), "erro: não decodifica");
    EXPECT_EQ(g.at("explode.mp3"), "erro: explodiu");
    EXPECT_EQ(g.at("3.mp3"), kPronta);
    EXPECT_LE(portao.maisAoMesmoTempo(), 3);
}
