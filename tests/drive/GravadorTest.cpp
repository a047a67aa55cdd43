#include <gtest/gtest.h>

#include <fstream>

#include "SistemaComFalhas.h"
#include "TempDir.h"
#include "drive/GravadorDePendrive.h"
#include "drive/ImpressaoDigital.h"
#include "drive/ManifestoDoPendrive.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

using namespace zunda::drive;
namespace platform = zunda::platform;
using zunda::testing::SistemaComFalhas;
using zunda::testing::TempDir;
namespace fs = std::filesystem;

namespace {

Bytes conteudoDe(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void escreverArquivo(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<std::string> nomesEm(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

std::string texto(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::ErroDeArquivo& e) {
        return e.what();
    }
    return "sem erro";
}

const std::string kSemEspaco = platform::descricaoDoErro(ENOSPC);

}  // namespace

TEST(Gravador, ComposesPathsAndRefusesOnlyThoseThatLeaveTheDrive) {
    EXPECT_EQ(comporCaminho("/Volumes/USB", "/PIONEER/rekordbox/export.pdb"),
              fs::path("/Volumes/USB/PIONEER/rekordbox/export.pdb"));
    EXPECT_EQ(comporCaminho("/Volumes/USB", "//PIONEER/rekordbox/export.pdb"),
              fs::path("/Volumes/USB/PIONEER/rekordbox/export.pdb"));
    EXPECT_EQ(comporCaminho("/Volumes/USB/", "/Contents/A/Intro..mp3"), fs::path("/Volumes/USB/Contents/A/Intro..mp3"));
    EXPECT_EQ(comporCaminho("/r", "a..b.mp3"), fs::path("/r/a..b.mp3"));
    EXPECT_EQ(comporCaminho("/r", "/.hidden/x"), fs::path("/r/.hidden/x"));
    for (std::string_view ruim : {"/../x", "/a/../../x", "..", "/a/./b", "./a", "/a/b/..", "/a\\b", "a\\..\\b"}) {
        EXPECT_FALSE(comporCaminho("/r", ruim)) << ruim;
    }
    EXPECT_FALSE(comporCaminho("/r", std::string_view("/a\0b", 4)));
    EXPECT_EQ(nomeDaCopiaDeSeguranca(1700000000), "export.pdb.antes-zundadj-1700000000");
    EXPECT_EQ(nomeDaCopiaDeSeguranca(-5), "export.pdb.antes-zundadj-0");
}

TEST(Gravador, BacksUpAnExistingDatabaseAndNeverReplacesABackup) {
    TempDir dir;
    platform::SistemaDeArquivosPosix real;
    std::int64_t agora = 1700000000;
    GravadorDePendrive g(real, dir.path(), [&] { return agora; });
    const fs::path pasta = dir.path() / "PIONEER" / "rekordbox";

    g.gravar("/PIONEER/rekordbox/export.pdb", Bytes{1, 1, 1});
    EXPECT_FALSE(g.copiaDeSeguranca()) << "nothing to keep on a fresh drive";
    EXPECT_EQ(nomesEm(pasta), std::vector<std::string>{"export.pdb"});

    g.gravar("/PIONEER/rekordbox/export.pdb", Bytes{2, 2});
    ASSERT_TRUE(g.copiaDeSeguranca());
    EXPECT_EQ(*g.copiaDeSeguranca(), pasta / "export.pdb.antes-zundadj-1700000000");
    EXPECT_EQ(conteudoDe(*g.copiaDeSeguranca()), (Bytes{1, 1, 1}));

    g.gravar("/PIONEER/rekordbox/export.pdb", Bytes{3});  // the same second
    EXPECT_EQ(conteudoDe(pasta / "export.pdb.antes-zundadj-1700000000"), (Bytes{1, 1, 1}));
    EXPECT_EQ(conteudoDe(pasta / "export.pdb.antes-zundadj-1700000000-2"), (Bytes{2, 2}));
    EXPECT_EQ(conteudoDe(pasta / "export.pdb"), (Bytes{3}));

    // Only a file named exactly export.pdb is backed up.
    g.gravar("/PIONEER/rekordbox/export.pdb.bak", Bytes{4});
    g.gravar("/PIONEER/rekordbox/export.pdb.bak", Bytes{5});
    g.gravar("/PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT", Bytes{6});
    g.gravar("/PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT", Bytes{7});
    EXPECT_EQ(nomesEm(pasta), (std::vector<std::string>{"export.pdb", "export.pdb.antes-zundadj-1700000000",
                                                        "export.pdb.antes-zundadj-1700000000-2", "export.pdb.bak"}));
    EXPECT_EQ(conteudoDe(dir.path() / "PIONEER/USBANLZ/P000/00000001/ANLZ0000.DAT"), (Bytes{7}));
    EXPECT_EQ(g.ler("/PIONEER/rekordbox/export.pdb"), (Bytes{3}));
    EXPECT_EQ(texto([&] { g.ler("/PIONEER/../x"); }), "caminho inválido");
    EXPECT_EQ(texto([&] { g.gravar("/a/../../fora", Bytes{1}); }), "caminho inválido");
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "fora"));
}

