// The collection XML: a DJ's library in and out, grids and cues kept over our
// analysis, the tree merged, and what a hostile file cannot do.
#include "library/ColecaoXml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "AmbienteDaBiblioteca.h"
#include "PlataformaDeTeste.h"
#include "library/IntercambioXml.h"

using namespace zunda::library;
using namespace zunda::testing;
using zunda::platform::ManualDispatcher;

namespace {

// A library prepared elsewhere: two folders deep, a grid whose anchor is not
// the first beat, named coloured hot cues and memory cues, a track whose file
// is not here, and a playlist keyed by Location.
std::string biblioteca(const std::filesystem::path& pasta) {
    const std::string a = localizacaoDoCaminho((pasta / "Já Sei - Ação.mp3").string());
    const std::string b = localizacaoDoCaminho((pasta / "b.flac").string());
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="rekordbox" Version="6.8.5" Company="AlphaTheta"/>
  <COLLECTION Entries="3">
    <TRACK TrackID="101" Name="Ação &amp; Reação" Artist="Já Sei" Genre="House" Comments="pico" Rating="204"
           Colour="0x25FDE9" AverageBpm="124.00" Location=")" +
           a + R"(">
      <TEMPO Inizio="2.000" Bpm="124.00" Metro="4/4" Battito="3"/>
      <POSITION_MARK Name="Drop" Type="0" Start="30.250" Num="1" Red="255" Green="0" Blue="127"/>
      <POSITION_MARK Name="" Type="0" Start="2.000" Num="0"/>
      <POSITION_MARK Name="Saída" Type="0" Start="200.500" Num="-1" Red="40" Green="226" Blue="20"/>
      <POSITION_MARK Name="" Type="0" Start="2.000" Num="-1"/>
    </TRACK>
    <TRACK TrackID="102" Name="Bê" Artist="" Location=")" +
           b + R"("/>
    <TRACK TrackID="103" Name="Longe" Location="file://localhost/nao/existe.mp3"/>
  </COLLECTION>
  <PLAYLISTS>
    <NODE Type="0" Name="ROOT" Count="2">
      <NODE Type="0" Name="Gigs" Count="1">
        <NODE Type="0" Name="2026" Count="1">
          <NODE Type="1" Name="Sexta" KeyType="0" Entries="3">
            <TRACK Key="102"/><TRACK Key="103"/><TRACK Key="101"/>
          </NODE>
        </NODE>
      </NODE>
      <NODE Type="1" Name="Por local" KeyType="1" Entries="1"><TRACK Key=")" +
           a + R"("/></NODE>
    </NODE>
  </PLAYLISTS>
</DJ_PLAYLISTS>)";
}

class ColecaoXmlTest : public ::testing::Test {
protected:
    Biblioteca::Opcoes opcoes(const std::string& banco) {
        Biblioteca::Opcoes o;
        o.banco = dir.path() / banco;
        o.analise = analise.funcao();
        o.trabalhadores = 1;
        return zunda::testes::comPlataforma(o);
    }
    void SetUp() override {
        arquivoFalso(musica, "Já Sei - Ação.mp3");
        arquivoFalso(musica, "b.flac");
    }

    TempDir dir;
    std::filesystem::path musica = dir.path() / "música";
    AnaliseRoteirizada analise;
    ManualDispatcher ui;
};

std::vector<std::string> arvore(const Biblioteca& b) {
    std::vector<std::string> r;
    for (const ListaDeReproducao* l : b.listas().emOrdem()) {
        std::string linha = b.listas().caminho(l->id) + (l->pasta ? "/" : ":");
        for (const auto& f : b.faixasDaLista(l->id))
            linha += " " + f->titulo;
        r.push_back(linha);
    }
    return r;
}

}  // namespace

