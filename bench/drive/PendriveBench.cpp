// Building a whole drive's database and analysis files for a large collection:
// 5,000 five-minute tracks must take well under a second.
#include <benchmark/benchmark.h>

#include "drive/Pdb.h"
#include "drive/Pendrive.h"

namespace {

using namespace zunda;

constexpr int kFaixas = 5000;

std::vector<library::Faixa> colecao() {
    auto ondas = std::make_shared<analysis::OndasCdj>();
    const std::size_t pontos = 300 * 150;  // five minutes at 150 points per second
    ondas->prev400.h.assign(400, 20);
    ondas->prev400.w.assign(400, 4);
    ondas->prev100.h.assign(100, 10);
    ondas->prev1200.assign(1200, {3, 20, 18, 12, 9, 25});
    ondas->detalhe.h.resize(pontos);
    ondas->detalhe.w.resize(pontos);
    ondas->cor.resize(pontos);
    for (std::size_t p = 0; p < pontos; ++p) {
        ondas->detalhe.h[p] = static_cast<std::uint8_t>(p % 32);
        ondas->detalhe.w[p] = static_cast<std::uint8_t>(p % 8);
        ondas->cor[p] = {static_cast<std::uint8_t>(p % 8), 3, 5, static_cast<std::uint8_t>(p % 32)};
    }
    std::vector<library::Faixa> faixas(kFaixas);
    for (int i = 0; i < kFaixas; ++i) {
        library::Faixa& f = faixas[i];
        f.artista = "Artista " + std::to_string(i % 700);
        f.titulo = "Faixa número " + std::to_string(i) + (i % 3 ? " (Extended Mix)" : " – ação");
        f.album = i % 2 ? "Álbum " + std::to_string(i % 400) : "";
        f.genero = i % 4 ? "House" : "Techno";
        f.arquivo = f.artista + " - " + f.titulo + (i % 5 ? ".mp3" : ".wav");
        f.caminho = "/home/dj/Música/" + f.arquivo;
        f.tamanho = 9'000'000 + i;
        f.bpm = 118 + (i % 2000) / 100.0;
        f.primeiroMs = 120;
        f.duracao = 300;
        f.tom = analysis::Tom{"Am", 9, true, std::to_string(i % 12 + 1) + (i % 2 ? "A" : "B"), 0.6};
        f.energia = i % 10 + 1;
        f.hotCues = {{1, 120, "Intro"}, {2, 60120, "Drop"}, {3, 120120, "Break"}, {4, 180120, "Drop"}};
        f.memoria = {{120}};
        f.ondas = ondas;
    }
    return faixas;
}

const std::vector<library::Faixa>& faixas() {
    static const std::vector<library::Faixa> f = colecao();
    return f;
}

// The database alone: names, paths, rows, pages.
void BM_ExportPdb5000(benchmark::State& estado) {
    std::size_t bytes = 0;
    for (auto _ : estado) {
        const auto arquivos = drive::montarPendrive(faixas(), {});
        bytes = arquivos.back().bytes.size();
        benchmark::DoNotOptimize(arquivos.data());
    }
    estado.counters["export.pdb KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_ExportPdb5000)->Unit(benchmark::kMillisecond);

// The database and every track's ANLZ0000.DAT and .EXT, each built and handed
// on as the export flow does.
void BM_PendriveCompleto5000(benchmark::State& estado) {
    std::size_t total = 0;
    for (auto _ : estado) {
        total = 0;
        const auto arquivos = drive::montarPendrive(faixas(), {});
        for (const auto& a : arquivos) {
            if (a.tipo == drive::ArquivoDoPendrive::Tipo::musica) continue;
            const drive::Bytes b = drive::conteudo(a);
            total += b.size();
            benchmark::DoNotOptimize(b.data());
        }
    }
    estado.counters["MB built"] = static_cast<double>(total) / (1 << 20);
}
BENCHMARK(BM_PendriveCompleto5000)->Unit(benchmark::kMillisecond);

// Reading the database back, as the flow does after writing.
void BM_LerPdb5000(benchmark::State& estado) {
    const drive::Bytes pdb = drive::montarPendrive(faixas(), {}).back().bytes;
    for (auto _ : estado) {
        const drive::ResumoPdb r = drive::lerPdb(pdb);
        benchmark::DoNotOptimize(r.faixas.data());
    }
}
BENCHMARK(BM_LerPdb5000)->Unit(benchmark::kMillisecond);

}  // namespace