TEST(Gravador, AFailureAtAnyStepLeavesTheOldFileWhole) {
    struct Caso {
        const char* nome;
        void (*armar)(SistemaComFalhas&);
    };
    // Writing export.pdb over an old one creates two files: the backup (1), then the new database (2).
    const Caso casos[] = {
        {"create", [](SistemaComFalhas& f) { f.falharAoCriar = 2; }},
        {"write", [](SistemaComFalhas& f) { f.falharAoEscrever = 2; }},
        {"flush", [](SistemaComFalhas& f) { f.falharAoSincronizar = 2; }},
        {"rename", [](SistemaComFalhas& f) { f.falharAoRenomear = 2; }},
        {"backup", [](SistemaComFalhas& f) { f.falharAoSincronizar = 1; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempDir dir;
        const fs::path banco = dir.path() / "PIONEER/rekordbox/export.pdb";
        const Bytes antigo(10000, 0xAB);
        escreverArquivo(banco, antigo);
        SistemaComFalhas falhas;
        c.armar(falhas);
        GravadorDePendrive g(falhas, dir.path(), [] { return 1; });
        EXPECT_EQ(texto([&] { g.gravar("/PIONEER/rekordbox/export.pdb", Bytes(20000, 0xCD)); }), kSemEspaco);
        EXPECT_EQ(conteudoDe(banco), antigo);
        for (const std::string& nome : nomesEm(banco.parent_path())) {
            EXPECT_EQ(nome.find(".zunda-tmp"), std::string::npos) << "temporary file left: " << nome;
        }
    }
}

// A yanked stick keeps what was flushed and nothing else. Cut at every change
// the writer makes, export.pdb is the old one or the new one, whole; a file
// written into new folders is whole or absent; and a write that returned
// survives whole.
TEST(Gravador, APowerLossAtAnyPointKeepsEachFileOldOrNewWhole) {
    const Bytes antigo(10000, 0xAB);
    const Bytes novo(20000, 0xCD);
    const Bytes anlz(3000, 0x11);
    bool chegouAoFim = false;
    for (int corte = 1; !chegouAoFim && corte < 100; ++corte) {
        SCOPED_TRACE("power lost at change " + std::to_string(corte));
        TempDir dir;
        const fs::path banco = dir.path() / "PIONEER/rekordbox/export.pdb";
        const fs::path analise = dir.path() / "PIONEER/USBANLZ/P001/0000ABCD/ANLZ0000.DAT";
        escreverArquivo(banco, antigo);
        SistemaComFalhas falhas;
        falhas.cortarEnergiaEm = corte;
        GravadorDePendrive g(falhas, dir.path(), [] { return 1; });
        bool gravouAnalise = false;
        bool gravouBanco = false;
        try {
            g.gravar("/PIONEER/USBANLZ/P001/0000ABCD/ANLZ0000.DAT", anlz);
            gravouAnalise = true;
            g.gravar("/PIONEER/rekordbox/export.pdb", novo);
            gravouBanco = true;
        } catch (const platform::ErroDeArquivo&) {
        }
        chegouAoFim = !falhas.semEnergia();
        falhas.perderONaoSincronizado();

        const Bytes lido = conteudoDe(banco);
        EXPECT_TRUE(lido == antigo || lido == novo) << lido.size() << " bytes";
        if (gravouBanco) {
            EXPECT_EQ(lido, novo);
        }
        if (fs::exists(analise)) {
            EXPECT_EQ(conteudoDe(analise), anlz);
        }
        if (gravouAnalise) {
            EXPECT_TRUE(fs::exists(analise)) << "the folders made for it were not flushed";
        }
        for (const auto& e : fs::directory_iterator(banco.parent_path())) {
            const std::string nome = e.path().filename().string();
            if (nome.starts_with("export.pdb.antes-zundadj-")) {
                EXPECT_EQ(conteudoDe(e.path()), antigo) << nome;
            }
        }
    }
    EXPECT_TRUE(chegouAoFim) << "the writes never ended without a cut";
}

TEST(Gravador, NeverCreatesTheDrivesOwnFolder) {
    TempDir dir;
    platform::SistemaDeArquivosPosix real;
    const fs::path sumiu = dir.path() / "media" / "USB";
    GravadorDePendrive g(real, sumiu, [] { return 1; });
    EXPECT_EQ(texto([&] { g.gravar("/PIONEER/rekordbox/export.pdb", Bytes{1}); }),
              "a pasta " + sumiu.string() + " não existe (o pendrive foi tirado?)");
    EXPECT_FALSE(fs::exists(dir.path() / "media"));
}

TEST(Gravador, CopiesLargeFilesInBlocksAndNoticesAChangedSource) {
    TempDir dir;
    Bytes musica(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < musica.size(); ++i)
        musica[i] = static_cast<std::uint8_t>(i * 31 + i / 4096);
    escreverArquivo(dir.path() / "origem/faixa.mp3", musica);
    platform::SistemaDeArquivosPosix real;
    fs::create_directories(dir.path() / "drive");
    GravadorDePendrive g(real, dir.path() / "drive", [] { return 1; });
    g.copiar("/Contents/A/faixa.mp3", dir.path() / "origem/faixa.mp3", musica.size());
    EXPECT_EQ(conteudoDe(dir.path() / "drive/Contents/A/faixa.mp3"), musica);

    EXPECT_EQ(texto([&] { g.copiar("/Contents/A/b.mp3", dir.path() / "origem/faixa.mp3", musica.size() + 1); }),
              "o arquivo de origem mudou de tamanho durante a cópia");
    EXPECT_EQ(texto([&] { g.copiar("/Contents/A/c.mp3", dir.path() / "origem/faixa.mp3", 100); }),
              "o arquivo de origem mudou de tamanho durante a cópia");
    EXPECT_EQ(nomesEm(dir.path() / "drive/Contents/A"), std::vector<std::string>{"faixa.mp3"});
    EXPECT_EQ(texto([&] { g.copiar("/Contents/A/d.mp3", dir.path() / "origem/nao-existe.mp3", 1); }),
              platform::descricaoDoErro(ENOENT));
}

// The fingerprint that tells a music file already on the drive: every change
// where tags and headers live shows, as does one in a small file.
TEST(ImpressaoDigital, SeesChangesWhereTagsAndHeadersLive) {
    TempDir dir;
    platform::SistemaDeArquivosPosix real;
    auto impressao = [&](const Bytes& b) {
        escreverArquivo(dir.path() / "f", b);
        return impressaoDoArquivo(*real.abrir(dir.path() / "f"), b.size());
    };
    Bytes grande(5 * 1024 * 1024);
    for (std::size_t i = 0; i < grande.size(); ++i)
        grande[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    const Bytes pequeno(50'000, 7);
    const std::uint64_t base = impressao(grande);
    EXPECT_EQ(impressao(grande), base);
    struct Caso {
        const char* onde;
        std::size_t byte;
    };
    const Caso casos[] = {{"the first byte (an ID3 tag)", 0},
                          {"inside the first 32 KiB", 30'000},
                          {"the last byte (an ID3v1 tag)", grande.size() - 1},
                          {"inside the last 32 KiB", grande.size() - 20'000}};
    for (const Caso& c : casos) {
        Bytes outro = grande;
        outro[c.byte] ^= 1;
        EXPECT_NE(impressao(outro), base) << c.onde;
    }
    Bytes outroPequeno = pequeno;
    outroPequeno[40'000] = 8;
    EXPECT_NE(impressao(outroPequeno), impressao(pequeno)) << "a small file is read whole";
}

TEST(ManifestoDoPendrive, ListsOurFilesAndIgnoresWhatItDoesNotKnow) {
    ManifestoDoPendrive m;
    m.feitos = {"/Contents/A/a.mp3", "/PIONEER/USBANLZ/P001/00001ABC/ANLZ0000.DAT"};
    m.pendentes = {"/Contents/B/b (2).wav"};
    EXPECT_EQ(ManifestoDoPendrive::deTexto(m.texto()), m);
    EXPECT_EQ(m.texto(),
              "zunda-arquivos 1\n= /Contents/A/a.mp3\n= /PIONEER/USBANLZ/P001/00001ABC/ANLZ0000.DAT\n+ /Contents/B/b "
              "(2).wav\n");
    const ManifestoDoPendrive lido = ManifestoDoPendrive::deTexto(
        "zunda-arquivos 1\n= /Contents/A/a.mp3\n? /Contents/A/b.mp3\n=/Contents/A/c.mp3\n+ Contents/A/d.mp3\n\n"
        "+ /PIONEER/USBANLZ/P00A/0000A1B2/ANLZ0000.EXT");
    EXPECT_EQ(lido.feitos, (std::set<std::string>{"/Contents/A/a.mp3"}));
    EXPECT_EQ(lido.pendentes, (std::set<std::string>{"/PIONEER/USBANLZ/P00A/0000A1B2/ANLZ0000.EXT"}));
    // Only where an export writes: a hostile list cannot name anything else.
    for (const char* c : {"/PIONEER/rekordbox/export.pdb", "/Contents/../PIONEER/rekordbox/export.pdb",
                          "/Contents/A/../../tese.docx", "/Documentos/tese.docx", "/Contents/a.mp3",
                          "/Contents/A/B/c.mp3", "/PIONEER/USBANLZ/P00A/0000A1B2/ANLZ0000.2EX",
                          "/PIONEER/USBANLZ/P00a/0000A1B2/ANLZ0000.DAT", "/Contents/A/./a.mp3", "/Contents//a.mp3"}) {
        EXPECT_FALSE(ManifestoDoPendrive::nosso(c)) << c;
        EXPECT_TRUE(ManifestoDoPendrive::deTexto(std::string("zunda-arquivos 1\n= ") + c).feitos.empty()) << c;
    }
    EXPECT_EQ(ManifestoDoPendrive::deTexto("outro programa\n= /Contents/A/a.mp3\n"), ManifestoDoPendrive{})
        << "another program's file of that name is not a list of ours";
}
