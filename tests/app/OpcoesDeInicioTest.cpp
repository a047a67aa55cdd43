#include "app/OpcoesDeInicio.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessoFilho.h"
#include "TempDir.h"

using namespace zunda::app;

TEST(OpcoesDeInicio, ReadsTheSwitches) {
    auto o = lerOpcoes({"--mudo", "--captura", "a.png", "--gravar", "b.wav"}, nullptr);
    EXPECT_TRUE(o.erro.empty());
    EXPECT_TRUE(o.mudo);
    EXPECT_EQ(o.captura, "a.png");
    EXPECT_EQ(o.gravar, "b.wav");

    EXPECT_TRUE(lerOpcoes({}, "1").mudo);
    EXPECT_FALSE(lerOpcoes({}, "0").mudo);
    EXPECT_FALSE(lerOpcoes({"--captura"}, nullptr).erro.empty());
    EXPECT_EQ(lerOpcoes({"--captura", "＞#"}, nullptr).erro, "--captura grava PNG: o nome precisa terminar em .png");
    EXPECT_EQ(lerOpcoes({"--captura", "Cabine.PNG"}, nullptr).captura, "Cabine.PNG");
    EXPECT_FALSE(lerOpcoes({"--xyz"}, nullptr).erro.empty());
    EXPECT_TRUE(lerOpcoes({"--version"}, nullptr).versao);
    EXPECT_FALSE(lerOpcoes({"--mudo"}, nullptr).versao);
    EXPECT_EQ(lerOpcoes({"--medir-quadros", "q.csv"}, nullptr).medirQuadros, "q.csv");
    EXPECT_FALSE(lerOpcoes({"--medir-quadros"}, nullptr).erro.empty());
    EXPECT_EQ(lerOpcoes({"--importar", "musica", "--exportar", "pendrive"}, nullptr).importar, "musica");
    EXPECT_EQ(lerOpcoes({"--importar", "musica", "--exportar", "pendrive"}, nullptr).exportar, "pendrive");
    EXPECT_FALSE(lerOpcoes({"--exportar"}, nullptr).erro.empty());
}

TEST(OpcoesDeInicio, DisplayDetection) {
    struct Caso {
        const char *qpa, *display, *wayland;
        bool tela;
    };
    const Caso casos[] = {
        {nullptr, nullptr, nullptr, false},    {"offscreen", nullptr, nullptr, true}, {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true}, {"xcb", nullptr, "wayland-0", false},  {"", "", "", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(haTela(c.qpa, c.display, c.wayland), c.tela)
            << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-");
    }
}

TEST(OpcoesDeInicio, DecksPlayAndQuitAfter) {
    auto o = lerOpcoes({"--deck1", "a.mp3", "--deck2", "b.wav", "--tocar", "--sair-apos", "8"}, nullptr);
    EXPECT_TRUE(o.erro.empty()) << o.erro;
    EXPECT_EQ(o.deck1, "a.mp3");
    EXPECT_EQ(o.deck2, "b.wav");
    EXPECT_TRUE(o.tocar);
    EXPECT_EQ(o.sairApos, 8.0);
    EXPECT_EQ(lerOpcoes({"--sair-apos", "2.5"}, nullptr).sairApos, 2.5);
    const auto semDecks = lerOpcoes({}, nullptr);
    EXPECT_FALSE(semDecks.deck1 || semDecks.deck2 || semDecks.tocar || semDecks.sairApos);

    // A missing file or a time that is not a positive number is refused.
    for (std::vector<std::string> linha : std::vector<std::vector<std::string>>{{"--deck1"},
                                                                                {"--deck2", ""},
                                                                                {"--sair-apos"},
                                                                                {"--sair-apos", "oito"},
                                                                                {"--sair-apos", "0"},
                                                                                {"--sair-apos", "-3"},
                                                                                {"--sair-apos", "8s"},
                                                                                {"--sair-apos", "inf"}}) {
        const auto r = lerOpcoes(linha, nullptr);
        EXPECT_FALSE(r.erro.empty()) << linha.back();
    }
    EXPECT_NE(lerOpcoes({"--sair-apos", "x"}, nullptr).erro.find("--sair-apos"), std::string::npos);
}

TEST(OpcoesDeInicio, WindowSize) {
    using zunda::app::TamanhoDaJanela;
    EXPECT_EQ(lerOpcoes({"--tamanho", "850x960"}, nullptr).tamanho, (TamanhoDaJanela{850, 960}));
    EXPECT_FALSE(lerOpcoes({}, nullptr).tamanho);
    for (const char* ruim : {"850", "850x", "x960", "850x960x2", "-850x960", "850 x 960", "100x960", "850x99999"}) {
        const auto r = lerOpcoes({"--tamanho", ruim}, nullptr);
        EXPECT_NE(r.erro.find("--tamanho"), std::string::npos) << ruim;
    }
    EXPECT_FALSE(lerOpcoes({"--tamanho"}, nullptr).erro.empty());
}

// Without a display the program says so in Portuguese and exits with 2, both
// when none is named and when the one named does not answer (Qt would abort).
TEST(OpcoesDeInicio, NoDisplayOrAnUnreachableOneEndsWithTheMessage) {
    const std::string ausente = ":4093";
    if (std::filesystem::exists("/tmp/.X11-unix/X4093")) GTEST_SKIP() << "a server answers on " << ausente;
    zunda::testing::TempDir dir;
    struct Caso {
        const char* nome;
        std::vector<std::string> ambiente;
    };
    const std::string dados = "ZUNDA_DADOS=" + (dir.path() / "dados").string();
    const std::string home = "HOME=" + dir.path().string();
    const Caso casos[] = {
        {"no display", {dados, home}},
        {"an unreachable display", {dados, home, "DISPLAY=" + ausente}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::filesystem::path saida = dir.path() / "saida.txt";
        const pid_t pid = zunda::testing::iniciarProcesso({ZUNDA_DJ}, saida, c.ambiente);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::ifstream in(saida);
        const std::string texto(std::istreambuf_iterator<char>(in), {});
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << texto;
        EXPECT_EQ(WEXITSTATUS(status), 2) << texto;
        EXPECT_NE(texto.find("O Zunda DJ precisa de uma tela; sem ela, use o zunda-cli (zunda-cli --help)."),
                  std::string::npos)
            << texto;
    }
}
