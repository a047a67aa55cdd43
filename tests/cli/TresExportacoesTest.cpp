// Three zunda-cli exports of three collections started together on one drive,
// fifty times. Whichever takes the drive first is held there (stopped with
// SIGSTOP once the system shows it holding the drive's lock, as a slow stick
// would hold it) until the other two have given up: they must refuse with the
// message and a failing exit, and never write. Every round the drive, read
// with readers written from the format notes, holds exactly the winner's
// tracks, each consistent and byte for byte the winner's music.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "ConsistenciaDoPendrive.h"
#include "ProcessoFilho.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"
#include "drive/GravacaoDoPendrive.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

namespace {

// The process among `nossos` the system shows holding an flock on the inode.
std::optional<pid_t> quemTrava(ino_t inode, const std::set<pid_t>& nossos) {
    std::ifstream travas("/proc/locks");
    std::string linha;
    while (std::getline(travas, linha)) {
        if (linha.find("->") != std::string::npos) continue;  // one waiting, not holding
        std::istringstream campos(linha);
        std::string numero, tipo, modo, acesso, onde;
        long pid = 0;
        if (!(campos >> numero >> tipo >> modo >> acesso >> pid >> onde) || tipo != "FLOCK") continue;
        const std::string ino = onde.substr(onde.rfind(':') + 1);
        if (ino == std::to_string(inode) && nossos.count(static_cast<pid_t>(pid))) return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

std::string lerTexto(const fs::path& p) {
    const std::vector<std::uint8_t> b = lerBytes(p);
    return std::string(b.begin(), b.end());
}

struct Plano {
    std::string banco;
    std::map<std::string, std::vector<std::uint8_t>> fontes;  // by title
};

}  // namespace

TEST(CliTresExportacoes, OneWritesTheOthersRefuseAndTheDriveIsWholeEveryRound) {
    if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see who holds the drive";
    TempDir dir;
    const fs::path usb = dir.path() / "usb";
    fs::create_directories(usb);
    struct stat st {};
    ASSERT_EQ(::stat(usb.c_str(), &st), 0);

    // Three collections whose tracks share titles but not music: a drive mixing
    // two exports would show in the bytes.
    const std::vector<std::vector<std::pair<std::string, double>>> nomes = {
        {{"Ana - Um.wav", 120}, {"Beto - Dois.wav", 124}},
        {{"Beto - Dois.wav", 128}, {"Caio - Tres.wav", 100}},
        {{"Ana - Um.wav", 132}, {"Dani - Quatro.wav", 110}}};
    std::vector<Plano> planos(nomes.size());
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const fs::path pasta = dir.path() / ("colecao" + std::to_string(i));
        fs::create_directories(pasta);
        planos[i].banco = (pasta / "banco.sqlite3").string();
        std::vector<std::string> importar = {"importar", "--banco", planos[i].banco};
        for (const auto& [nome, bpm] : nomes[i]) {
            gravar(pasta / nome, wav16({groove(bpm, 3, 44100)}, 44100));
            importar.push_back((pasta / nome).string());
            planos[i].fontes[nome.substr(nome.find(" - ") + 3, nome.size() - nome.find(" - ") - 7)] =
                lerBytes(pasta / nome);
        }
        const Saida r = rodar(importar);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    int conclusivas = 0, tentativas = 0;
    std::map<std::size_t, int> vencedores;
    while (conclusivas < 50 && tentativas < 80) {
        const int rodada = tentativas++;
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        std::array<pid_t, 3> pid{};
        std::array<int, 3> status{};
        std::array<bool, 3> acabou{};
        std::set<pid_t> nossos;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(rodada)) % 3;  // who starts first varies
            pid[i] = iniciarProcesso(
                {ZUNDA_CLI, "exportar", "--banco", planos[i].banco, "--destino", usb.string(), "--esperar", "0.2"},
                dir.path() / ("saida" + std::to_string(i)));
            ASSERT_GT(pid[i], 0);
            nossos.insert(pid[i]);
        }
        auto colher = [&](std::size_t i, bool bloqueando) {
            if (acabou[i]) return;
            acabou[i] = ::waitpid(pid[i], &status[i], bloqueando ? 0 : WNOHANG) == pid[i];
        };
        // Hold whoever takes the drive; make sure it still holds it once stopped.
        std::optional<pid_t> preso;
        while (!preso && !(acabou[0] && acabou[1] && acabou[2])) {
            if (const auto quem = quemTrava(st.st_ino, nossos)) {
                ::kill(*quem, SIGSTOP);
                if (quemTrava(st.st_ino, nossos) == quem) {
                    preso = quem;
                } else {
                    ::kill(*quem, SIGCONT);
                }
            }
            for (std::size_t i = 0; i < 3; ++i)
                colher(i, false);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (pid[i] != preso) colher(i, true);
        }
        if (preso) ::kill(*preso, SIGCONT);
        for (std::size_t i = 0; i < 3; ++i)
            colher(i, true);

        // The one held is the first to take the drive unless another wrote before
        // it was seen (it could not after: it was held from then on). Such a
        // round says nothing of the lock and is run again.
        std::array<std::string, 3> saidas;
        bool outroGravou = false;
        for (std::size_t i = 0; i < 3; ++i) {
            saidas[i] = lerTexto(dir.path() / ("saida" + std::to_string(i)));
            ASSERT_TRUE(WIFEXITED(status[i])) << saidas[i];
            outroGravou = outroGravou || (pid[i] != preso && WEXITSTATUS(status[i]) == 0);
        }
        std::optional<std::size_t> vencedor;
        if (preso && !outroGravou) {
            ++conclusivas;
            for (std::size_t i = 0; i < 3; ++i) {
                if (pid[i] == *preso) {
                    vencedor = i;
                    EXPECT_EQ(WEXITSTATUS(status[i]), 0) << saidas[i];
                    EXPECT_NE(saidas[i].find("Pendrive pronto."), std::string::npos) << saidas[i];
                } else {
                    EXPECT_EQ(WEXITSTATUS(status[i]), 1) << saidas[i];
                    EXPECT_NE(saidas[i].find(zunda::drive::kOutroGravando), std::string::npos) << saidas[i];
                    EXPECT_EQ(saidas[i].find("Gravando"), std::string::npos) << saidas[i];
                }
            }
            ++vencedores[*vencedor];
        }
        // Whatever happened, the drive holds one collection's tracks, whole.
        const ConsistenciaDoPendrive k = conferirPendrive(usb, lerBytes(usb / "PIONEER/rekordbox/export.pdb"));
        std::set<std::string> titulos;
        for (const auto& f : k.lidas)
            titulos.insert(f.titulo);
        std::optional<std::size_t> dono;
        for (std::size_t i = 0; i < 3; ++i) {
            std::set<std::string> deste;
            for (const auto& [titulo, bytes] : planos[i].fontes)
                deste.insert(titulo);
            if (deste == titulos) dono = i;
        }
        ASSERT_TRUE(dono) << "the drive's tracks are no collection's: " << ::testing::PrintToString(titulos) << " "
                          << ::testing::PrintToString(k.problemas);
        if (vencedor) {
            EXPECT_EQ(*dono, *vencedor) << "the drive is not the winner's";
        }
        const ConsistenciaDoPendrive c =
            conferirPendrive(usb, lerBytes(usb / "PIONEER/rekordbox/export.pdb"), planos[*dono].fontes);
        EXPECT_EQ(c.consistentes, 2) << ::testing::PrintToString(c.problemas);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(conclusivas, 50) << "rounds where the first to take the drive was not seen holding it: "
                               << tentativas - conclusivas;
    EXPECT_GE(vencedores.size(), 2u) << "one collection won every round: the others never met its lock";
}
