// The drive's playlist tree, read through the published notes (PdbDasNotas.h):
// folders and playlists in order, entries in playlist order, each track once;
// a large tree read whole; rows carried as they were; the players' history
// read back as playlists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FaixasDeTeste.h"
#include "TabelasDasNotas.h"
#include "drive/HistoricoDoPendrive.h"
#include "drive/JuncaoDoPendrive.h"
#include "drive/Pdb.h"
#include "drive/PdbFormato.h"
#include "drive/Pendrive.h"
#include "drive/StringDS.h"

using namespace zunda::drive;
using zunda::testing::faixaDeTeste;
namespace notas = zunda::testing::notas;

namespace {

Bytes bancoDe(const std::vector<zunda::library::Faixa>& faixas, const OpcoesPendrive& o) {
    for (ArquivoDoPendrive& a : montarPendrive(faixas, o)) {
        if (a.tipo == ArquivoDoPendrive::Tipo::banco) return a.bytes;
    }
    return {};
}

PlaylistDoPendrive pasta(std::string nome, std::vector<PlaylistDoPendrive> filhos) {
    return {std::move(nome), true, std::move(filhos), {}};
}
PlaylistDoPendrive lista(std::string nome, std::vector<std::size_t> faixas) {
    return {std::move(nome), false, {}, std::move(faixas)};
}

// The tree as "{depth}{name}[{titles}]" lines, children after their parent in order.
std::vector<std::string> comoTexto(const notas::Tabelas& p) {
    std::map<std::uint32_t, std::string> titulos;
    for (const auto& f : p.faixas)
        titulos[f.id] = f.titulo;
    std::vector<std::string> r;
    std::function<void(std::uint32_t, std::string)> descer = [&](std::uint32_t pai, std::string recuo) {
        std::vector<notas::Tabelas::No> filhos;
        for (const auto& n : p.arvore)
            if (n.pai == pai) filhos.push_back(n);
        std::sort(filhos.begin(), filhos.end(), [](const auto& a, const auto& b) { return a.ordem < b.ordem; });
        for (const auto& n : filhos) {
            std::vector<notas::Tabelas::Entrada> e;
            for (const auto& x : p.entradas)
                if (x.playlist == n.id) e.push_back(x);
            std::sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.indice < b.indice; });
            std::string linha = recuo + n.nome + (n.pasta ? "/" : "[");
            for (std::size_t i = 0; i < e.size(); ++i)
                linha += (i ? "," : "") + titulos[e[i].faixa];
            r.push_back(n.pasta ? linha : linha + "]");
            descer(n.id, recuo + "  ");
        }
    };
    descer(0, "");
    return r;
}

}  // namespace

// Folders nest, siblings keep their order, entries their playlist order (a
// track may come back), every track is written once; a playlist without
// entries and a folder holding nothing stay off.
TEST(ArvoreNoPendrive, MirrorsTheChosenTreeInOrder) {
    const std::vector<zunda::library::Faixa> faixas = {faixaDeTeste("Um", "Ana", "um.mp3"),
                                                       faixaDeTeste("Dois", "Beto", "dois.mp3"),
                                                       faixaDeTeste("Tres", "Caio", "tres.mp3")};
    OpcoesPendrive o;
    o.arvore = {pasta("Sexta", {lista("Abertura", {1, 0}), pasta("Pico", {lista("Hora 1", {2, 0, 2})}),
                                lista("Vazia", {}), pasta("Nada", {lista("Nada também", {})})}),
                lista("Solta", {2})};
    const notas::Tabelas p = notas::lerTabelas(bancoDe(faixas, o));
    EXPECT_EQ(comoTexto(p), (std::vector<std::string>{"Sexta/", "  Abertura[Dois,Um]", "  Pico/",
                                                      "    Hora 1[Tres,Um,Tres]", "Solta[Tres]"}));
    ASSERT_EQ(p.faixas.size(), 3u);
    // Without a tree: one playlist with every track, as before.
    EXPECT_EQ(comoTexto(notas::lerTabelas(bancoDe(faixas, {.playlist = "Sexta"}))),
              (std::vector<std::string>{"Sexta[Um,Dois,Tres]"}));
}

