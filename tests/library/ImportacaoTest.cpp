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

// The one folder walk of both imports: music files only, sorted, through
// subfolders, never through a link to a folder (a link back up would loop).
TEST(Importacao, TheFolderWalkFindsMusicFilesSortedWithoutFollowingLinks) {
    zunda::testing::TempDir dir;
    const auto raiz = dir.path() / "musica";
    std::filesystem::create_directories(raiz / "b" / "c");
    for (const char* nome : {"b/c/2.flac", "b/1.mp3", "a.WAV", "capa.jpg", "b/notas.txt"})
        std::ofstream(raiz / nome) << "x";
    std::filesystem::create_directory_symlink(raiz, raiz / "b" / "volta");
    EXPECT_EQ(musicasEm(raiz),
              (std::vector<std::filesystem::path>{raiz / "a.WAV", raiz / "b" / "1.mp3", raiz / "b" / "c" / "2.flac"}));
    EXPECT_EQ(musicasEm(raiz / "a.WAV"), (std::vector<std::filesystem::path>{raiz / "a.WAV"}));
    EXPECT_TRUE(musicasEm(dir.path() / "vazia").size() == 1) << "a path that is no folder is itself";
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
