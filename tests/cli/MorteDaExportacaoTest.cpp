// zunda-cli exportar killed at random moments, over and over, on a drive that
// already holds an export: after each kill the drive's export.pdb is the old
// one or the new one and reads back completely, every backup of an older one
// reads back completely, and no analysis or music file is half written.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ArquivosDeAudio.h"
#include "ProcessoFilho.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"
#include "drive/Anlz.h"
#include "drive/Pdb.h"

using namespace zunda;
namespace zt = zunda::testing;
namespace fs = std::filesystem;

namespace {

// The playlist name of a database that must read back whole.
std::string playlistInteira(const fs::path& pdb) {
    const drive::ResumoPdb r = drive::lerPdb(zt::lerBytes(pdb));
    EXPECT_FALSE(r.incompleto) << pdb;
    EXPECT_EQ(r.faixas.size(), 3u) << pdb;
    EXPECT_EQ(r.itens.size(), 3u) << pdb;
    return r.playlists.empty() ? "" : r.playlists.front().name;
}

}  // namespace

TEST(MorteDaExportacao, KilledAtAnyMomentTheDriveKeepsAWholeDatabase) {
    zt::TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    const fs::path pdb = usb / "PIONEER/rekordbox/export.pdb";
    std::vector<std::string> importar = {"importar", "--banco", banco};
    std::map<std::uintmax_t, fs::path> musicasPorTamanho;
    for (int i = 0; i < 3; ++i) {
        const fs::path p = dir.path() / ("Artista - Faixa " + std::to_string(i) + ".wav");
        const std::vector<float> x = zt::groove(120 + 4 * i, 3 + i, 44100);
        zt::gravar(p, zt::wav16({x}, 44100));
        importar.push_back(p.string());
        musicasPorTamanho[fs::file_size(p)] = p;
    }
    ASSERT_EQ(zt::rodar(importar).status, 0);
    const zt::Saida primeira =
        zt::rodar({"exportar", "--banco", banco, "--destino", usb.string(), "--playlist", "Rodada 0"});
    ASSERT_EQ(primeira.status, 0) << primeira.err;

    auto exportar = [&](int rodada) {
        return std::make_unique<zt::ProcessoFilho>(std::vector<std::string>{ZUNDA_CLI, "exportar", "--banco", banco,
                                                                            "--destino", usb.string(), "--playlist",
                                                                            "Rodada " + std::to_string(rodada)});
    };
    // How long one whole export takes here: the kills fall anywhere inside it.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(exportar(1)->esperar(), 0);
    const auto duracao = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rng(semente);
    int ultimaInteira = 1;  // the last export that finished
    int interrompidas = 0;
    int novas = 0;  // exports that replaced the database, each after a backup
    std::set<fs::path> copiasVistas;
    for (int rodada = 2; rodada < 102; ++rodada) {
        auto filho = exportar(rodada);
        const auto espera = std::uniform_int_distribution<long>(0, duracao.count() * 11 / 10)(rng);
        const bool aindaRodava = filho->lerPor(std::chrono::microseconds(espera));
        const int status = filho->matar();
        const bool terminou = !aindaRodava && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!terminou) ++interrompidas;

        ASSERT_TRUE(fs::exists(pdb)) << "rodada " << rodada;
        const std::string nome = playlistInteira(pdb);
        EXPECT_TRUE(nome == "Rodada " + std::to_string(ultimaInteira) || nome == "Rodada " + std::to_string(rodada))
            << "rodada " << rodada << ": " << nome;
        if (nome == "Rodada " + std::to_string(rodada)) {
            ultimaInteira = rodada;
            ++novas;
        }

        for (const auto& e : fs::directory_iterator(pdb.parent_path())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("export.pdb.antes-zundadj-", 0) != 0 || !copiasVistas.insert(e.path()).second) continue;
            const std::string antiga = playlistInteira(e.path());
            EXPECT_EQ(antiga.rfind("Rodada ", 0), 0u) << n << ": " << antiga;
        }
        for (const auto& e : fs::recursive_directory_iterator(usb)) {
            const std::string n = e.path().filename().string();
            if (!e.is_regular_file() || n.rfind(".zunda-tmp-", 0) == 0) continue;
            if (n == "ANLZ0000.DAT" || n == "ANLZ0000.EXT") {
                EXPECT_NO_THROW(drive::lerAnlz(zt::lerBytes(e.path()))) << e.path();
            } else if (e.path().extension() == ".wav") {
                EXPECT_TRUE(musicasPorTamanho.count(e.file_size())) << e.path() << " cortado";
            }
        }
        if (HasFailure()) return;
    }
    // Most runs were cut short, and every database replaced was kept beside the new one.
    EXPECT_GT(interrompidas, 25);
    EXPECT_GE(copiasVistas.size(), static_cast<std::size_t>(novas));
}
