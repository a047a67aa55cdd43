#include <gtest/gtest.h>

#include "FaixasDeTeste.h"
#include "drive/NomesDoPendrive.h"
#include "drive/Pdb.h"
#include "drive/PdbFormato.h"
#include "drive/Pendrive.h"
#include "drive/StringDS.h"
#include "drive/Utf16.h"

using namespace zunda::drive;
using zunda::library::Faixa;
using zunda::testing::faixaDeTeste;

namespace {

using Tipo = ArquivoDoPendrive::Tipo;

const ArquivoDoPendrive& banco(const std::vector<ArquivoDoPendrive>& a) {
    return a.back();
}

std::vector<std::string> musicas(const std::vector<ArquivoDoPendrive>& arquivos) {
    std::vector<std::string> m;
    for (const auto& a : arquivos) {
        if (a.tipo == Tipo::musica) m.push_back(a.caminho);
    }
    return m;
}

std::vector<std::uint32_t> indiceVbr(const ArquivoDoPendrive& dat) {
    const Bytes b = conteudo(dat);
    std::size_t o = 28;
    o += lerU32BE(&b[o + 8]);  // skip PPTH
    std::vector<std::uint32_t> v;
    for (std::size_t k = 0; k < 400; ++k)
        v.push_back(lerU32BE(&b[o + 16 + 4 * k]));
    return v;
}

}  // namespace