// Tracks that leave the plan take their entries with them; positions close
// ranks and what is left empty goes.
TEST(ArvoreNoPendrive, RenumberingDropsWhatLeft) {
    EntradaPdb b;
    b.playlists = {{1, "Pasta", 0, 0, true}, {2, "A", 1, 0, false}, {3, "B", 0, 1, false}};
    b.entries = {{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {1, 2, 3}};
    renumerarFaixas(b, {{1, 1}, {3, 2}});
    EXPECT_EQ(b.entries, (std::vector<ItemPdb>{{1, 1, 2}, {2, 2, 2}}));
    ASSERT_EQ(b.playlists.size(), 2u);
    renumerarFaixas(b, {});
    EXPECT_TRUE(b.playlists.empty()) << "the folder went with its last playlist";
}

// 2,000 tracks in 100 playlists under 10 folders: both readers read it whole,
// every entry in its place.
TEST(ArvoreNoPendrive, TwoThousandTracksInAHundredPlaylistsReadWhole) {
    std::vector<zunda::library::Faixa> faixas;
    for (int i = 0; i < 2000; ++i) {
        auto f = faixaDeTeste("Faixa " + std::to_string(i) + " — versão estendida",
                              "Artista " + std::to_string(i % 300), "faixa" + std::to_string(i) + ".mp3");
        f.ondas = nullptr;
        faixas.push_back(std::move(f));
    }
    OpcoesPendrive o;
    std::size_t entradas = 0;
    for (int p = 0; p < 10; ++p) {
        PlaylistDoPendrive d = pasta("Pasta " + std::to_string(p), {});
        for (int k = 0; k < 10; ++k) {
            std::vector<std::size_t> e;
            for (std::size_t i = 0; i < 60; ++i)
                e.push_back((static_cast<std::size_t>(p * 10 + k) * 20 + i * 7) % 2000);
            entradas += e.size();
            d.filhos.push_back(lista("Lista " + std::to_string(k), std::move(e)));
        }
        o.arvore.push_back(std::move(d));
    }
    const Bytes b = bancoDe(faixas, o);
    const notas::Tabelas p = notas::lerTabelas(b);
    EXPECT_EQ(p.faixas.size(), 2000u);
    EXPECT_EQ(p.arvore.size(), 110u);
    ASSERT_EQ(p.entradas.size(), entradas);
    // The 37th playlist (Pasta 3 / Lista 6): its entries, in order.
    const auto lista36 = std::find_if(p.arvore.begin(), p.arvore.end(), [&](const auto& n) {
        const auto pai = std::find_if(p.arvore.begin(), p.arvore.end(), [&](const auto& x) { return x.id == n.pai; });
        return n.nome == "Lista 6" && pai != p.arvore.end() && pai->nome == "Pasta 3";
    });
    ASSERT_NE(lista36, p.arvore.end());
    std::vector<std::uint32_t> achadas;
    for (const auto& e : p.entradas)
        if (e.playlist == lista36->id) achadas.push_back(e.faixa);
    ASSERT_EQ(achadas.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i)
        EXPECT_EQ(achadas[i], (36 * 20 + i * 7) % 2000 + 1) << i;
    const ResumoPdb nosso = lerPdb(b);
    EXPECT_FALSE(nosso.incompleto);
    EXPECT_EQ(nosso.faixas.size(), 2000u);
    EXPECT_EQ(nosso.playlists.size(), 110u);
    EXPECT_EQ(nosso.itens.size(), entradas);
    const LinhasDoPdb linhas = lerLinhasDoPdb(b);
    EXPECT_TRUE(linhas.inteiras) << linhas.porque;
    EXPECT_EQ(linhas.tabelas.at(0).size(), 2000u);
}

// Every row comes out as it went in, and a file with a damaged row or a broken
// chain is not whole.
TEST(LinhasDoPdb, RowsComeOutAsTheyWentInAndDamageIsNoticed) {
    EntradaPdb e;
    FaixaPdb f;
    f.id = 4;
    f.title = "Ação";
    f.filePath = "/Contents/x.mp3";
    e.tracks = {f};
    e.playlists = {{3, "Lista", 0, 0, false}};
    e.mantidas[9] = {Bytes{1, 2, 3, 4, 5, 6, 7, 8}};
    e.mantidas[13] = {[] {
        Bytes r{7, 0, 0, 0};
        anexarStrDS(r, "/PIONEER/Artwork/00001/a123.jpg");  // 36 bytes: pages pad rows to 4
        return r;
    }()};
    const Bytes b = montarPdb(e);
    const LinhasDoPdb l = lerLinhasDoPdb(b);
    ASSERT_TRUE(l.inteiras) << l.porque;
    EXPECT_EQ(l.tabelas.at(9), e.mantidas[9]);
    EXPECT_EQ(l.tabelas.at(13), e.mantidas[13]);
    EXPECT_EQ(lerLinhasDoPdb(montarPdb({.mantidas = l.tabelas})).tabelas, l.tabelas) << "carried twice, unchanged";

    struct Caso {
        const char* nome;
        std::function<void(Bytes&)> danificar;
    };
    // The track row is the first row of table 0's first data page (page 2).
    const Caso casos[] = {
        {"a title beyond its row", [](Bytes& x) { escreverU16LE(&x[2 * PAGINA + 0x28 + 0x5E + 2 * 17], 0x0FF0); }},
        {"a chain past the end", [](Bytes& x) { x.resize(x.size() - PAGINA); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Bytes x = b;
        c.danificar(x);
        const LinhasDoPdb d = lerLinhasDoPdb(x);
        EXPECT_FALSE(d.inteiras);
        EXPECT_FALSE(d.porque.empty());
    }
}

TEST(HistoricoDoPendrive, SessionsComeBackAsPlaylistsInPlayOrder) {
    ResumoPdb r;
    r.faixas = {{.id = 1, .title = "Um"}, {.id = 2, .title = "Dois"}, {.id = 3, .title = "Tres"}};
    r.historicos = {{4, "2026-12-18"}, {5, "2026-12-19"}};
    r.itensDeHistorico = {{3, 4, 2}, {1, 4, 1}, {9, 4, 3}, {2, 5, 1}, {3, 4, 4}};
    const auto h = historicosDoPendrive(r);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].nome, "Histórico 2026-12-18");
    std::vector<std::string> titulos;
    for (const FaixaLida& f : h[0].faixas)
        titulos.push_back(f.title);
    EXPECT_EQ(titulos, (std::vector<std::string>{"Um", "Tres", "Tres"})) << "the missing row 9 is left out";
    ASSERT_EQ(h[1].faixas.size(), 1u);
    EXPECT_EQ(h[1].faixas[0].title, "Dois");
}

// The DJ's colour, rating and comment reach the track row (a colour the
// players do not know goes as none); without a comment, the key and energy.
TEST(ArvoreNoPendrive, TheDjsMarksReachTheTrackRow) {
    struct Caso {
        int cor, nota;
        std::string comentario;
        int corLida, notaLida;
        std::string comentarioLido;
    };
    const Caso casos[] = {
        {3, 4, "pista cheia às 2h", 3, 4, "pista cheia às 2h"},
        {9, 7, "", 0, 5, "8A - Energia 7"},
        {0, 0, "", 0, 0, "8A - Energia 7"},
    };
    std::vector<zunda::library::Faixa> faixas;
    for (const Caso& c : casos) {
        auto f = faixaDeTeste("T" + std::to_string(faixas.size()), "A", "t" + std::to_string(faixas.size()) + ".mp3");
        f.cor = c.cor;
        f.nota = c.nota;
        f.comentario = c.comentario;
        faixas.push_back(f);
    }
    const notas::Tabelas p = notas::lerTabelas(bancoDe(faixas, {}));
    ASSERT_EQ(p.faixas.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.faixas[i].cor, casos[i].corLida);
        EXPECT_EQ(p.faixas[i].estrelas, casos[i].notaLida);
        EXPECT_EQ(p.faixas[i].comentario, casos[i].comentarioLido);
    }
    EXPECT_EQ(p.cores.at(3), "Orange");
    EXPECT_EQ(p.cores.size(), 8u);
}

