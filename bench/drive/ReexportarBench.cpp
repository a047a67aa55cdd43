// The weekly re-export: a drive already holding 1,000 tracks (8 MB music files,
// five-minute waveforms) written again after ten of them changed (new tags in
// the file, a new grid). What it should cost: ten music files and twenty
// analysis files written, the other 990 tracks recognised by their size and
// fingerprint and their analysis folders by name and content.
// Run: build/release/bench/bench_drive --benchmark_filter=Reexportar
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "drive/GravacaoDoPendrive.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace {

using namespace zunda;

constexpr int kFaixas = 1000;
constexpr int kMudadas = 10;
constexpr std::uint64_t kTamanho = 8 << 20;  // a five-minute MP3 at 224 kbit/s

// The music folder and the drive, in a temporary folder removed at exit. The
// music files are sparse past their first 64 KiB, so 8 GB of songs take little
// of the disk; last week's copies on the drive are made the same way, and the
// first export finds them there.
class Cenario {
public:
    Cenario() {
        pasta_ = std::filesystem::temp_directory_path() / ("zunda-bench-reexportar-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_ / "musica");
        std::filesystem::create_directories(pasta_ / "pendrive");
        auto ondas = std::make_shared<analysis::OndasCdj>();
        std::mt19937 rng(5);
        const std::size_t pontos = 300 * 150;
        ondas->prev400.h.assign(400, 20);
        ondas->prev400.w.assign(400, 4);
        ondas->prev100.h.assign(100, 10);
        ondas->prev1200.assign(1200, {3, 20, 18, 12, 9, 25});
        for (std::size_t p = 0; p < pontos; ++p) {
            ondas->detalhe.h.push_back(static_cast<std::uint8_t>(rng() % 32));
            ondas->detalhe.w.push_back(static_cast<std::uint8_t>(rng() % 8));
            ondas->cor.push_back({static_cast<std::uint8_t>(rng() % 8), 3, 5, static_cast<std::uint8_t>(rng() % 32)});
        }
        for (int i = 0; i < kFaixas; ++i) {
            library::Faixa& f = faixas_.emplace_back();
            f.artista = "Artista " + std::to_string(i % 300);
            f.titulo = "Faixa " + std::to_string(i);
            f.arquivo = f.artista + " - " + f.titulo + ".mp3";
            f.caminho = (pasta_ / "musica" / f.arquivo).string();
            f.tamanho = kTamanho;
            f.bpm = 118 + i % 20;
            f.primeiroMs = 120;
            f.duracao = 300;
            f.tom = analysis::Tom{"Am", 9, true, "8A", 0.6};
            f.energia = 6;
            f.hotCues = {{1, 120, "Intro"}, {2, 60120, "Drop"}};
            f.memoria = {{120}};
            f.ondas = ondas;
            escrever(f.caminho, i, 0);
            const auto copia = pasta_ / "pendrive/Contents" / f.artista / f.arquivo;
            std::filesystem::create_directories(copia.parent_path());
            escrever(copia.string(), i, 0);
        }
        exportar();  // the drive as last week left it
    }
    ~Cenario() {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }

    // New tags in the first bytes of ten files, a new grid for their tracks.
    void mudarDez(int vez) {
        for (int i = 0; i < kMudadas; ++i) {
            const int qual = i * (kFaixas / kMudadas);
            escrever(faixas_[static_cast<std::size_t>(qual)].caminho, qual, vez);
            faixas_[static_cast<std::size_t>(qual)].bpm = 118 + vez % 7;
        }
    }

    drive::GravacaoDoPendrive::Resultado exportar() {
        drive::GravacaoDoPendrive::Opcoes o;
        o.fs = &fs_;
        o.raiz = pasta_ / "pendrive";
        o.agora = [this] { return ++segundos_; };
        return drive::GravacaoDoPendrive(o).gravar(drive::planejarPendrive(faixas_, {}));
    }

private:
    static void escrever(const std::string& caminho, int i, int vez) {
        std::vector<char> cabeca(64 << 10);
        std::mt19937 rng(static_cast<unsigned>(i * 7919 + vez));
        for (char& c : cabeca)
            c = static_cast<char>(rng());
        std::ofstream(caminho, std::ios::binary | std::ios::trunc).write(cabeca.data(), std::streamsize(cabeca.size()));
        std::filesystem::resize_file(caminho, kTamanho);
    }

    std::filesystem::path pasta_;
    platform::SistemaDeArquivosPosix fs_;
    std::vector<library::Faixa> faixas_;
    std::int64_t segundos_ = 1'700'000'000;
};

void BM_Reexportar1000ComDezMudadas(benchmark::State& estado) {
    static Cenario cenario;
    static int vez = 0;
    drive::GravacaoDoPendrive::Resultado r;
    for (auto _ : estado) {
        estado.PauseTiming();
        cenario.mudarDez(++vez);
        estado.ResumeTiming();
        r = cenario.exportar();
    }
    estado.counters["musicas copiadas"] = r.musicasCopiadas;
    estado.counters["musicas mantidas"] = r.musicasMantidas;
    estado.counters["analises gravadas"] = r.analisesGravadas;
    estado.counters["analises mantidas"] = r.analisesMantidas;
    estado.counters["arquivos apagados"] = r.limpeza.removidos;
}
BENCHMARK(BM_Reexportar1000ComDezMudadas)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
