// zunda-cli exportar killed at random moments, over and over, on a drive that
// already holds an export, each round with another choice and order of tracks
// (so a track's place in the export changes under it). After each kill every
// track of the drive's export.pdb is checked against its own files, as a player
// would find them: its music, and analysis files that name that music and carry
// its tempo and length. Every backup beside it passes the same check, as it
// would once copied back over export.pdb.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "ArquivosDeAudio.h"
#include "ConsistenciaDoPendrive.h"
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

constexpr int kFaixas = 12;

std::string playlistDe(const drive::ResumoPdb& r) {
    return r.playlists.empty() ? "" : r.playlists.front().name;
}

}  // namespace

TEST(MorteDaExportacao, KilledAtAnyMomentEveryDatabaseOnTheDriveDescribesItsFiles) {
    zt::TempDir dir;
    const std::string banco = (dir.path() / "banco.sqlite3").string();
    const fs::path usb = dir.path() / "usb";
    const fs::path pdb = usb / "PIONEER/rekordbox/export.pdb";
    std::vector<std::string> importar = {"importar", "--banco", banco};
    std::vector<std::string> musicas;
    std::map<std::string, std::vector<std::uint8_t>> fontes;  // by title
    std::set<std::uintmax_t> tamanhos;
    for (int i = 0; i < kFaixas; ++i) {
        const std::string titulo = "Faixa " + std::to_string(i);
        const fs::path p = dir.path() / ("Artista " + std::to_string(i % 4) + " - " + titulo + ".wav");
        zt::gravar(p, zt::wav16({zt::groove(100 + 5 * i, 10, 44100)}, 44100));
        importar.push_back(p.string());
        musicas.push_back(p.string());
        fontes[titulo] = zt::lerBytes(p);
        tamanhos.insert(fs::file_size(p));
    }
    ASSERT_EQ(zt::rodar(importar).status, 0);

    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rng(semente);
    auto exportar = [&](int rodada) {
        std::vector<std::string> argv = {ZUNDA_CLI,   "exportar",   "--banco",    banco,
                                         "--destino", usb.string(), "--playlist", "Rodada " + std::to_string(rodada)};
        std::vector<std::string> escolha = musicas;
        std::shuffle(escolha.begin(), escolha.end(), rng);
        escolha.resize(rodada == 0 ? kFaixas : 1 + rng() % kFaixas);
        argv.insert(argv.end(), escolha.begin(), escolha.end());
        return std::make_unique<zt::ProcessoFilho>(argv);
    };
    // How long one whole export takes here: the kills fall anywhere inside one.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(exportar(0)->esperar(), 0);
    auto duracao = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    int ultimaInteira = 0;  // the last export that finished
    int interrompidas = 0, consistentes = 0, copiasConferidas = 0;
    const int rodadas = 100;
    for (int rodada = 1; rodada <= rodadas; ++rodada) {
        auto filho = exportar(rodada);
        const auto espera = std::uniform_int_distribution<long>(0, duracao.count() * 11 / 10)(rng);
        const auto inicio = std::chrono::steady_clock::now();
        const bool aindaRodava = filho->lerPor(std::chrono::microseconds(espera));
        if (!aindaRodava) {
            // It finished before the kill: follow how long exports take now (they
            // get shorter once the drive holds the music, longer when the machine is
            // busy), so the kills keep falling inside one.
            const auto levou =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
            duracao = (duracao + levou) / 2;
        }
        const int status = filho->matar();
        if (aindaRodava || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++interrompidas;

        ASSERT_TRUE(fs::exists(pdb)) << "rodada " << rodada;
        const drive::ResumoPdb atual = drive::lerPdb(zt::lerBytes(pdb));
        EXPECT_FALSE(atual.incompleto) << "rodada " << rodada;
        const std::string nome = playlistDe(atual);
        EXPECT_TRUE(nome == "Rodada " + std::to_string(ultimaInteira) || nome == "Rodada " + std::to_string(rodada))
            << "rodada " << rodada << ": " << nome;
        if (nome == "Rodada " + std::to_string(rodada)) ultimaInteira = rodada;

        bool tudo = true;
        const zt::ConsistenciaDoPendrive k = zt::conferirPendrive(usb, zt::lerBytes(pdb), fontes);
        tudo = tudo && k.consistentes == k.faixas;
        EXPECT_EQ(k.consistentes, k.faixas) << "rodada " << rodada << ": " << ::testing::PrintToString(k.problemas);
        for (const auto& e : fs::directory_iterator(pdb.parent_path())) {
            if (!e.path().filename().string().starts_with("export.pdb.antes-zundadj-")) continue;
            const drive::ResumoPdb copia = drive::lerPdb(zt::lerBytes(e.path()));
            EXPECT_FALSE(copia.incompleto) << e.path();
            const zt::ConsistenciaDoPendrive c = zt::conferirPendrive(usb, zt::lerBytes(e.path()), fontes);
            tudo = tudo && c.consistentes == c.faixas;
            EXPECT_EQ(c.consistentes, c.faixas)
                << "rodada " << rodada << ", " << e.path().filename() << ": " << ::testing::PrintToString(c.problemas);
            ++copiasConferidas;
        }
        // No file under its final name is half written.
        for (const auto& e : fs::recursive_directory_iterator(usb)) {
            const std::string n = e.path().filename().string();
            if (!e.is_regular_file() || n.starts_with(".zunda-tmp-")) continue;
            if (n == "ANLZ0000.DAT" || n == "ANLZ0000.EXT") {
                EXPECT_NO_THROW(drive::lerAnlz(zt::lerBytes(e.path()))) << e.path();
            } else if (e.path().extension() == ".wav") {
                EXPECT_TRUE(tamanhos.count(e.file_size())) << e.path() << " cortado";
            }
        }
        consistentes += tudo;
        if (HasFailure()) return;
    }
    std::printf("[ morte da exportação ] %d de %d rodadas consistentes (%d interrompidas, %d cópias conferidas)\n",
                consistentes, rodadas, interrompidas, copiasConferidas);
    EXPECT_EQ(consistentes, rodadas);
    EXPECT_GT(interrompidas, 25);
}