TEST(Limpar, CleansNamesForFat32) {
    struct Caso {
        std::string entrada, esperado;
    };
    const Caso casos[] = {
        {"", "Sem nome"},
        {"AC/DC: Live", "AC_DC_ Live"},
        {R"(a\b*c?d"e<f>g|h)", "a_b_c_d_e_f_g_h"},
        {"  Daft \t\n Punk  ", "Daft Punk"},
        {"a\u00A0\u2003b", "a b"},
        {"bell\x07.mp3", "bell_.mp3"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"Intro..mp3", "Intro..mp3"},
        {"Fim. . .", "Fim"},
        {"...", "Sem nome"},
        {"CON", "CON_"},
        {"con.mp3", "con_.mp3"},
        {"Aux", "Aux_"},
        {"COM1", "COM1_"},
        {"lpt9.wav", "lpt9_.wav"},
        {"COM10", "COM10"},
        {"CONCERTO.mp3", "CONCERTO.mp3"},
        {"Beyoncé", "Beyoncé"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(limpar(c.entrada), c.esperado) << c.entrada;

    const std::string cem = std::string(96, 'x') + ".mp3";
    EXPECT_EQ(limpar(cem), std::string(80, 'x')) << "a folder name is cut at 80 units";
    // A cut that would split an emoji keeps the whole character out; a cut that
    // exposes a trailing space drops it.
    EXPECT_EQ(limpar(std::string(79, 'a') + "🎧b"), std::string(79, 'a'));
    EXPECT_EQ(limpar(std::string(79, 'a') + " b"), std::string(79, 'a'));
}

TEST(Limpar, FileNamesKeepTheirExtensionWhenCut) {
    struct Caso {
        std::string entrada, esperado;
    };
    const std::string x76(76, 'x');
    const Caso casos[] = {
        {"Ana - Um.mp3", "Ana - Um.mp3"},
        {std::string(96, 'x') + ".mp3", x76 + ".mp3"},
        {std::string(240, 'x') + ".mp3", x76 + ".mp3"},
        {std::string(75, 'x') + "  y" + std::string(20, 'z') + ".flac", std::string(75, 'x') + ".flac"},
        {std::string(75, 'a') + "🎧b" + std::string(9, 'c') + ".wav", std::string(75, 'a') + ".wav"},
        {std::string(100, 'x'), std::string(80, 'x')},
        {std::string(90, 'x') + ".uma extensao", std::string(80, 'x')},
        {std::string(90, 'x') + ".abcdefghijk", std::string(80, 'x')},
        {std::string(90, '.') + ".mp3", "Sem nome.mp3"},
    };
    for (const Caso& c : casos) {
        const std::string r = limparArquivo(c.entrada);
        EXPECT_EQ(r, c.esperado) << c.entrada;
        EXPECT_LE(paraUtf16(r).size(), kMaxNome) << c.entrada;
    }
}

TEST(Pendrive, AnalysisFoldersAreNumbersInHex) {
    EXPECT_EQ(pastaDeAnalise(1), "/PIONEER/USBANLZ/P000/00000001");
    EXPECT_EQ(pastaDeAnalise(255), "/PIONEER/USBANLZ/P000/000000FF");
    EXPECT_EQ(pastaDeAnalise(4095), "/PIONEER/USBANLZ/P000/00000FFF");
    EXPECT_EQ(pastaDeAnalise(4096), "/PIONEER/USBANLZ/P001/00001000");
    EXPECT_EQ(pastaDeAnalise(0xC742672E), "/PIONEER/USBANLZ/P426/C742672E");
}

// A track's analysis folder is named by what its files hold: the same analysis
// lands in the same folder wherever the track stands in the export, and any
// change that reaches the files moves it.
TEST(Pendrive, TheAnalysisFolderFollowsTheContent) {
    auto pasta = [](const std::vector<Faixa>& faixas, std::size_t qual) {
        return lerPdb(banco(montarPendrive(faixas, {})).bytes).faixas.at(qual).analyzePath;
    };
    const Faixa base = faixaDeTeste("Um", "Ana", "Ana - Um.mp3");
    const std::string antes = pasta({base}, 0);
    EXPECT_EQ(antes.substr(0, 18), "/PIONEER/USBANLZ/P");
    EXPECT_EQ(antes.size(), std::string("/PIONEER/USBANLZ/P000/00000000/ANLZ0000.DAT").size());
    EXPECT_EQ(pasta({faixaDeTeste("Dois", "Beto", "b.mp3"), base}, 1), antes) << "another position, same folder";
    Faixa outroTitulo = base;
    outroTitulo.titulo = "Título novo";
    EXPECT_EQ(pasta({outroTitulo}, 0), antes) << "the title is in the database only";

    struct Caso {
        const char* nome;
        void (*mudar)(Faixa&);
    };
    const Caso casos[] = {
        {"tempo", [](Faixa& f) { f.bpm = 128.01; }},
        {"first beat", [](Faixa& f) { f.primeiroMs = 251; }},
        {"length", [](Faixa& f) { f.duracao = 181; }},
        {"a hot cue", [](Faixa& f) { f.hotCues[1].ms += 1; }},
        {"a cue's name", [](Faixa& f) { f.hotCues[0].nome = "Começo"; }},
        {"a memory cue", [](Faixa& f) { f.memoria.push_back({9000}); }},
        {"the waveforms",
         [](Faixa& f) {
             auto o = std::make_shared<zunda::analysis::OndasCdj>(*f.ondas);
             o->cor[7][0] = 5;
             f.ondas = o;
         }},
        {"the music path", [](Faixa& f) { f.artista = "Ana Maria"; }},
        {"the file size (seek index)", [](Faixa& f) { f.tamanho += 400; }},
    };
    for (const Caso& c : casos) {
        Faixa f = base;
        c.mudar(f);
        EXPECT_NE(pasta({f}, 0), antes) << c.nome;
    }
}

TEST(Pendrive, LayoutOrderAndArtistFolders) {
    const std::vector<Faixa> faixas = {faixaDeTeste("Um", "Ana", "Ana - Um.mp3"), faixaDeTeste("Dois", "", "Dois.wav"),
                                       faixaDeTeste("Três", "AC/DC: Live", "Três.flac"),
                                       faixaDeTeste("Quatro", "Ana", "Ana - Quatro.mp3")};
    const auto arquivos = montarPendrive(faixas, {});
    ASSERT_EQ(arquivos.size(), 4u * 3 + 1);
    const std::string pasta = arquivos[0].caminho.substr(0, arquivos[0].caminho.rfind('/'));
    EXPECT_EQ(arquivos[0].caminho, pasta + "/ANLZ0000.DAT");
    EXPECT_EQ(arquivos[0].tipo, Tipo::dat);
    EXPECT_EQ(arquivos[1].caminho, pasta + "/ANLZ0000.EXT");
    EXPECT_EQ(arquivos[1].tipo, Tipo::ext);
    EXPECT_EQ(arquivos[2].tipo, Tipo::musica);
    EXPECT_EQ(arquivos[2].origem, "/musica/Ana - Um.mp3");
    EXPECT_EQ(arquivos[3].tipo, Tipo::dat);
    EXPECT_NE(arquivos[3].caminho, arquivos[0].caminho) << "each track its own folder";
    EXPECT_EQ(banco(arquivos).caminho, "/PIONEER/rekordbox/export.pdb");
    EXPECT_EQ(musicas(arquivos),
              (std::vector<std::string>{"/Contents/Ana/Ana - Um.mp3", "/Contents/Sem artista/Dois.wav",
                                        "/Contents/AC_DC_ Live/Três.flac", "/Contents/Ana/Ana - Quatro.mp3"}));

    const ResumoPdb r = lerPdb(banco(arquivos).bytes);
    EXPECT_EQ(r.artistas, (std::map<std::uint32_t, std::string>{{1, "Ana"}, {2, "Sem artista"}, {3, "AC/DC: Live"}}));
    ASSERT_EQ(r.faixas.size(), 4u);
    EXPECT_EQ(r.faixas[3].artistId, 1u) << "one artist row for both tracks by Ana";
    EXPECT_EQ(r.faixas[1].filePath, "/Contents/Sem artista/Dois.wav");
    EXPECT_EQ(r.faixas[0].analyzePath, arquivos[0].caminho);
    EXPECT_EQ(r.faixas[2].analyzePath, arquivos[6].caminho);
    EXPECT_EQ(r.playlists.at(0).name, "Zunda DJ");
    EXPECT_EQ(r.itens.size(), 4u);
    EXPECT_EQ(r.itens[2], (ItemPdb{3, 3, 1}));
}

TEST(Pendrive, TracksComeBackFromTheDatabase) {
    std::vector<Faixa> faixas;
    for (int i = 0; i < 30; ++i) {
        Faixa f = faixaDeTeste("Música " + std::to_string(i), i % 2 ? "Zé" : "Ana", "m" + std::to_string(i) + ".mp3");
        f.bpm = 120 + i * 0.25;
        f.tom->camelot = std::to_string(i % 12 + 1) + "A";
        faixas.push_back(f);
    }
    OpcoesPendrive o;
    o.playlist = "Sexta";
    o.data = "2026-03-14";
    const auto arquivos = montarPendrive(faixas, o);
    const ResumoPdb r = lerPdb(banco(arquivos).bytes);
    ASSERT_EQ(r.faixas.size(), faixas.size());
    for (std::size_t i = 0; i < faixas.size(); ++i) {
        const FaixaLida& l = r.faixas[i];
        EXPECT_EQ(l.id, i + 1);
        EXPECT_EQ(l.title, faixas[i].titulo);
        EXPECT_EQ(l.filename, faixas[i].arquivo);
        EXPECT_EQ(l.filePath, "/Contents/" + faixas[i].artista + "/" + faixas[i].arquivo);
        EXPECT_NEAR(l.bpm, faixas[i].bpm, 0.005);
        EXPECT_EQ(r.tons.at(l.keyId), faixas[i].tom->camelot);
    }
    EXPECT_EQ(r.tons.size(), 12u) << "one key row per Camelot code";
    EXPECT_EQ(r.playlists.at(0).name, "Sexta");
}

TEST(Pendrive, CommentKeyAndEnergy) {
    struct Caso {
        std::optional<std::string> camelot;
        int energia;
        std::string comentario;
        double confianca = 0.5;
    };
    const Caso casos[] = {{"8A", 7, "8A - Energia 7"},
                          {"8A", 0, "8A"},
                          {std::nullopt, 7, "Energia 7"},
                          {std::nullopt, 0, ""},
                          {"8B", 7, "Energia 7", 0}};  // a key of confidence 0 (silence) is no key
    for (const Caso& c : casos) {
        Faixa f = faixaDeTeste("T", "A", "t.mp3");
        if (c.camelot)
            f.tom->camelot = *c.camelot;
        else
            f.tom.reset();
        if (f.tom) f.tom->confianca = c.confianca;
        f.energia = c.energia;
        const Bytes b = banco(montarPendrive({f}, {})).bytes;
        // The comment is string 16 of the one track row, the first row of page 2.
        const std::span<const std::uint8_t> linha(&b[2 * PAGINA + 0x28], PAGINA - 0x28);
        EXPECT_EQ(lerStrDS(linha, lerU16LE(&linha[0x5E + 2 * 16])), c.comentario);
        const ResumoPdb r = lerPdb(b);
        EXPECT_EQ(r.faixas.at(0).keyId, c.camelot && c.confianca > 0 ? 1u : 0u);
        EXPECT_EQ(r.tons.size(), c.camelot && c.confianca > 0 ? 1u : 0u);
    }
    // A key without a Camelot code is named by its note name.
    Faixa f = faixaDeTeste("T", "A", "t.mp3");
    f.tom->camelot.clear();
    const ResumoPdb r = lerPdb(banco(montarPendrive({f}, {})).bytes);
    EXPECT_EQ(r.tons.at(1), "Am");
}

TEST(Pendrive, SeekIndexOfMp3OnlyAndCuesInTheAnalysisFiles) {
    Faixa mp3 = faixaDeTeste("A", "X", "a.MP3", 4000000);
    Faixa wav = faixaDeTeste("B", "X", "b.wav", 4000000);
    const auto arquivos = montarPendrive({mp3, wav}, {});
    const std::vector<std::uint32_t> v = indiceVbr(arquivos[0]);
    for (std::uint32_t k = 0; k < 400; ++k)
        ASSERT_EQ(v[k], k * 10000) << k;
    EXPECT_EQ(indiceVbr(arquivos[3]), std::vector<std::uint32_t>(400, 0));

    const std::vector<SecaoAnlz> dat = lerAnlz(conteudo(arquivos[0]));
    EXPECT_EQ(dat.at(0).caminho, "/Contents/X/a.MP3");
    EXPECT_EQ(dat.at(2).beats, gradeFixa(128, 250, 180).size());
    EXPECT_EQ(dat.at(5).cues, 2u);
    EXPECT_EQ(dat.at(6).cues, 1u);
    EXPECT_EQ(lerAnlz(conteudo(arquivos[1])).at(1).entradas, 150u);
}

// The row says what the decoder found the file to be, whatever its name.
TEST(Pendrive, TheRowCarriesTheFilesRealFormatAndItsTags) {
    struct Caso {
        zunda::platform::FormatoDeAudio formato;
        std::uint16_t tipo;
        std::uint16_t bits;
    };
    const Caso casos[] = {
        {{"mp3", "mp3", 44100, 0}, 1, 16},
        {{"mp4", "aac", 48000, 0}, 4, 16},
        {{"mp4", "alac", 96000, 24}, 4, 24},
        {{"aac", "aac", 44100, 0}, 4, 16},
        {{"flac", "flac", 88200, 24}, 5, 24},
        {{"wav", "pcm", 44100, 16}, 0x0B, 16},
        {{"aiff", "pcm", 48000, 24}, 0x0C, 24},
        {{"ogg", "vorbis", 44100, 0}, 0, 16},
        {{}, 0, 16},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato.conteiner + "/" + c.formato.codec);
        Faixa f = faixaDeTeste("T", "A", "sempre.mp3");  // the name says MP3 in every case
        f.formato = c.formato;
        f.sampleRate = c.formato.taxa;
        f.ano = 1997;
        f.numeroDaFaixa = 4;
        const Bytes b = banco(montarPendrive({f}, {})).bytes;
        const std::uint8_t* row = &b[2 * PAGINA + 0x28];
        EXPECT_EQ(lerU16LE(row + 0x5A), c.tipo);
        EXPECT_EQ(lerU16LE(row + 0x52), c.bits);
        EXPECT_EQ(lerU16LE(row + 0x50), 1997);
        EXPECT_EQ(lerU32LE(row + 0x34), 4u);
        const FaixaLida lida = lerPdb(b).faixas.at(0);
        EXPECT_EQ(lida.fileType, c.tipo);
        EXPECT_EQ(lida.sampleRate, c.formato.taxa ? static_cast<std::uint32_t>(c.formato.taxa) : 44100u);
    }
}

TEST(Pendrive, CoincidingPathsGetNumberedNames) {
    const std::vector<Faixa> faixas = {
        faixaDeTeste("1", "ABBA", "Mamma Mia.mp3"), faixaDeTeste("2", "Abba", "mamma mia.MP3"),
        faixaDeTeste("3", "ABBA", "Mamma Mia.mp3"), faixaDeTeste("4", "ABBA", "Sem extensao"),
        faixaDeTeste("5", "abba", "sem extensao"),  faixaDeTeste("6", "AC/DC", "x.mp3"),
        faixaDeTeste("7", "AC_DC", "x.mp3")};
    const auto arquivos = montarPendrive(faixas, {});
    EXPECT_EQ(musicas(arquivos),
              (std::vector<std::string>{"/Contents/ABBA/Mamma Mia.mp3", "/Contents/ABBA/mamma mia (2).MP3",
                                        "/Contents/ABBA/Mamma Mia (3).mp3", "/Contents/ABBA/Sem extensao",
                                        "/Contents/ABBA/sem extensao (2)", "/Contents/AC_DC/x.mp3",
                                        "/Contents/AC_DC/x (2).mp3"}));
    const ResumoPdb r = lerPdb(banco(arquivos).bytes);
    EXPECT_EQ(r.faixas.at(1).filename, "mamma mia (2).MP3");
    EXPECT_EQ(r.faixas.at(1).filePath, "/Contents/ABBA/mamma mia (2).MP3");
    EXPECT_EQ(r.artistas.size(), 5u) << "the database keeps every spelling";
}

TEST(Pendrive, EdgeInputs) {
    // No tracks: only the database, with no track rows.
    const auto vazio = montarPendrive({}, {.playlist = ""});
    ASSERT_EQ(vazio.size(), 1u);
    EXPECT_EQ(lerPdb(vazio[0].bytes).playlists.at(0).name, "Zunda DJ");

    // A track without its file still gets analysis files and a row, with size 0.
    Faixa semArquivo = faixaDeTeste("S", "A", "s.mp3");
    semArquivo.caminho.clear();
    const auto a = montarPendrive({semArquivo}, {});
    EXPECT_EQ(a.size(), 3u);
    EXPECT_TRUE(musicas(a).empty());
    EXPECT_EQ(indiceVbr(a[0]), std::vector<std::uint32_t>(400, 0));

    // Titles beyond what a page row can hold are cut; the export still builds.
    Faixa longa = faixaDeTeste(std::string(5000, 'a'), std::string(3000, 'b'), std::string(300, 'c') + ".mp3");
    const ResumoPdb r = lerPdb(banco(montarPendrive({longa}, {})).bytes);
    EXPECT_EQ(r.faixas.at(0).title, std::string(255, 'a'));
    EXPECT_EQ(r.faixas.at(0).filename, std::string(76, 'c') + ".mp3");

    EXPECT_THROW(montarPendrive({faixaDeTeste("G", "A", "g.wav", 4294967296LL)}, {}), std::invalid_argument);
    EXPECT_NO_THROW(montarPendrive({faixaDeTeste("G", "A", "g.wav", 4294967295LL)}, {}));
}
