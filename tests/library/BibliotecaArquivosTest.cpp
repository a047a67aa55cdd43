// The collection on real music files: tags read with TagLib and the real
// decoding and analysis on the library worker.
#include <gtest/gtest.h>
#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include "AmbienteDaBiblioteca.h"
#include "ArquivosDeAudio.h"
#include "PlataformaDeTeste.h"
#include "Sinais.h"
#include "library/Biblioteca.h"

using namespace zunda::library;
using namespace zunda::testing;
using zunda::platform::ManualDispatcher;

namespace {

struct Tags {
    const char* titulo = "";
    const char* artista = "";
    const char* album = "";
    const char* genero = "";
    unsigned ano = 0;
    unsigned numero = 0;
};

template <typename T>
void escrever(T* tag, const Tags& t) {
    if (*t.titulo) tag->setTitle(TagLib::String(t.titulo, TagLib::String::UTF8));
    if (*t.artista) tag->setArtist(TagLib::String(t.artista, TagLib::String::UTF8));
    if (*t.album) tag->setAlbum(TagLib::String(t.album, TagLib::String::UTF8));
    if (*t.genero) tag->setGenre(TagLib::String(t.genero, TagLib::String::UTF8));
    if (t.ano) tag->setYear(t.ano);
    if (t.numero) tag->setTrack(t.numero);
}

// A short stereo file of the format its extension names, with the given tags
// in that format's own tag kind.
void criarComTags(const std::filesystem::path& p, const Tags& t) {
    const Canais som = {seno(440, 1.0, 44100), seno(660, 1.0, 44100)};
    const std::string ext = p.extension().string();
    if (ext == ".wav") {
        gravar(p, wav16(som, 44100));
        TagLib::RIFF::WAV::File f(p.c_str());
        escrever(f.InfoTag(), t);  // the RIFF INFO list, as many programs write it
        ASSERT_TRUE(f.save());
    } else if (ext == ".aiff") {
        gravar(p, aiff16(som, 44100));
        TagLib::RIFF::AIFF::File f(p.c_str());
        escrever(f.tag(), t);
        ASSERT_TRUE(f.save());
    } else if (ext == ".mp3") {
        ASSERT_EQ(codificar(p, som, 44100, "libmp3lame", 128000), "");
        TagLib::MPEG::File f(p.c_str());
        escrever(f.ID3v2Tag(true), t);
        ASSERT_TRUE(f.save());
    } else if (ext == ".flac") {
        ASSERT_EQ(codificar(p, som, 44100, "flac"), "");
        TagLib::FLAC::File f(p.c_str());
        escrever(f.xiphComment(true), t);
        ASSERT_TRUE(f.save());
    } else if (ext == ".m4a") {
        ASSERT_EQ(codificar(p, som, 44100, "aac", 128000), "");
        TagLib::MP4::File f(p.c_str());
        escrever(f.tag(), t);
        ASSERT_TRUE(f.save());
    }
}

}  // namespace

TEST(BibliotecaArquivos, TagsWinOverTheFileNameWhenTheyGiveATitle) {
    if (!temCodificador("libmp3lame") || !temCodificador("flac") || !temCodificador("aac")) {
        GTEST_SKIP() << "this FFmpeg cannot encode the test files";
    }
    const struct {
        const char* arquivo;
        Tags tags;
        const char *titulo, *artista, *album, *genero;
    } casos[] = {
        {"01 - Faixa.mp3",
         {"Faixa Certa", "Artista Certo", "Disco", "House", 1997, 1},
         "Faixa Certa",
         "Artista Certo",
         "Disco",
         "House"},
        {"02 - Faixa.flac", {"Título FLAC"}, "Título FLAC", "", "", ""},  // not the artist "02"
        {"Nome - Do Arquivo.wav", {"Título WAV", "Quem", "", "", 2024, 12}, "Título WAV", "Quem", "", ""},
        {"Nome - Sem Tags.wav", {}, "Sem Tags", "Nome", "", ""},
        {"x.aiff", {"", "Só Artista", "", "Techno"}, "x", "Só Artista", "", "Techno"},
        {"y.m4a", {"Em MP4", "Alguém", "LP", "", 1988, 3}, "Em MP4", "Alguém", "LP", ""},
    };
    TempDir dir;
    std::vector<std::filesystem::path> arquivos;
    for (const auto& c : casos) {
        arquivos.push_back(dir.path() / c.arquivo);
        criarComTags(arquivos.back(), c.tags);
    }
    AnaliseRoteirizada analise;
    ManualDispatcher ui;
    Biblioteca b(ui, zunda::testes::comPlataforma(Biblioteca::Opcoes{std::nullopt, false, analise.funcao(), false}));
    ASSERT_EQ(b.adicionar(arquivos).size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Faixa& f = *b.faixas()[i];
        SCOPED_TRACE(casos[i].arquivo);
        EXPECT_EQ(f.titulo, casos[i].titulo);
        EXPECT_EQ(f.artista, casos[i].artista);
        EXPECT_EQ(f.album, casos[i].album);
        EXPECT_EQ(f.genero, casos[i].genero);
        EXPECT_EQ(f.ano, static_cast<int>(casos[i].tags.ano));
        EXPECT_EQ(f.numeroDaFaixa, static_cast<int>(casos[i].tags.numero));
        EXPECT_EQ(f.sampleRate, 44100);
    }
    EXPECT_NEAR(b.faixas()[0]->bitrate, 128, 8);
}