TEST_F(ColecaoXmlTest, ImportKeepsTheFilesGridAndCuesOverOurAnalysisAndMergesTheTree) {
    Biblioteca b(ui, opcoes("a.sqlite3"));
    const ResumoDoXml r = importarColecaoXml(b, lerColecaoXml(biblioteca(musica)));
    EXPECT_EQ(r.novas, 2);
    EXPECT_EQ(r.semArquivo, std::vector<std::string>{"file://localhost/nao/existe.mp3"});
    esperarFila(b, ui);  // the analysis runs (128 BPM, its own cues) and must not win

    ASSERT_EQ(b.faixas().size(), 2u);
    const Faixa& a = *b.faixas()[0];
    EXPECT_EQ(a.titulo, "Ação & Reação");
    EXPECT_EQ(a.genero, "House");
    EXPECT_EQ(a.comentario, "pico");
    EXPECT_EQ(a.nota, 4);
    EXPECT_EQ(a.cor, 6) << "aqua";
    EXPECT_EQ(a.estado, kPronta);
    EXPECT_EQ(a.tom->camelot, "8A") << "the file has no key: ours";
    EXPECT_DOUBLE_EQ(a.bpm, 124);
    const double batida = 60000.0 / 124;
    // The anchor at 2 s is beat 3 of its bar: the grid starts 4 beats earlier (also
    // beat 3), and bar 1 is two beats after that.
    EXPECT_NEAR(a.primeiroMs, 2000 - 4 * batida, 1e-6);
    EXPECT_NEAR(a.compasso(), 2000 - 2 * batida, 1e-6);
    ASSERT_EQ(a.hotCues.size(), 2u);
    EXPECT_EQ(a.hotCues[0].hot, 1);
    EXPECT_EQ(a.hotCues[0].ms, 2000);
    EXPECT_EQ(a.hotCues[1].hot, 2);
    EXPECT_EQ(a.hotCues[1].nome, "Drop");
    EXPECT_EQ(a.hotCues[1].cor, 0xFF007Fu);
    EXPECT_FALSE(a.cuesAuto.value_or(true));
    ASSERT_EQ(a.memoria.size(), 2u);
    EXPECT_EQ(a.memoria[1].nome, "Saída");
    EXPECT_EQ(a.memoria[1].cor, 0x28E214u);
    const Faixa& semGrade = *b.faixas()[1];
    EXPECT_EQ(semGrade.bpm, 128) << "a file without a grid takes ours";
    EXPECT_EQ(semGrade.hotCues.size(), 3u) << "and our cues";

    const std::vector<std::string> esperada = {"Gigs/", "Gigs/2026/", "Gigs/2026/Sexta: Bê Ação & Reação",
                                               "Por local: Ação & Reação"};
    EXPECT_EQ(arvore(b), esperada);

    // A tree deeper than ours is cut where it stops fitting, with the reason.
    std::string fundo = "<DJ_PLAYLISTS><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\">";
    for (int i = 0; i < kMaisFundo + 2; ++i)
        fundo += "<NODE Type=\"0\" Name=\"" + std::string(i == 0 ? 300 : 1, 'n') + "\">";
    for (int i = 0; i < kMaisFundo + 3; ++i)
        fundo += "</NODE>";
    fundo += "</PLAYLISTS></DJ_PLAYLISTS>";
    Biblioteca funda(ui, opcoes("fundo.sqlite3"));
    const ResumoDoXml cortado = importarColecaoXml(funda, lerColecaoXml(fundo));
    EXPECT_EQ(funda.listas().tamanho(), static_cast<std::size_t>(kMaisFundo));
    ASSERT_EQ(cortado.recusadas.size(), 1u);
    EXPECT_NE(cortado.recusadas[0].find("níveis"), std::string::npos);

    // Importing the same file again changes nothing.
    const ResumoDoXml de_novo = importarColecaoXml(b, lerColecaoXml(biblioteca(musica)));
    EXPECT_EQ(de_novo.novas, 0);
    EXPECT_EQ(de_novo.atualizadas, 2);
    EXPECT_EQ(de_novo.entradas, 0);
    EXPECT_EQ(arvore(b), esperada);
}

TEST_F(ColecaoXmlTest, ExportedAndImportedAgainGivesTheSameCollection) {
    analise.padrao.resposta.loudness = -9.4;  // the automatic gain's figure travels too
    std::string primeira;
    std::vector<std::string> arvoreAntes;
    {
        Biblioteca b(ui, opcoes("a.sqlite3"));
        importarColecaoXml(b, lerColecaoXml(biblioteca(musica)));
        esperarFila(b, ui);
        b.faixas()[1]->cor = 8;
        b.faixas()[1]->comentario = "aspas \" e <sinais> & tal";
        b.guardar(*b.faixas()[1]);
        b.criarLista("Vazia", b.pastaDoCaminho("Gigs"));
        primeira = escreverColecaoXml(colecaoXmlDe(b));
        arvoreAntes = arvore(b);
    }
    EXPECT_NE(primeira.find(R"(Loudness="-9.4")"), std::string::npos) << primeira;
    Biblioteca c(ui, opcoes("c.sqlite3"));
    const ResumoDoXml r = importarColecaoXml(c, lerColecaoXml(primeira));
    EXPECT_EQ(r.novas, 2);
    EXPECT_TRUE(r.semArquivo.empty());
    esperarFila(c, ui);
    EXPECT_EQ(arvore(c), arvoreAntes);
    EXPECT_EQ(escreverColecaoXml(colecaoXmlDe(c)), primeira)
        << "every track field, grid, cue and node came back as it went";
    EXPECT_EQ(c.faixas()[1]->comentario, "aspas \" e <sinais> & tal");
    EXPECT_EQ(c.faixas()[1]->cor, 8);

    // And the store kept it all.
    Biblioteca d(ui, opcoes("c.sqlite3"));
    d.restaurar();
    EXPECT_EQ(escreverColecaoXml(colecaoXmlDe(d)), primeira);
}

