#include "library/Importacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "TempDir.h"

using namespace zunda::library;

TEST(Importacao, OnlyTheKnownMusicExtensionsInAnyCase) {
    const struct {
        const char* nome;
        bool aceita;
    } casos[] = {
        {"song.mp3", true},   {"song.MP3", true},  {"a.wav", true},        {"a.aif", true},
        {"a.AiFf", true},     {"a.m4a", true},     {"a.aac", true},        {"a.flac", true},
        {"a.ogg", true},      {"song.wma", false}, {"song.opus", false},   {"mp3", false},
        {"a.mp3.txt", false}, {"a.tar.mp3", true}, {"semextensao", false}, {"a.mp", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(extensaoAceita(c.nome), c.aceita) << c.nome;
}

TEST(Importacao, TitleAndArtistFromTheFileName) {
    const struct {
        const char* nome;
        const char* artista;
        const char* titulo;
    } casos[] = {
        {"Artist - Title - Extended Mix.mp3", "Artist", "Title"},
        {"Title.flac", "", "Title"},
        {"  A  -  B .wav", "A", "B"},
        {"a.b.c.mp3", "", "a.b.c"},
        {"Ana-Maria - Vôo.ogg", "Ana-Maria", "Vôo"},
        {"Sem - .mp3", "Sem", ""},
        {"sem extensao - aqui", "sem extensao", "aqui"},
    };
    for (const auto& c : casos) {
        const NomeDaFaixa n = tituloDoNome(c.nome);
        EXPECT_EQ(n.artista, c.artista) << c.nome;
        EXPECT_EQ(n.titulo, c.titulo) << c.nome;
    }
}

TEST(Importacao, TheKeyIsNameSizeAndWholeMillisecondsOfTheLastChange) {
    zunda::testing::TempDir dir;
    const auto arquivo = dir.path() / "Faixa 1.mp3";
    std::ofstream(arquivo) << "12345";
    using namespace std::chrono;
    const auto quando = sys_time<milliseconds>(milliseconds(1'700'000'000'123)) + microseconds(900);
    std::filesystem::last_write_time(arquivo, file_clock::from_sys(quando));

    const auto id = identificar(arquivo);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->chave, "Faixa 1.mp3|5|1700000000123");
    EXPECT_EQ(id->tamanho, 5);
    EXPECT_EQ(montarChave("x.wav", 0, 0), "x.wav|0|0");

    EXPECT_FALSE(identificar(dir.path() / "nao-existe.mp3"));
    std::filesystem::create_directories(dir.path() / "pasta.mp3");
    EXPECT_FALSE(identificar(dir.path() / "pasta.mp3")) << "a folder is not a music file";
}
