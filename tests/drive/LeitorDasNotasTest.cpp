// The EXT as a player following the published notes reads and draws it
// (LeitorDasNotas.h): the colour waveforms of a kick-and-bass passage and a
// hi-hat passage, and every extended cue read to its full length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "LeitorDasNotas.h"
#include "PdbDasNotas.h"
#include "analysis/OndasCdj.h"
#include "drive/Anlz.h"
#include "drive/Pdb.h"

using namespace zunda::drive;
namespace notas = zunda::testing::notas;

namespace {

constexpr double kSr = 44100;
constexpr double kSegundos = 8;  // 4 s of kick and bass, then 4 s of hi-hats

// A four-on-the-floor kick with a sustained bass under it, then closed
// hi-hats on sixteenths: quieter, and all highs.
std::vector<float> graveDepoisAgudo() {
    std::vector<float> x(static_cast<std::size_t>(kSegundos * kSr));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ruido(-1, 1);
    double anterior = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kSr;
        if (t < kSegundos / 2) {
            const double tk = std::fmod(t, 0.5);
            const double f = 50 + 90 * std::exp(-tk / 0.03);
            x[i] = static_cast<float>(0.6 * std::exp(-tk / 0.12) * std::sin(2 * std::numbers::pi * f * tk) +
                                      0.3 * std::sin(2 * std::numbers::pi * 55 * t));
        } else {
            const double th = std::fmod(t, 0.125);
            const double r = ruido(rng);
            x[i] = static_cast<float>(0.35 * std::exp(-th / 0.04) * (r - anterior) / 2);
            anterior = r;
        }
    }
    return x;
}

struct Trecho {
    double r = 0, g = 0, b = 0;  // mean colour of the drawn columns
    double frente = 0, fundo = 0;
};

// Mean over the columns in [de, ate) of the track's share, weighted by the back layer.
Trecho media(const std::vector<notas::Coluna>& colunas, double de, double ate) {
    Trecho t;
    double peso = 0;
    const auto a = static_cast<std::size_t>(de * static_cast<double>(colunas.size()));
    const auto z = static_cast<std::size_t>(ate * static_cast<double>(colunas.size()));
    for (std::size_t i = a; i < z; ++i) {
        const notas::Coluna& c = colunas[i];
        t.r += c.r * c.fundo;
        t.g += c.g * c.fundo;
        t.b += c.b * c.fundo;
        t.frente += c.frente;
        t.fundo += c.fundo;
        peso += c.fundo;
    }
    if (peso > 0) t.r /= peso, t.g /= peso, t.b /= peso;
    t.frente /= static_cast<double>(z - a);
    t.fundo /= static_cast<double>(z - a);
    return t;
}

Bytes extDe(const std::vector<float>& x) {
    EntradaAnlz f;
    f.caminho = "/Contents/Teste/faixa.wav";
    f.bpm = 120;
    f.duracao = static_cast<double>(x.size()) / kSr;
    f.ondas = std::make_shared<zunda::analysis::OndasCdj>(zunda::analysis::ondasCdj(x, kSr));
    return montarExt(f);
}

}  // namespace

// Bass red and tall behind a low front, hats blue with the front as tall as
// the back: two passages a DJ tells apart on the player's overview.
TEST(LeitorDasNotas, ColourPreviewTellsBassFromHats) {
    const std::vector<notas::Coluna> colunas = notas::desenharPwv4(extDe(graveDepoisAgudo()));
    ASSERT_EQ(colunas.size(), 1200u);
    const Trecho grave = media(colunas, 0.05, 0.45), agudo = media(colunas, 0.55, 0.95);

    EXPECT_GT(grave.r, grave.g);
    EXPECT_GT(grave.r, 2 * grave.b) << "red, not purple";
    EXPECT_GT(agudo.b, agudo.g);
    EXPECT_GT(agudo.b, 2 * agudo.r);

    int maior = 0;
    for (const notas::Coluna& c : colunas)
        maior = std::max(maior, c.fundo);
    EXPECT_GE(maior, 120) << "the notes' readers keep 7 bits: the loudest column uses them";
    EXPECT_GT(grave.fundo, 60);
    EXPECT_LT(grave.frente, grave.fundo / 2) << "front and back layers differ";
    EXPECT_GT(agudo.frente, 2 * grave.frente);
    EXPECT_GT(agudo.frente, 0.7 * agudo.fundo) << "hats: the front is the back";
    EXPECT_GT(grave.fundo, agudo.fundo) << "the quieter hats draw lower";
}