TEST(ColecaoXml, ALocationBecomesAPathOnlyWhenItIsALocalFile) {
    struct Caso {
        const char* uri;
        std::optional<std::string> caminho;
    };
    const std::vector<Caso> casos = {
        {"file://localhost/Users/zé/M%C3%BAsica/a%20b.mp3", "/Users/zé/Música/a b.mp3"},
        {"file:///home/dj/x.mp3", "/home/dj/x.mp3"},
        {"FILE://localhost/a%2Fb", "/a/b"},
        {"file://localhost/tmp/%2e%2e/etc/passwd", "/tmp/../etc/passwd"},  // read only, and normalised on import
        {"file://outra-maquina/a.mp3", std::nullopt},
        {"http://localhost/a.mp3", std::nullopt},
        {"file://localhost/a%00.mp3", std::nullopt},
        {"file://localhost/a%0A.mp3", std::nullopt},
        {"file://localhost/a%G1.mp3", std::nullopt},
        {"file://localhost/a%4", std::nullopt},
        {"file://localhost/C:/Music/a.mp3", std::nullopt},
        {"file://localhost", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(caminhoDaLocalizacao(c.uri), c.caminho) << c.uri;
    const std::string estranho = "/música/a b#?%&\"<'.mp3";
    EXPECT_EQ(caminhoDaLocalizacao(localizacaoDoCaminho(estranho)), estranho);
}

TEST(ColecaoXml, HostileOrBrokenFilesAreRefusedOrReadWithoutHarm) {
    // Not ours, broken, or nested past the limit: refused with a reason.
    std::string fundo = "<DJ_PLAYLISTS><PLAYLISTS>";
    for (int i = 0; i <= kMaiorProfundidade + 1; ++i)
        fundo += "<NODE Type=\"0\" Name=\"p\">";
    for (const std::string& ruim :
         {std::string("<html/>"), std::string("<DJ_PLAYLISTS><COLLECTION>"), fundo, std::string("")}) {
        EXPECT_THROW(lerColecaoXml(ruim), ErroDeXml) << ruim.substr(0, 40);
    }
    // An entity bomb expands nothing: the name stays short.
    const std::string bomba = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>
<DJ_PLAYLISTS><COLLECTION><TRACK TrackID="1" Name="&c;" Location="file://localhost/x.mp3"/></COLLECTION></DJ_PLAYLISTS>)";
    try {
        const ColecaoXml c = lerColecaoXml(bomba);
        ASSERT_EQ(c.faixas.size(), 1u);
        EXPECT_LT(c.faixas[0].nome.size(), 10u);
    } catch (const ErroDeXml&) {
        // Refusing it is as good.
    }
    // Nonsense numbers read as nothing rather than as garbage.
    const ColecaoXml c = lerColecaoXml(R"(<DJ_PLAYLISTS><COLLECTION>
        <TRACK TrackID="1" AverageBpm="nan" Rating="99999" Colour="0xZZ" Loudness="12" Location="file://localhost/x.mp3">
          <TEMPO Inizio="1" Bpm="-5" Battito="3"/><TEMPO Inizio="1" Bpm="inf"/>
          <POSITION_MARK Start="-1" Num="0"/><POSITION_MARK Start="abc" Num="2"/>
        </TRACK></COLLECTION></DJ_PLAYLISTS>)");
    ASSERT_EQ(c.faixas.size(), 1u);
    EXPECT_EQ(c.faixas[0].bpmMedio, 0);
    EXPECT_EQ(c.faixas[0].nota, 5);
    EXPECT_FALSE(c.faixas[0].cor);
    EXPECT_FALSE(c.faixas[0].loudness);
    EXPECT_TRUE(c.faixas[0].tempos.empty());
    EXPECT_TRUE(c.faixas[0].marcas.empty());
}