// What stays of a database on the drive: every row but ours (tracks whose
// analysis file is ours, playlists of only our tracks, folders of only ours,
// names only ours used); a file that is not whole, or whose ids leave no room
// above them, is not joined.
TEST(JuncaoDoPendrive, KeepsTheirRowsAndDropsOurs) {
    auto faixa = [](std::uint32_t id, std::uint32_t artista, const char* dono) {
        FaixaPdb f;
        f.id = id;
        f.artistId = artista;
        f.title = std::string(dono) + " " + std::to_string(id);
        f.filePath = "/Contents/" + f.title + ".mp3";
        f.analyzePath = std::string("/PIONEER/USBANLZ/") + dono + std::to_string(id) + "/ANLZ0000.DAT";
        return f;
    };
    EntradaPdb velho;
    velho.tracks = {faixa(1, 1, "deles"), faixa(2, 2, "nosso"), faixa(3, 1, "nosso")};
    velho.artists = {{1, "Comum"}, {2, "Só nosso"}, {3, "Ninguém"}};
    velho.playlists = {{1, "Nossa", 0, 0, false},
                       {2, "Mista", 0, 1, false},
                       {3, "Pasta nossa", 0, 2, true},
                       {4, "Nossa 2", 3, 0, false},
                       {5, "Vazia deles", 0, 3, false}};
    velho.entries = {{1, 2, 1}, {2, 3, 1}, {1, 1, 2}, {2, 2, 2}, {1, 3, 4}};
    const auto nosso = [](const std::string& c) { return c.find("nosso") != std::string::npos; };
    std::string porque;
    const auto j = prepararJuncao(montarPdb(velho), nosso, porque);
    ASSERT_TRUE(j) << porque;
    EXPECT_EQ(j->faixasMantidas, 1u);
    EXPECT_EQ(j->playlistsMantidas, 2u);
    EXPECT_EQ(j->proximoId.at(0), 4u);
    EXPECT_EQ(j->idsNossos.size(), 2u);
    EXPECT_EQ(j->ordemNaRaiz, 4u);
    const ResumoPdb r = lerPdb(montarPdb({.mantidas = j->mantidas, .faixasMantidas = j->faixasMantidas}));
    ASSERT_EQ(r.faixas.size(), 1u);
    EXPECT_EQ(r.faixas[0].title, "deles 1");
    EXPECT_EQ(r.artistas, (std::map<std::uint32_t, std::string>{{1, "Comum"}, {3, "Ninguém"}}));
    std::vector<std::string> playlists;
    for (const PlaylistLida& p : r.playlists)
        playlists.push_back(p.name);
    EXPECT_EQ(playlists, (std::vector<std::string>{"Mista", "Vazia deles"}));
    EXPECT_EQ(r.itens, (std::vector<ItemPdb>{{1, 1, 2}, {2, 2, 2}}));

    struct Caso {
        const char* nome;
        std::function<void(EntradaPdb&)> mudar;
        std::function<void(Bytes&)> danificar;
        const char* porque;
    };
    const Caso casos[] = {
        {"an id near the top", [](EntradaPdb& e) { e.tracks[0].id = 0xFFFFFFF0; }, [](Bytes&) {},
         "números grandes demais"},
        {"a broken chain", [](EntradaPdb&) {}, [](Bytes& b) { b.resize(b.size() - PAGINA); }, "danificado"},
        {"not a page file", [](EntradaPdb&) {}, [](Bytes& b) { b.resize(10); }, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaPdb e = velho;
        c.mudar(e);
        Bytes b = montarPdb(e);
        c.danificar(b);
        std::string motivo;
        try {
            EXPECT_FALSE(prepararJuncao(b, nosso, motivo));
            EXPECT_NE(motivo.find(c.porque), std::string::npos) << motivo;
        } catch (const ErroDePdb&) {
            EXPECT_STREQ(c.porque, "");
        }
    }
}

// A hostile drive's chain of 100,000 nested folders around one of our
// playlists: joined without running out of stack; beyond the few hundred
// levels any export nests, the folders are kept as theirs.
TEST(JuncaoDoPendrive, AChainOfFoldersTooDeepIsTheirs) {
    EntradaPdb e;
    FaixaPdb f;
    f.id = 1;
    f.analyzePath = "/PIONEER/USBANLZ/nosso/ANLZ0000.DAT";
    e.tracks = {f};
    constexpr std::uint32_t kPastas = 100000;
    for (std::uint32_t i = 1; i <= kPastas; ++i)
        e.playlists.push_back({i, "P", i - 1, 0, true});
    e.playlists.push_back({kPastas + 1, "Lista", kPastas, 0, false});
    e.entries = {{1, 1, kPastas + 1}};
    std::string porque;
    const auto j = prepararJuncao(
        montarPdb(e), [](const std::string&) { return true; }, porque);
    ASSERT_TRUE(j) << porque;
    EXPECT_LE(j->playlistsMantidas, kPastas);
    EXPECT_GE(j->playlistsMantidas, kPastas - 300);
}