// Each band on its own scale: the highs reach the top of blue, the bass the
// top of red, and the two passages keep their colours.
TEST(LeitorDasNotas, ColourDetailUsesEachBandsRange) {
    const std::vector<notas::Coluna> pontos = notas::desenharPwv5(extDe(graveDepoisAgudo()));
    ASSERT_EQ(pontos.size(), static_cast<std::size_t>(kSegundos * 150));
    double maxR = 0, maxB = 0;
    for (const notas::Coluna& p : pontos) {
        maxR = std::max(maxR, p.r);
        maxB = std::max(maxB, p.b);
    }
    EXPECT_GE(maxB * 7, 5 - 1e-9) << "a track with real highs reaches blue 5";
    EXPECT_GE(maxR * 7, 5 - 1e-9);
    // PWV5 channels are not normalised by the reader: compare them as stored.
    const Trecho grave = media(pontos, 0.05, 0.45), agudo = media(pontos, 0.55, 0.95);
    EXPECT_GT(grave.r, 2 * grave.b);
    EXPECT_GT(agudo.b, 2 * agudo.r);
    EXPECT_GE(agudo.b * 7, 3) << "hats are bright, not the dark blue of a band scaled by the bass";
    // Heights (0..31) follow loudness: the kick and bass stand above the hats,
    // which still show.
    EXPECT_GT(grave.fundo, 1.5 * agudo.fundo);
    EXPECT_GT(agudo.fundo, 2);
}

// Hot cues with and without names, colours and a loop, and memory cues: every
// entry reads to its full length with the fields the notes give; a hot cue's
// colour is its exact RGB behind the nearest colour row, a memory cue's the row.
TEST(LeitorDasNotas, StrictReaderReadsEveryExtendedCue) {
    EntradaAnlz f;
    f.caminho = "/Contents/Teste/faixa.mp3";
    f.bpm = 128;
    f.duracao = 300;
    f.hotCues = {{1, 250, 0, 0, "Intro", 0xF0A010},
                 {2, 30000, 0, 0, "", std::nullopt},
                 {3, 60000, 64000, 4, "Loop 🎧", 0x000000}};
    f.memoria = {{0, 1000, 0, 0, "Memória", 0x6A0A9A}, {0, 2000, 0, 0, "", std::nullopt}};
    const std::vector<notas::CueEstendido> cues = notas::cuesEstendidos(montarExt(f));
    ASSERT_EQ(cues.size(), 5u);
    using Cor = std::array<std::uint8_t, 4>;
    struct Esperado {
        std::uint32_t lista, hot, ms;
        std::uint8_t tipo;
        std::u16string nome;
        std::uint8_t corDaMemoria;
        Cor corDoHotCue;
    };
    const Esperado esperados[] = {{1, 1, 250, 1, u"Intro", 0, {3, 0xF0, 0xA0, 0x10}},  // orange
                                  {1, 2, 30000, 1, u"", 0, {}},                        // the default green
                                  {1, 3, 60000, 2, u"Loop 🎧", 0, {8, 0, 0, 0}},        // black: nearest purple
                                  {0, 0, 1000, 1, u"Memória", 8, {}},                  // purple
                                  {0, 0, 2000, 1, u"", 0, {}}};
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const notas::CueEstendido& c = cues[i];
        EXPECT_EQ(c.lista, esperados[i].lista) << i;
        EXPECT_EQ(c.hot, esperados[i].hot) << i;
        EXPECT_EQ(c.ms, esperados[i].ms) << i;
        EXPECT_EQ(c.tipo, esperados[i].tipo) << i;
        EXPECT_EQ(c.nome, esperados[i].nome) << i;
        EXPECT_EQ(c.byte1D, 1) << i;
        EXPECT_EQ(c.corDaMemoria, esperados[i].corDaMemoria) << i;
        EXPECT_EQ(c.corDoHotCue, esperados[i].corDoHotCue) << i;
        const std::size_t nome = c.nome.empty() ? 0 : 2 * (c.nome.size() + 1);
        EXPECT_EQ(c.tamanho, 68 + nome) << i;
    }
    EXPECT_EQ(cues[2].loopMs, 64000u);
    EXPECT_EQ(cues[0].loopMs, 0xFFFFFFFFu);

    // The reader is strict: an entry cut before its last 20 bytes is refused.
    Bytes curto = montarExt(f);
    for (const notas::Secao& s : notas::secoes(curto)) {
        if (s.tag != "PCO2" || notas::u16(curto, s.inicio + 0x10) == 0) continue;
        escreverU32BE(&curto[s.inicio + 0x14 + 8], notas::u32(curto, s.inicio + 0x14 + 8) - 8);
        break;
    }
    EXPECT_THROW(notas::cuesEstendidos(curto), std::runtime_error);
}

