#include "analysis/AnaliseEmFluxo.h"

#include <gtest/gtest.h>

#include "ArquivosDeAudio.h"
#include "Batidas.h"
#include "Sinais.h"
#include "TempDir.h"
#include "analysis/Loudness.h"
#include "analysis/Mono.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

using namespace zunda::analysis;
using namespace zunda::testing;

namespace {

constexpr int kSr = 44100;

std::vector<float> faixa(double bpm, double segundos, int tonica) {
    auto x = groove(bpm, segundos, kSr, 0.23);
    const auto harmonia = progressao(tonica, true, kSr, 0.08);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += harmonia[i % harmonia.size()];
    return x;
}

}  // namespace

// A file analysed as it decodes gives exactly what decoding it whole and
// analysing the whole signal gives: for files that announce their length, in
// one decoding; for one that misstates it (a WAV cut short), in two.
TEST(AnaliseEmFluxo, GivesTheWholeFilesResult) {
    TempDir dir;
    const auto x = faixa(126, 34.1, 4);
    const auto y = faixa(133, 21.7, 10);
    struct Caso {
        std::string nome;
        int passagens;
    };
    std::vector<Caso> casos = {{"a.wav", 1}, {"cortado.wav", 2}};
    gravar(dir.path() / "a.wav", wav16({x, y}, kSr));
    auto cortado = wav16({y, y}, kSr);
    cortado.resize(cortado.size() - 4 * 44100 - 2);  // the header still counts the lost second
    gravar(dir.path() / "cortado.wav", cortado);
    if (temCodificador("libmp3lame")) {
        ASSERT_EQ(codificar(dir.path() / "b.mp3", {x, x}, kSr, "libmp3lame", 320000), "");
        casos.push_back({"b.mp3", 1});
    }
    const zunda::platform::DecodificadorFFmpeg decodificador;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto inteiro = decodificador.decodificar(dir.path() / c.nome);
        ASSERT_TRUE(inteiro.ok()) << inteiro.erro;
        RespostaAnalise esperada = analisarFaixa(monoEsquerdaDireita(inteiro.canais), kSr);
        // Loudness is measured on the channels apart, before the mono mix.
        esperada.loudness = loudnessIntegrada(inteiro.canais, kSr);
        EXPECT_GT(esperada.loudness, MedidorDeLoudness::kSemMedida);
        const AnaliseDoFluxo a = analisarEmFluxo(decodificador, dir.path() / c.nome);
        ASSERT_FALSE(a.erro) << *a.erro;
        EXPECT_EQ(a.passagens, c.passagens);
        EXPECT_DOUBLE_EQ(a.duracao, inteiro.duracao());
        EXPECT_EQ(a.resposta.bpm, esperada.bpm);
        EXPECT_TRUE(a.resposta == esperada) << "every field, the waveforms byte for byte";
    }
}

TEST(AnaliseEmFluxo, AFileThatDoesNotDecodeIsAFailureNamingIt) {
    TempDir dir;
    gravar(dir.path() / "falso.mp3", std::vector<std::uint8_t>(3000, 'x'));
    const AnaliseDoFluxo a = analisarEmFluxo(zunda::platform::DecodificadorFFmpeg(), dir.path() / "falso.mp3");
    ASSERT_TRUE(a.erro);
    EXPECT_NE(a.erro->find("falso.mp3"), std::string::npos) << *a.erro;
    EXPECT_EQ(a.resposta.bpm, 0);
}

// An MP3 starts with the encoder's delay, which the decoder takes off again:
// the grid of the decoded file sits on the attack of the original beats.
TEST(AnaliseEmFluxo, AnMp3sGridSitsOnTheAttackDespiteTheEncoderDelay) {
    if (!temCodificador("libmp3lame")) GTEST_SKIP() << "no MP3 encoder here";
    TempDir dir;
    const double primeiroSeg = 0.071;
    const auto x = conduzida(Conducao::Bumbo, 125, 30, kSr, primeiroSeg);
    ASSERT_EQ(codificar(dir.path() / "bumbo.mp3", {x, x}, kSr, "libmp3lame", 320000), "");
    const AnaliseDoFluxo a = analisarEmFluxo(zunda::platform::DecodificadorFFmpeg(), dir.path() / "bumbo.mp3");
    ASSERT_FALSE(a.erro) << *a.erro;
    EXPECT_NEAR(a.resposta.bpm, 125, 0.011);
    EXPECT_NEAR(a.resposta.primeiroMs, primeiroSeg * 1000, 5.0);
}