TEST(BibliotecaArquivos, RealAnalysisOfGoodShortAndBrokenFiles) {
    TempDir dir;
    gravar(dir.path() / "quebrada.mp3", std::vector<std::uint8_t>(20000, 0x5A));
    const std::vector<float> batida = groove(124, 40, 44100, 0.3);
    gravar(dir.path() / "DJ - Groove.wav", wav16({batida, batida}, 44100));
    gravar(dir.path() / "curta.wav", wav16({seno(440, 3.0, 44100)}, 44100));

    ManualDispatcher ui;
    Biblioteca::Opcoes o;
    o.banco = dir.path() / "banco.sqlite3";
    {
        Biblioteca b(ui, zunda::testes::comPlataforma(o));
        b.adicionar({dir.path() / "quebrada.mp3", dir.path() / "DJ - Groove.wav", dir.path() / "curta.wav"});
        esperarFila(b, ui);

        const Faixa& quebrada = *b.faixas()[0];
        EXPECT_EQ(quebrada.estado.rfind("erro: ", 0), 0u) << quebrada.estado;
        EXPECT_GT(quebrada.estado.size(), 6u) << "the failure says what went wrong";

        const Faixa& groove = *b.faixas()[1];
        ASSERT_EQ(groove.estado, kPronta) << "the queue went on after the failure";
        EXPECT_NEAR(groove.bpm, 124, 1);
        EXPECT_NEAR(groove.duracao, 40, 0.01);
        EXPECT_EQ(groove.formato, (zunda::platform::FormatoDeAudio{"wav", "pcm", 44100, 16})) << "from the decoder";
        EXPECT_GE(groove.energia, 1);
        EXPECT_LE(groove.energia, 10);
        ASSERT_FALSE(groove.hotCues.empty());
        EXPECT_EQ(groove.hotCues[0].nome, "Intro");
        EXPECT_NEAR(groove.hotCues[0].ms, groove.primeiroMs, 1e-9);
        const auto ondas = b.ondasEsperando(groove);
        ASSERT_TRUE(ondas);
        EXPECT_EQ(ondas->detalhe.h.size(), 6000u) << "150 points a second";

        // Too short for a tempo: no tempo, no energy, one Intro pad and one memory cue at 0.
        const Faixa& curta = *b.faixas()[2];
        ASSERT_EQ(curta.estado, kPronta);
        EXPECT_EQ(curta.bpm, 0);
        EXPECT_EQ(curta.energia, 0);
        ASSERT_EQ(curta.hotCues.size(), 1u);
        EXPECT_EQ(curta.hotCues[0].nome, "Intro");
        EXPECT_EQ(curta.hotCues[0].ms, 0);
        ASSERT_EQ(curta.memoria.size(), 1u);
        EXPECT_EQ(curta.memoria[0].ms, 0);
        EXPECT_TRUE(curta.tom);
        EXPECT_TRUE(curta.temOndas);
    }
    // Restored without a new analysis: the same figures.
    AnaliseRoteirizada nenhuma;
    o.analise = nenhuma.funcao();
    Biblioteca b(ui, zunda::testes::comPlataforma(o));
    b.restaurar();
    esperarFila(b, ui);
    EXPECT_TRUE(nenhuma.vistos().empty()) << "not even the file that does not decode";
    EXPECT_EQ(b.faixas()[0]->estado.rfind("erro: não consegui decodificar quebrada.mp3", 0), 0u);
    EXPECT_NEAR(b.faixas()[1]->bpm, 124, 1);
    EXPECT_EQ(b.faixas()[1]->formato.conteiner, "wav");
    EXPECT_EQ(b.faixas()[1]->artista, "DJ");
}
