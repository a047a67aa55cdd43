// Playlists in a large collection: 20,000 tracks and 500 playlists in the
// SQLite store. Opening one (its tracks, in order, from the collection in
// memory), reading the whole tree back from the store (the restore's share),
// and dragging 1,000 tracks into one (memory and the store's transaction).
// Run: build/release/bench/bench_library --benchmark_filter=Lista
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Dispatcher.h"

namespace {

using namespace zunda::library;

constexpr int kFaixas = 20'000;
constexpr int kListas = 500;
constexpr int kGrande = 2'000;  // the playlist opened: a large one

class ColecaoComListas {
public:
    ColecaoComListas() {
        pasta_ = std::filesystem::temp_directory_path() / ("zunda-bench-listas-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        {
            BancoDeFaixas banco(arquivo());
            std::vector<Faixa> lote;
            for (int i = 0; i < kFaixas; ++i) {
                Faixa f;
                f.arquivo = "Artista " + std::to_string(i % 700) + " - Faixa " + std::to_string(i) + ".mp3";
                f.caminho = (pasta_ / f.arquivo).string();
                f.chave = f.arquivo + "|1|" + std::to_string(1'700'000'000'000 + i);
                f.ordem = 1'700'000'000'000 + i;
                f.titulo = "Faixa " + std::to_string(i);
                f.artista = "Artista " + std::to_string(i % 700);
                f.estado = kPronta;
                f.bpm = 120;
                f.hotCues = {{1, 100, "Intro"}};
                lote.push_back(std::move(f));
                if (lote.size() == 1000) {
                    std::vector<const Faixa*> ps;
                    for (const Faixa& g : lote)
                        ps.push_back(&g);
                    banco.guardar(ps);
                    lote.clear();
                }
            }
        }
        // The tree through the collection, as the DJ makes it: 25 folders of 20 playlists.
        zunda::platform::ManualDispatcher ui;
        Biblioteca b(ui, opcoes());
        b.restaurar();
        std::mt19937 rng(7);
        for (int p = 0; p < kListas / 20; ++p) {
            const std::int64_t pasta = b.criarPasta("Pasta " + std::to_string(p));
            for (int l = 0; l < 20; ++l) {
                const std::int64_t id = b.criarLista("Lista " + std::to_string(l), pasta);
                const std::size_t n = p == 0 && l == 0 ? kGrande : 20 + rng() % 180;
                std::vector<std::shared_ptr<Faixa>> faixas;
                for (std::size_t k = 0; k < n; ++k)
                    faixas.push_back(b.faixas()[rng() % kFaixas]);
                b.adicionarALista(id, faixas);
                if (p == 0 && l == 0) grande_ = id;
            }
        }
        b.esperarOBanco();
        if (!b.erroDoBanco().empty()) throw std::runtime_error(b.erroDoBanco());
    }
    ~ColecaoComListas() {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::filesystem::path arquivo() const { return pasta_ / "banco.sqlite3"; }
    Biblioteca::Opcoes opcoes() const {
        Biblioteca::Opcoes o;
        o.banco = arquivo();
        o.analisarFila = false;
        return zunda::testes::comPlataforma(o);
    }
    std::int64_t grande() const { return grande_; }

private:
    std::filesystem::path pasta_;
    std::int64_t grande_ = 0;
};

ColecaoComListas& colecao() {
    static ColecaoComListas c;
    return c;
}

// Clicking a playlist: its tracks, in its order, as the table takes them.
void BM_AbrirPlaylist(benchmark::State& state) {
    zunda::platform::ManualDispatcher ui;
    Biblioteca b(ui, colecao().opcoes());
    b.restaurar();
    if (b.listas().tamanho() != kListas + kListas / 20) state.SkipWithError("the tree did not come back whole");
    for (auto _ : state) {
        const auto faixas = b.faixasDaLista(colecao().grande());
        if (faixas.size() < kGrande * 9 / 10) state.SkipWithError("the playlist lost tracks");
        benchmark::DoNotOptimize(faixas.data());
    }
    state.counters["faixas na playlist"] = static_cast<double>(b.faixasDaLista(colecao().grande()).size());
}
BENCHMARK(BM_AbrirPlaylist)->Unit(benchmark::kMillisecond);

// The tree and every entry read back from the store (part of every start).
void BM_LerListasDoBanco(benchmark::State& state) {
    BancoDeFaixas banco(colecao().arquivo());
    for (auto _ : state) {
        const auto listas = banco.lerListas();
        if (listas.size() != kListas + kListas / 20) state.SkipWithError("the tree did not read back");
        benchmark::DoNotOptimize(listas.data());
    }
}
BENCHMARK(BM_LerListasDoBanco)->Unit(benchmark::kMillisecond);

// Dropping 1,000 tracks onto a playlist: the tree in memory and the store's write.
void BM_Arrastar1000Faixas(benchmark::State& state) {
    zunda::platform::ManualDispatcher ui;
    Biblioteca b(ui, colecao().opcoes());
    b.restaurar();
    std::vector<std::shared_ptr<Faixa>> mil;
    for (int i = 0; i < 1000; ++i)
        mil.push_back(b.faixas()[static_cast<std::size_t>(i) * 19 % kFaixas]);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t id = b.criarLista("Arrastadas " + std::to_string(n++));
        state.ResumeTiming();
        if (b.adicionarALista(id, mil) != 1000) state.SkipWithError("not every track went in");
        b.esperarOBanco();  // the store's transaction is part of the drop
        state.PauseTiming();
        b.apagarLista(id);
        b.esperarOBanco();
        state.ResumeTiming();
    }
    if (!b.erroDoBanco().empty()) state.SkipWithError(b.erroDoBanco().c_str());
}
BENCHMARK(BM_Arrastar1000Faixas)->Unit(benchmark::kMillisecond);

}  // namespace
