// A data folder that cannot be written (a read-only mount, another user's
// folder): the collection is still listed and exported, and the verbs say
// what is not kept.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ArquivosDeAudio.h"
#include "RodarCli.h"
#include "Sinais.h"
#include "TempDir.h"

using namespace zunda::testing;
namespace fs = std::filesystem;

TEST(CliPastaSoDeLeitura, ListsAndExportsAndSaysWhatIsNotKept) {
    TempDir dir;
    const fs::path dados = dir.path() / "dados";
    fs::create_directories(dados);
    // As the superuser writes anywhere a mode allows, it gets a read-only mount;
    // anyone else, a folder without write permission.
    const bool superusuario = ::geteuid() == 0;
    if (superusuario && ::mount("zunda", dados.c_str(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "the superuser here may not mount";
    struct Desfazer {
        fs::path p;
        bool montado;
        ~Desfazer() {
            if (montado) {
                ::umount2(p.c_str(), MNT_DETACH);
            } else {
                fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
            }
        }
    } desfazer{dados, superusuario};
    const std::string banco = (dados / "zunda-dj.sqlite3").string();
    const fs::path musica = dir.path() / "Ana - Um.wav";
    gravar(musica, wav16({groove(124, 6, 44100)}, 44100));
    ASSERT_EQ(rodar({"importar", "--banco", banco, musica.string()}).status, 0);
    if (superusuario) {
        ASSERT_EQ(::mount("zunda", dados.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m"), 0);
    } else {
        fs::permissions(dados, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    Saida r = rodar({"listar", "--banco", banco, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lista = nlohmann::json::parse(r.out);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["estado"], "pronta");
    EXPECT_NE(r.err.find("é só de leitura"), std::string::npos) << r.err;

    r = rodar({"exportar", "--banco", banco, "--destino", (dir.path() / "usb").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "usb/PIONEER/rekordbox/export.pdb"));
    EXPECT_NE(r.err.find("é só de leitura"), std::string::npos) << r.err;
}
