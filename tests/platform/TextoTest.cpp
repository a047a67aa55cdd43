#include "platform/Texto.h"

#include <gtest/gtest.h>

namespace zunda::platform {
namespace {

// One rule for the decks and the collection: the version ("Extended Mix")
// stays in the title, so two mixes of one song never show the same name.
TEST(Texto, ArtistAndTitleFromAFileNameKeepTheVersion) {
    const struct {
        const char* nome;
        const char* artista;
        const char* titulo;
    } casos[] = {
        {"Artist - Title - Extended Mix.mp3", "Artist", "Title - Extended Mix"},
        {"A - B - C.mp3", "A", "B - C"},
        {"Title.flac", "", "Title"},
        {"Title-Remix.wav", "", "Title-Remix"},
        {"Ana-Maria - Vôo.ogg", "Ana-Maria", "Vôo"},
        {"  DJ X \t-  Faixa .flac", "DJ X", "Faixa"},
        {"a.b.c.mp3", "", "a.b.c"},
        {"Sem - .mp3", "Sem", ""},
        {"sem extensao - aqui", "sem extensao", "aqui"},
        {"- X.mp3", "", "- X"},
    };
    for (const auto& c : casos) {
        const ArtistaETitulo n = artistaETituloDoArquivo(c.nome);
        EXPECT_EQ(n.artista, c.artista) << c.nome;
        EXPECT_EQ(n.titulo, c.titulo) << c.nome;
    }
}

}  // namespace
}  // namespace zunda::platform
