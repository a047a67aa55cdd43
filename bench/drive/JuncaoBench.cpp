// A 2,000-track tree of 100 playlists in 10 folders written beside another
// program's 2,000-track export: reading the old file row by row, joining, and
// building the new database. Runs once per export, before the first write.
#include <benchmark/benchmark.h>

#include "drive/JuncaoDoPendrive.h"
#include "drive/Pdb.h"
#include "drive/Pendrive.h"

namespace {

using namespace zunda;

constexpr int kFaixas = 2000;

std::vector<library::Faixa> faixas(const std::string& quem) {
    std::vector<library::Faixa> r(kFaixas);
    for (int i = 0; i < kFaixas; ++i) {
        library::Faixa& f = r[i];
        f.artista = quem + " " + std::to_string(i % 300);
        f.titulo = "Faixa " + std::to_string(i) + (i % 3 ? " (Extended Mix)" : " – ação");
        f.arquivo = f.artista + " - " + f.titulo + ".mp3";
        f.caminho = "/home/dj/Música/" + f.arquivo;
        f.tamanho = 9'000'000 + i;
        f.bpm = 124;
        f.duracao = 300;
        f.cor = i % 9;
        f.nota = i % 6;
    }
    return r;
}

drive::OpcoesPendrive arvore() {
    drive::OpcoesPendrive o;
    for (std::size_t p = 0; p < 10; ++p) {
        drive::PlaylistDoPendrive pasta{"Pasta " + std::to_string(p), true, {}, {}};
        for (std::size_t k = 0; k < 10; ++k) {
            drive::PlaylistDoPendrive l{"Lista " + std::to_string(k), false, {}, {}};
            for (std::size_t i = 0; i < 60; ++i)
                l.faixas.push_back(((p * 10 + k) * 20 + i * 7) % kFaixas);
            pasta.filhos.push_back(std::move(l));
        }
        o.arvore.push_back(std::move(pasta));
    }
    return o;
}

drive::Bytes banco(const std::vector<library::Faixa>& f, const drive::OpcoesPendrive& o) {
    return drive::montarPendrive(f, o).back().bytes;
}

// The tree alone, on an empty drive.
void BM_Arvore2000Em100Playlists(benchmark::State& estado) {
    const auto nossas = faixas("Nosso");
    const auto o = arvore();
    std::size_t bytes = 0;
    for (auto _ : estado) {
        bytes = banco(nossas, o).size();
        benchmark::DoNotOptimize(bytes);
    }
    estado.counters["export.pdb KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_Arvore2000Em100Playlists)->Unit(benchmark::kMillisecond);

// Beside another program's 2,000 tracks and 100 playlists.
void BM_JuntarAoExportDeOutroPrograma(benchmark::State& estado) {
    const drive::Bytes deles = banco(faixas("Deles"), arvore());
    const drive::PlanoDoPendrive plano = drive::planejarPendrive(faixas("Nosso"), arvore());
    std::size_t bytes = 0;
    for (auto _ : estado) {
        std::string porque;
        const auto j = drive::prepararJuncao(
            deles, [](const std::string&) { return false; }, porque);
        drive::PlanoDoPendrive p = plano;
        for (std::size_t i = 0; i < p.faixas.size(); ++i)
            drive::definirMusica(p.faixas[i], "/Contents/Nosso/" + std::to_string(i) + ".mp3");
        drive::juntar(p, *j);
        bytes = drive::montarBanco(p).size();
        benchmark::DoNotOptimize(bytes);
    }
    estado.counters["export.pdb KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_JuntarAoExportDeOutroPrograma)->Unit(benchmark::kMillisecond);

}  // namespace
