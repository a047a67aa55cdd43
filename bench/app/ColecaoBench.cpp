// The collection on screen with 10,000 analysed tracks, in the 1500-pixel
// window painted offscreen as the program paints it: a keystroke in the
// search box (refilter, then the table's repaint), a press of the mix toggle
// (10,000 mix scores, the stable sort, the repaint), and one frame of both
// waveform strips with both decks moving (drawing and the widgets' repaint).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "Aplicativo.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/ArvoreDasListas.h"
#include "app/colecao/FaixaDeOnda.h"
#include "app/colecao/ListaDaColecao.h"
#include "app/colecao/NavegadorDaColecao.h"
#include "colecao/MesaDaColecao.h"

namespace {

using namespace zunda;

using bench::aplicativo;

constexpr int kFaixas = 10'000;

// Names that look like a collection: a few hundred artists, titles of a few words.
std::vector<library::Faixa> colecaoGrande(testing::MesaDaColecao& m, int quantas = kFaixas) {
    static const std::array<const char*, 12> palavras = {"Noite", "Sol",   "Batida", "Funda", "Azul", "Lua",
                                                         "Maré",  "Calor", "Ritmo",  "Verão", "Fogo", "Areia"};
    std::mt19937 rng(19);
    std::vector<library::Faixa> r;
    for (int i = 0; i < quantas - 2; ++i) {
        library::Faixa f;
        f.titulo = std::string(palavras[rng() % 12]) + " " + palavras[rng() % 12] + " " + std::to_string(i);
        f.artista = "Artista " + std::to_string(rng() % 400);
        f.arquivo = f.artista + " - " + f.titulo + ".mp3";
        f.caminho = (m.dir.path() / f.arquivo).string();
        f.chave = f.arquivo + "|1|1";
        f.estado = library::kPronta;
        f.bpm = 100 + (rng() % 4000) / 100.0;
        f.primeiroMs = 120;
        const int numero = 1 + static_cast<int>(rng() % 12);
        f.tom = library::Tom{"Am", 9, true, std::to_string(numero) + (rng() % 2 ? "A" : "B"), 0.8};
        f.energia = 1 + static_cast<int>(rng() % 10);
        f.duracao = 180 + rng() % 240;
        f.hotCues = {{1, 120, "Intro"}, {2, 30'000, "Drop"}, {3, 90'000, "Break"}};
        f.memoria = {{120}};
        f.cuesAuto = true;
        r.push_back(std::move(f));
    }
    // Two real files, one on each deck: references, badges and strips.
    r.push_back(m.registro("Referência", "Zunda Crew", 124, "8A", 6));
    r.push_back(m.registro("Outra", "Marina Sol", 126, "9A", 7));
    return r;
}

struct Palco {
    testing::MesaDaColecao m;
    std::unique_ptr<app::JanelaPrincipal> janela;
    std::unique_ptr<app::LacoDeQuadros> laco;
    std::unique_ptr<app::NavegadorDaColecao> nav;
    QLineEdit* busca = nullptr;
    QPushButton* mix = nullptr;

    explicit Palco(int faixas = kFaixas) {
        m.abrir(colecaoGrande(m, faixas));
        janela = std::make_unique<app::JanelaPrincipal>(true);
        laco = std::make_unique<app::LacoDeQuadros>(janela.get());
        nav = std::make_unique<app::NavegadorDaColecao>(*janela, *m.colecao, m.booth.cabine, *laco);
        // Wide enough for 1500-pixel strips beside the page's scroll bar.
        janela->resize(1520, 960);
        janela->show();
        QApplication::processEvents();
        m.carregar(1, kFaixas - 2);
        m.carregar(2, kFaixas - 1);
        busca = janela->findChild<QLineEdit*>(QStringLiteral("busca"));
        mix = janela->findChild<QPushButton*>(QStringLiteral("bMix"));
        QApplication::processEvents();
    }
    ~Palco() {
        nav.reset();
        laco.reset();
        janela.reset();
    }
    void pintarLista() { nav->lista->viewport()->repaint(); }
};

void BM_TeclaNaBusca(benchmark::State& state) {
    aplicativo();
    Palco p;
    // Typing and correcting: each step is one keystroke's new text.
    const std::array<const char*, 8> textos = {"m", "ma", "mar", "mar", "ma", "m", "", "r"};
    std::size_t k = 0;
    for (auto _ : state) {
        p.busca->setText(QString::fromUtf8(textos[k++ % textos.size()]));
        p.pintarLista();
    }
    state.counters["faixas"] = static_cast<double>(p.m.bib().faixas().size());
}
BENCHMARK(BM_TeclaNaBusca)->Unit(benchmark::kMillisecond);

void BM_AlternarMix(benchmark::State& state) {
    aplicativo();
    Palco p;
    for (auto _ : state) {
        p.mix->click();
        p.pintarLista();
    }
    state.counters["faixas"] = static_cast<double>(p.m.bib().faixas().size());
}
BENCHMARK(BM_AlternarMix)->Unit(benchmark::kMillisecond);

// A click on a playlist of 2,000 tracks in a collection of 20,000 with 500
// playlists: the table's rows rebuilt in playlist order and repainted.
void BM_AbrirPlaylistNaJanela(benchmark::State& state) {
    aplicativo();
    Palco p(20'000);
    library::Biblioteca& b = p.m.bib();
    std::mt19937 rng(5);
    std::int64_t grande = 0;
    for (int pasta = 0; pasta < 25; ++pasta) {
        const std::int64_t idPasta = b.criarPasta("Pasta " + std::to_string(pasta));
        for (int l = 0; l < 20; ++l) {
            const std::int64_t id = b.criarLista("Lista " + std::to_string(l), idPasta);
            const std::size_t n = pasta == 0 && l == 0 ? 2'000 : 20 + rng() % 180;
            std::vector<std::shared_ptr<library::Faixa>> faixas;
            for (std::size_t k = 0; k < n; ++k)
                faixas.push_back(b.faixas()[rng() % b.faixas().size()]);
            b.adicionarALista(id, faixas);
            if (grande == 0) grande = id;
        }
    }
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        p.nav->listas->mostrar(0);
        p.pintarLista();
        state.ResumeTiming();
        p.nav->listas->mostrar(grande);
        p.pintarLista();
    }
    state.counters["linhas"] = p.m.colecao->modelo.rowCount();
    state.counters["faixas"] = static_cast<double>(b.faixas().size());
}
BENCHMARK(BM_AbrirPlaylistNaJanela)->Unit(benchmark::kMillisecond);

void BM_QuadroDasFaixasDeOnda(benchmark::State& state) {
    aplicativo();
    Palco p;
    auto& A = p.m.booth.cabine.A;
    auto& B = p.m.booth.cabine.B;
    double passo = 0;
    for (auto _ : state) {
        // Both decks a frame further (as if playing), so every frame draws anew.
        passo += 735;
        A.jump(44100 + std::fmod(passo, 88200), false);
        B.jump(22050 + std::fmod(passo * 1.02, 88200), false);
        p.nav->onda1->desenhar();
        p.nav->onda2->desenhar();
        p.nav->onda1->repaint();
        p.nav->onda2->repaint();
    }
    state.counters["largura"] = p.nav->onda1->width();
}
BENCHMARK(BM_QuadroDasFaixasDeOnda)->Unit(benchmark::kMicrosecond);

}  // namespace