// The notes' reader of export.pdb, which the drive checks trust: every track
// of a database spread over several pages comes back with its fields, ASCII
// and UTF-16 strings alike; a file cut short or chained into a loop is refused.
TEST(LeitorDasNotas, ThePdbReaderFindsEveryTrackAndRefusesDamage) {
    EntradaPdb e;
    for (std::uint32_t i = 1; i <= 120; ++i) {
        FaixaPdb f;
        f.id = i;
        f.title = i % 2 ? "Faixa " + std::to_string(i) : "Música nº " + std::to_string(i) + " 🎧";
        f.filePath = "/Contents/Zé/" + std::to_string(i) + ".mp3";
        f.analyzePath = "/PIONEER/USBANLZ/P000/" + std::to_string(i) + "/ANLZ0000.DAT";
        f.fileSize = 1000u * i;
        f.bpm = 120 + i / 100.0;
        f.duration = 60 + i;
        e.tracks.push_back(f);
    }
    const Bytes pdb = montarPdb(e);
    const std::vector<notas::FaixaDoPdb> lidas = notas::faixasDoPdb(pdb);
    ASSERT_EQ(lidas.size(), e.tracks.size());
    for (std::size_t k = 0; k < lidas.size(); ++k) {
        const FaixaPdb& f = e.tracks[k];
        EXPECT_EQ(lidas[k].id, f.id);
        EXPECT_EQ(lidas[k].titulo, f.title);
        EXPECT_EQ(lidas[k].caminho, f.filePath);
        EXPECT_EQ(lidas[k].analise, f.analyzePath);
        EXPECT_EQ(lidas[k].tamanho, f.fileSize);
        EXPECT_NEAR(lidas[k].bpm, f.bpm, 0.005);
        EXPECT_EQ(lidas[k].segundos, f.duration);
    }

    // Cut before the tracks' last page; their first page chained back to itself.
    const std::uint32_t pagina = notas::pdb::u32le(pdb, 4), ultima = notas::pdb::u32le(pdb, 0x1C + 12);
    const std::uint32_t primeira = notas::pdb::u32le(pdb, 0x1C + 8);
    ASSERT_NE(primeira, ultima) << "more than one page";
    const Bytes cortado(pdb.begin(), pdb.begin() + static_cast<long>(std::size_t{ultima} * pagina));
    EXPECT_THROW(notas::faixasDoPdb(cortado), std::runtime_error);
    Bytes laco = pdb;
    escreverU32LE(&laco[std::size_t{primeira} * pagina + 0x0C], primeira);
    EXPECT_THROW(notas::faixasDoPdb(laco), std::runtime_error);
}
