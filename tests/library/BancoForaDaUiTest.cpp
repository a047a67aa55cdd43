// The collection's store lives on a thread of its own: no read or write of it
// ever runs on the UI thread, replies come back through the dispatcher in the
// order asked, and closing the collection finishes the writes still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AmbienteDaBiblioteca.h"
#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Threads.h"

using namespace zunda::library;
using namespace zunda::testing;
using zunda::platform::ManualDispatcher;

namespace {

// The real store, counting the calls made on the UI thread and failing writes on request.
class BancoVigiado final : public ArmazemDeFaixas {
public:
    struct Vigia {
        std::atomic<int> chamadas{0}, naUi{0};
        std::atomic<bool> falhar{false};
    };
    BancoVigiado(std::unique_ptr<ArmazemDeFaixas> real, std::shared_ptr<Vigia> v)
        : real_(std::move(real)), v_(std::move(v)) {
        contar();
    }
    std::vector<std::string> guardar(std::span<const Faixa* const> faixas) override {
        contar();
        if (v_->falhar) throw std::runtime_error("disco cheio");
        return real_->guardar(faixas);
    }
    void remover(const std::string& chave) override {
        contar();
        real_->remover(chave);
    }
    void substituir(const std::string& antiga, const Faixa& f) override {
        contar();
        real_->substituir(antiga, f);
    }
    std::vector<Faixa> lerTodas() override {
        contar();
        return real_->lerTodas();
    }
    std::optional<OndasCdj> lerOndas(const std::string& chave) override {
        contar();
        return real_->lerOndas(chave);
    }
    std::vector<ListaDeReproducao> lerListas() override {
        contar();
        return real_->lerListas();
    }
    void mudarListas(const MudancaDeListas& m) override {
        contar();
        real_->mudarListas(m);
    }

private:
    void contar() {
        ++v_->chamadas;
        v_->naUi += zunda::platform::naThreadDaUi();
    }
    std::unique_ptr<ArmazemDeFaixas> real_;
    std::shared_ptr<Vigia> v_;
};

class BancoForaDaUiTest : public ::testing::Test {
protected:
    Biblioteca::Opcoes opcoes() {
        Biblioteca::Opcoes o;
        o.banco = dir.path() / "banco.sqlite3";
        o.analise = analise.funcao();
        o.abrirBanco = [v = vigia](const std::filesystem::path& p) {
            return std::make_unique<BancoVigiado>(BancoDeFaixas::abrir(p), v);
        };
        return zunda::testes::comPlataforma(o);
    }
    std::filesystem::path musica(const std::string& nome) { return arquivoFalso(dir.path() / "musica", nome); }

    TempDir dir;
    AnaliseRoteirizada analise;
    ManualDispatcher ui;
    std::shared_ptr<BancoVigiado::Vigia> vigia = std::make_shared<BancoVigiado::Vigia>();
};

}  // namespace

TEST_F(BancoForaDaUiTest, EveryReadAndWriteRunsOffTheUiThreadAndClosingKeepsTheQueuedWrites) {
    {
        Biblioteca b(ui, opcoes());
        int lidas = -1;
        b.restaurarSemEsperar([&](int n) { lidas = n; });
        EXPECT_TRUE(b.restaurando());
        ASSERT_TRUE(esperarAte(ui, [&] { return lidas == 0; }));
        std::vector<std::shared_ptr<Faixa>> novas;
        bool chegaram = false;
        b.adicionarSemEsperar({musica("a.mp3"), musica("b.mp3"), musica("c.mp3")}, [&](auto n) {
            novas = std::move(n);
            chegaram = true;
        });
        EXPECT_TRUE(b.faixas().empty()) << "the files are read on a worker";
        ASSERT_TRUE(esperarAte(ui, [&] { return chegaram; }));
        ASSERT_EQ(novas.size(), 3u);
        esperarFila(b, ui);
        ASSERT_EQ(b.prontas().size(), 3u);
        EXPECT_FALSE(b.faixas()[0]->ondas) << "stored waveforms leave memory";

        // A deck's load: the waveforms come later, through the dispatcher.
        std::shared_ptr<const OndasCdj> ondas;
        bool veio = false;
        b.ondas(*b.faixas()[0], [&](std::shared_ptr<const OndasCdj> o) {
            ondas = std::move(o);
            veio = true;
        });
        EXPECT_FALSE(veio);
        ASSERT_TRUE(esperarAte(ui, [&] { return veio; }));
        ASSERT_TRUE(ondas);
        EXPECT_EQ(ondas->cor.size(), 300u);

        // Edits queued and the collection closed at once: they reach the file.
        b.faixas()[1]->hotCues = {{1, 4321, "Minha"}};
        b.faixas()[1]->cuesAuto = false;
        EXPECT_TRUE(b.guardar(*b.faixas()[1]));
        b.remover(b.faixas()[2]);
    }
    Biblioteca b(ui, opcoes());
    EXPECT_EQ(b.restaurar(), 2);
    ASSERT_EQ(b.faixas()[1]->hotCues.size(), 1u);
    EXPECT_EQ(b.faixas()[1]->hotCues[0].nome, "Minha");
    EXPECT_GT(vigia->chamadas.load(), 8);
    EXPECT_EQ(vigia->naUi.load(), 0);
}

TEST_F(BancoForaDaUiTest, AFailedWriteIsReportedLaterWithItsReason) {
    Biblioteca b(ui, opcoes());
    b.adicionar({musica("a.mp3")});
    esperarFila(b, ui);
    int avisos = 0;
    b.on("erroDoBanco", [&] { ++avisos; });
    vigia->falhar = true;
    b.faixas()[0]->hotCues.clear();
    EXPECT_TRUE(b.guardar(*b.faixas()[0])) << "the write is on its way";
    EXPECT_EQ(b.erroDoBanco(), "");
    b.esperarOBanco();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(b.erroDoBanco(), "disco cheio");
}
