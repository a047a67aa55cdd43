// Restoring a large collection: 10,000 analysed tracks with cues, sections,
// key and full CDJ waveforms (4-minute tracks) in the store, music files present.
// Run: build/release/bench/bench_library
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Dispatcher.h"

namespace {

using namespace zunda::library;

constexpr int kFaixas = 10'000;
constexpr std::size_t kPontos = 240 * 150;  // a 4-minute track's detail points

// The collection on disk, built once per run and removed at exit.
class ColecaoGrande {
public:
    ColecaoGrande() {
        pasta_ = std::filesystem::temp_directory_path() / ("zunda-bench-colecao-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_ / "musica");
        std::mt19937 rng(3);
        auto ate = [&](int max) { return static_cast<std::uint8_t>(rng() % (max + 1)); };
        auto ondas = std::make_shared<OndasCdj>();
        for (int i = 0; i < 400; ++i)
            ondas->prev400.h.push_back(ate(31)), ondas->prev400.w.push_back(ate(7));
        for (int i = 0; i < 100; ++i)
            ondas->prev100.h.push_back(ate(15));
        for (int i = 0; i < 1200; ++i)
            ondas->prev1200.push_back({ate(7), ate(31), ate(31), ate(31), ate(31), ate(31)});
        for (std::size_t i = 0; i < kPontos; ++i) {
            ondas->detalhe.h.push_back(ate(31));
            ondas->detalhe.w.push_back(ate(7));
            ondas->cor.push_back({ate(7), ate(7), ate(7), ate(31)});
        }
        BancoDeFaixas banco(banco_());
        std::vector<Faixa> lote;
        for (int i = 0; i < kFaixas; ++i) {
            Faixa f;
            f.arquivo = "Artista " + std::to_string(i % 700) + " - Faixa " + std::to_string(i) + ".mp3";
            f.caminho = (pasta_ / "musica" / f.arquivo).string();
            std::ofstream(f.caminho) << "x";
            f.chave = f.arquivo + "|1|" + std::to_string(1'700'000'000'000 + i);
            f.ordem = 1'700'000'000'000 + i;
            f.titulo = "Faixa " + std::to_string(i);
            f.artista = "Artista " + std::to_string(i % 700);
            f.album = "Álbum " + std::to_string(i % 900);
            f.genero = "House";
            f.estado = kPronta;
            f.bpm = 120 + (i % 1000) / 100.0;
            f.primeiroMs = 123.456;
            f.tom = Tom{"Am", 9, true, "8A", 0.5};
            f.duracao = 240;
            f.energia = 1 + i % 10;
            for (int s = 0; s < 8; ++s) {
                f.secoes.push_back({123.456 + 15000.0 * s, s == 0 ? "Intro" : "Drop"});
                f.hotCues.push_back({s + 1, 123.456 + 15000.0 * s, s == 0 ? "Intro" : "Drop"});
            }
            f.memoria = {{123.456}};
            f.cuesAuto = true;
            f.ms = 900;
            f.ondas = ondas;
            f.temOndas = true;
            lote.push_back(std::move(f));
            if (lote.size() == 500 || i + 1 == kFaixas) {
                std::vector<const Faixa*> ps;
                for (const Faixa& g : lote)
                    ps.push_back(&g);
                banco.guardar(ps);
                lote.clear();
            }
        }
        banco.database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    ~ColecaoGrande() {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::filesystem::path banco_() const { return pasta_ / "banco.sqlite3"; }

private:
    std::filesystem::path pasta_;
};

ColecaoGrande& colecao() {
    static ColecaoGrande c;
    return c;
}

void BM_RestaurarColecao(benchmark::State& state) {
    const auto arquivo = colecao().banco_();
    std::atomic<int> analises{0};
    for (auto _ : state) {
        zunda::platform::ManualDispatcher ui;
        Biblioteca::Opcoes o;
        o.banco = arquivo;
        o.analise = [&analises](const std::filesystem::path&) {
            ++analises;
            return AnaliseDoArquivo{};
        };
        Biblioteca b(ui, zunda::testes::comPlataforma(o));
        const int lidas = b.restaurar();
        if (lidas != kFaixas || b.pendentes() != 0) state.SkipWithError("a restore that re-analyses or loses tracks");
        benchmark::DoNotOptimize(b.faixas().data());
    }
    if (analises.load() != 0) state.SkipWithError("ready tracks were analysed again");
    state.counters["faixas"] = kFaixas;
    state.counters["MB do banco"] = static_cast<double>(std::filesystem::file_size(arquivo)) / 1e6;
}
BENCHMARK(BM_RestaurarColecao)->Unit(benchmark::kMillisecond)->MinTime(3);

// What a deck load waits for (on the store's thread): one track's waveforms read back.
void BM_OndasDeUmaFaixa(benchmark::State& state) {
    zunda::platform::ManualDispatcher ui;
    Biblioteca::Opcoes o;
    o.banco = colecao().banco_();
    o.analisarFila = false;
    Biblioteca b(ui, zunda::testes::comPlataforma(o));
    b.restaurar();
    std::size_t i = 0;
    for (auto _ : state) {
        auto ondas = b.ondasEsperando(*b.faixas()[(i += 7919) % b.faixas().size()]);
        if (!ondas || ondas->cor.size() != kPontos) state.SkipWithError("waveforms did not read back");
        benchmark::DoNotOptimize(ondas.get());
    }
}
BENCHMARK(BM_OndasDeUmaFaixa)->Unit(benchmark::kMillisecond);

}  // namespace
