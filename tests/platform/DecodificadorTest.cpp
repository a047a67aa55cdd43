#include "platform/ffmpeg/DecodificadorFFmpeg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ArquivosDeAudio.h"
#include "Medidas.h"
#include "Sinais.h"
#include "TempDir.h"

using zunda::platform::AudioDecodificado;
using Decodificador = zunda::platform::DecodificadorFFmpeg;
using zunda::platform::LimitesDeDecodificacao;
using namespace zunda::testing;

namespace {

// Frequency from the zero crossings of the middle of a signal.
double frequencia(const std::vector<float>& x, double sr) {
    const std::size_t a = x.size() / 4, b = 3 * x.size() / 4;
    int cruzamentos = 0;
    for (std::size_t i = a + 1; i < b; ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++cruzamentos;
    return cruzamentos / 2.0 / (static_cast<double>(b - a) / sr);
}

// Two channels that can be told apart: 440 Hz left, 660 Hz right, 2 s.
Canais estereo(int taxa) {
    return {seno(440, 2.0, taxa, 0.5), seno(660, 2.0, taxa, 0.25)};
}

}  // namespace

TEST(Decodificador, PcmFilesDecodeExactlyKeepingTheirChannels) {
    TempDir dir;
    const Canais original = estereo(44100);
    gravar(dir.path() / "a.wav", wav16(original, 44100));
    gravar(dir.path() / "a.aiff", aiff16(original, 44100));
    for (const char* nome : {"a.wav", "a.aiff"}) {
        SCOPED_TRACE(nome);
        const AudioDecodificado d = Decodificador().decodificar(dir.path() / nome);
        ASSERT_TRUE(d.ok()) << d.erro;
        ASSERT_EQ(d.canais.size(), 2u);
        EXPECT_EQ(d.taxa, 44100);
        ASSERT_EQ(d.quadros(), original[0].size());
        EXPECT_DOUBLE_EQ(d.duracao(), 2.0);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < d.quadros(); i += 97)
                ASSERT_NEAR(d.canais[c][i], original[c][i], 1.0 / 32767) << "canal " << c << " amostra " << i;
    }
}

TEST(Decodificador, OtherRatesAreResampledTo44100) {
    TempDir dir;
    for (int taxa : {22050, 48000}) {
        SCOPED_TRACE(taxa);
        gravar(dir.path() / "m.wav", wav16({seno(1000, 2.0, taxa, 0.5)}, taxa));
        const AudioDecodificado d = Decodificador().decodificar(dir.path() / "m.wav");
        ASSERT_TRUE(d.ok()) << d.erro;
        ASSERT_EQ(d.canais.size(), 1u);
        EXPECT_NEAR(static_cast<double>(d.quadros()), 88200, 64);
        EXPECT_NEAR(frequencia(d.canais[0], 44100), 1000, 2);
        EXPECT_NEAR(rms(d.canais[0]), 0.5 / std::sqrt(2.0), 0.01);
    }
}

// Every compressed format this FFmpeg can write; those it cannot are skipped and named.
TEST(Decodificador, CompressedFormatsDecode) {
    TempDir dir;
    struct Caso {
        const char* arquivo;
        const char* codec;
        bool semPerdas;
    };
    const Caso casos[] = {{"a.mp3", "libmp3lame", false},
                          {"a.flac", "flac", true},
                          {"a.ogg", "libvorbis", false},
                          {"a.m4a", "aac", false},
                          {"a.aac", "aac", false}};
    const Canais original = estereo(44100);
    int testados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        if (!temCodificador(c.codec)) {
            std::cout << "sem o codificador " << c.codec << ": " << c.arquivo << " não testado\n";
            continue;
        }
        ++testados;
        ASSERT_EQ(codificar(dir.path() / c.arquivo, original, 44100, c.codec, 192000), "");
        const AudioDecodificado d = Decodificador().decodificar(dir.path() / c.arquivo);
        ASSERT_TRUE(d.ok()) << d.erro;
        ASSERT_EQ(d.canais.size(), 2u);
        // Encoders add some priming and padding, never much.
        EXPECT_NEAR(d.duracao(), 2.0, 0.06);
        EXPECT_NEAR(frequencia(d.canais[0], 44100), 440, 3);
        EXPECT_NEAR(frequencia(d.canais[1], 44100), 660, 3);
        EXPECT_NEAR(rms(d.canais[0]), 0.5 / std::sqrt(2.0), 0.02);
        EXPECT_NEAR(rms(d.canais[1]), 0.25 / std::sqrt(2.0), 0.02);
        if (c.semPerdas) {
            ASSERT_EQ(d.quadros(), original[0].size());
            for (std::size_t i = 0; i < d.quadros(); i += 101)
                ASSERT_NEAR(d.canais[0][i], original[0][i], 1.0 / 32767);
        }
    }
    EXPECT_GE(testados, 2) << "FLAC at least is always there";
}

// Players choose their decoder by the file's container; a WAV named .mp3 is a WAV.
TEST(Decodificador, TheFormatIsWhatTheBytesSayNotTheName) {
    TempDir dir;
    struct Caso {
        const char* arquivo;
        const char* codificador;  // nullptr: written by hand
        int taxa;
        zunda::platform::FormatoDeAudio esperado;
    };
    const Caso casos[] = {
        {"wav-disfarcado.mp3", nullptr, 48000, {"wav", "pcm", 48000, 16}},
        {"a.aiff", nullptr, 44100, {"aiff", "pcm", 44100, 16}},
        {"a.wav", "pcm_s24le", 96000, {"wav", "pcm", 96000, 24}},
        {"a.flac", "flac", 44100, {"flac", "flac", 44100, 16}},
        {"a.mp3", "libmp3lame", 44100, {"mp3", "mp3", 44100, 0}},
        {"a.m4a", "aac", 48000, {"mp4", "aac", 48000, 0}},
        {"alac.m4a", "alac", 44100, {"mp4", "alac", 44100, 16}},
        {"a.ogg", "libvorbis", 44100, {"ogg", "vorbis", 44100, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const auto p = dir.path() / c.arquivo;
        const Canais som = estereo(c.taxa);
        if (!c.codificador) {
            gravar(p, std::string(c.arquivo).ends_with(".aiff") ? aiff16(som, c.taxa) : wav16(som, c.taxa));
        } else if (!temCodificador(c.codificador)) {
            continue;
        } else {
            ASSERT_EQ(codificar(p, som, c.taxa, c.codificador, 192000), "");
        }
        EXPECT_EQ(Decodificador().examinar(p), c.esperado);
        const AudioDecodificado d = Decodificador().decodificar(p);
        ASSERT_TRUE(d.ok()) << d.erro;
        EXPECT_EQ(d.formato, c.esperado);
    }
    gravar(dir.path() / "lixo.mp3", std::vector<std::uint8_t>(3000, 0x41));
    EXPECT_EQ(Decodificador().examinar(dir.path() / "lixo.mp3"), zunda::platform::FormatoDeAudio{});
    EXPECT_EQ(Decodificador().examinar(dir.path() / "nao-existe.wav"), zunda::platform::FormatoDeAudio{});
}

TEST(Decodificador, MemoryGivesTheSameAudioAsTheFile) {
    TempDir dir;
    const auto bytes = wav16(estereo(44100), 44100);
    gravar(dir.path() / "a.wav", bytes);
    const AudioDecodificado doArquivo = Decodificador().decodificar(dir.path() / "a.wav");
    const AudioDecodificado daMemoria = Decodificador().decodificar(bytes, "a.wav");
    ASSERT_TRUE(daMemoria.ok()) << daMemoria.erro;
    EXPECT_EQ(daMemoria.canais, doArquivo.canais);
    if (temCodificador("flac")) {
        ASSERT_EQ(codificar(dir.path() / "a.flac", estereo(44100), 44100, "flac"), "");
        const AudioDecodificado f = Decodificador().decodificar(lerBytes(dir.path() / "a.flac"), "sem-extensao");
        ASSERT_TRUE(f.ok()) << f.erro;
        EXPECT_EQ(f.quadros(), 88200u);
    }
}

// A name FFmpeg would read as a protocol or a list of files is just a file name here.
TEST(Decodificador, NamesThatLookLikeProtocolsAreOrdinaryFiles) {
    TempDir dir;
    const auto bytes = wav16({seno(440, 0.5, 44100)}, 44100);
    for (const char* nome : {"concat:a.wav", "http:x.wav", "pipe:0"}) {
        gravar(dir.path() / nome, bytes);
        const AudioDecodificado d = Decodificador().decodificar(dir.path() / nome);
        EXPECT_TRUE(d.ok()) << nome << ": " << d.erro;
        EXPECT_EQ(d.quadros(), 22050u) << nome;
    }
}

TEST(Decodificador, BadInputFailsWithAPortugueseTextNamingTheFile) {
    TempDir dir;
    const auto wav = wav16(estereo(44100), 44100);
    gravar(dir.path() / "texto.mp3", std::vector<std::uint8_t>({'o', 'l', 'a', ' ', 'm', 'u', 'n', 'd', 'o', '\n', 'n',
                                                                'a', 'o', ' ', 's', 'o'}));
    gravar(dir.path() / "vazio.wav", {});
    gravar(dir.path() / "cabecalho.wav", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 44));
    std::vector<std::uint8_t> lixo(50000);
    std::mt19937 rng(3);
    for (auto& b : lixo)
        b = static_cast<std::uint8_t>(rng());
    gravar(dir.path() / "lixo.flac", lixo);
    std::filesystem::create_directory(dir.path() / "pasta.wav");

    struct Caso {
        const char* arquivo;
        const char* causa;
    };
    const Caso casos[] = {{"nao-existe.mp3", "arquivo não encontrado"},
                          {"texto.mp3", "não é um arquivo de áudio reconhecido"},
                          {"vazio.wav", "não é um arquivo de áudio reconhecido"},
                          {"cabecalho.wav", "não há áudio para decodificar"},
                          {"lixo.flac", ""},
                          {"pasta.wav", "não é um arquivo"}};
    for (const Caso& c : casos) {
        const AudioDecodificado d = Decodificador().decodificar(dir.path() / c.arquivo);
        EXPECT_FALSE(d.ok()) << c.arquivo;
        EXPECT_TRUE(d.canais.empty()) << c.arquivo;
        EXPECT_EQ(d.erro.rfind(std::string("não consegui decodificar ") + c.arquivo + ": ", 0), 0u) << d.erro;
        EXPECT_NE(d.erro.find(c.causa), std::string::npos) << d.erro;
    }
    EXPECT_FALSE(Decodificador().decodificar(std::span<const std::uint8_t>(), "x.wav").ok());
}

// A file cut short keeps what is there, like any player would play it.
TEST(Decodificador, TruncatedFilesGiveTheAudioBeforeTheCut) {
    TempDir dir;
    const Canais original = estereo(44100);
    const auto wav = wav16(original, 44100);
    const std::size_t metade = 44 + 4 * 44100;  // one second of stereo 16-bit
    const AudioDecodificado d = Decodificador().decodificar(std::span(wav.data(), metade), "cortado.wav");
    ASSERT_TRUE(d.ok()) << d.erro;
    EXPECT_EQ(d.quadros(), 44100u);
    EXPECT_NEAR(d.canais[1][1000], original[1][1000], 1.0 / 32767);

    if (temCodificador("libmp3lame")) {
        ASSERT_EQ(codificar(dir.path() / "a.mp3", original, 44100, "libmp3lame", 128000), "");
        auto mp3 = lerBytes(dir.path() / "a.mp3");
        mp3.resize(mp3.size() / 2 + 17);  // mid-frame
        const AudioDecodificado m = Decodificador().decodificar(mp3, "cortado.mp3");
        ASSERT_TRUE(m.ok()) << m.erro;
        EXPECT_NEAR(m.duracao(), 1.0, 0.1);
    }
}

TEST(Decodificador, CapsStopOversizedInput) {
    const auto wav = wav16(estereo(44100), 44100);
    LimitesDeDecodificacao curto;
    curto.maxSegundos = 1.0;
    const AudioDecodificado longo = Decodificador(44100, curto).decodificar(wav, "longo.wav");
    EXPECT_FALSE(longo.ok());
    EXPECT_NE(longo.erro.find("áudio longo demais"), std::string::npos) << longo.erro;

    LimitesDeDecodificacao pequeno;
    pequeno.maxBytes = 1000;
    const AudioDecodificado grande = Decodificador(44100, pequeno).decodificar(wav, "grande.wav");
    EXPECT_EQ(grande.erro, "não consegui decodificar grande.wav: arquivo grande demais");

    LimitesDeDecodificacao mono;
    mono.maxCanais = 1;
    const AudioDecodificado canais = Decodificador(44100, mono).decodificar(wav, "estereo.wav");
    EXPECT_NE(canais.erro.find("canais demais (2)"), std::string::npos) << canais.erro;
}

// A damaged header announced 544 MHz: building the resampler for it took
// minutes and gigabytes before the rate was checked.
TEST(Decodificador, ImpossibleSampleRatesFailAtOnce) {
    struct Caso {
        int taxa;
        bool aceita;
    };
    for (const Caso c :
         {Caso{544'058'436, false}, Caso{800'000, false}, Caso{999, false}, Caso{768'000, true}, Caso{8000, true}}) {
        auto wav = wav16(estereo(200), 8000);
        for (int i = 0; i < 4; ++i)  // the rate field of the header, little-endian
            wav[24 + i] = static_cast<std::uint8_t>(c.taxa >> (8 * i));
        const AudioDecodificado d = Decodificador().decodificar(wav, "taxa.wav");
        EXPECT_EQ(d.ok(), c.aceita) << c.taxa << ": " << d.erro;
        if (!c.aceita) {
            EXPECT_EQ(d.erro, "não consegui decodificar taxa.wav: taxa de amostragem impossível (" +
                                  std::to_string(c.taxa) + " Hz)");
        }
    }
}

namespace {

// Keeps what a block-by-block decoding hands over.
struct Coletor final : zunda::platform::ReceptorDeBlocos {
    int inicios = 0, canais = 0;
    std::size_t previstos = 0, blocos = 0, pararEm = 0;
    Canais recebido;
    void inicio(int taxa, int nCanais, std::size_t quadrosPrevistos) override {
        ++inicios;
        EXPECT_EQ(taxa, 44100);
        canais = nCanais;
        previstos = quadrosPrevistos;
        recebido.assign(static_cast<std::size_t>(nCanais), {});
    }
    bool bloco(std::span<const float* const> c, std::size_t n) override {
        EXPECT_EQ(c.size(), static_cast<std::size_t>(canais));
        for (std::size_t k = 0; k < c.size(); ++k)
            recebido[k].insert(recebido[k].end(), c[k], c[k] + n);
        return ++blocos != pararEm;
    }
};

}  // namespace

// Blocks add up to the whole decoding, sample for sample, and the forecast
// length is the real one for the formats whose containers tell it.
TEST(Decodificador, BlocksGiveTheWholeDecodingAndItsLengthBeforehand) {
    TempDir dir;
    Canais longo = {seno(440, 7.3, 44100, 0.5), seno(660, 7.3, 44100, 0.25)};
    std::vector<std::string> nomes = {"a.wav", "b.aiff", "c48.wav"};
    gravar(dir.path() / "a.wav", wav16(longo, 44100));
    gravar(dir.path() / "b.aiff", aiff16(longo, 44100));
    gravar(dir.path() / "c48.wav", wav16(estereo(48000), 48000));
    for (const char* codec : {"libmp3lame", "flac"}) {
        if (!temCodificador(codec)) continue;
        const std::string nome = std::string("d.") + (codec[0] == 'f' ? "flac" : "mp3");
        ASSERT_EQ(codificar(dir.path() / nome, longo, 44100, codec, 192000), "");
        nomes.push_back(nome);
    }
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        const AudioDecodificado inteiro = Decodificador().decodificar(dir.path() / nome);
        ASSERT_TRUE(inteiro.ok()) << inteiro.erro;
        Coletor c;
        const auto fim = Decodificador().decodificarEmBlocos(dir.path() / nome, c);
        ASSERT_TRUE(fim.ok()) << fim.erro;
        EXPECT_EQ(c.inicios, 1);
        EXPECT_GT(c.blocos, 1u);
        EXPECT_EQ(fim.quadros, inteiro.quadros());
        EXPECT_EQ(c.previstos, inteiro.quadros()) << "the length is known before the first block";
        EXPECT_TRUE(c.recebido == inteiro.canais) << "the same samples";
    }
}

TEST(Decodificador, BlocksStopWhenTheReceptorSaysSoAndFailuresNameTheFile) {
    TempDir dir;
    gravar(dir.path() / "a.wav", wav16({seno(440, 5, 44100)}, 44100));
    Coletor c;
    c.pararEm = 2;
    const auto fim = Decodificador().decodificarEmBlocos(dir.path() / "a.wav", c);
    EXPECT_FALSE(fim.ok());
    EXPECT_EQ(c.blocos, 2u);

    gravar(dir.path() / "falso.mp3", std::vector<std::uint8_t>(3000, 'x'));
    Coletor nada;
    const auto falso = Decodificador().decodificarEmBlocos(dir.path() / "falso.mp3", nada);
    EXPECT_NE(falso.erro.find("não consegui decodificar falso.mp3: "), std::string::npos) << falso.erro;
    EXPECT_EQ(nada.inicios, 0);
    const auto sumiu = Decodificador().decodificarEmBlocos(dir.path() / "sumiu.flac", nada);
    EXPECT_NE(sumiu.erro.find("sumiu.flac: arquivo não encontrado"), std::string::npos) << sumiu.erro;
}

// A file that announces more than the length limit is refused before anything
// is decoded (a deck used to fill gigabytes first); one that lies about its
// length is still stopped at the limit.
TEST(Decodificador, AnAnnouncedLengthOverTheLimitIsRefusedBeforeDecoding) {
    TempDir dir;
    gravar(dir.path() / "tres.wav", wav16({seno(440, 3, 44100)}, 44100));
    LimitesDeDecodificacao curto;
    curto.maxSegundos = 1.0;
    Coletor c;
    const auto fim = Decodificador(44100, curto).decodificarEmBlocos(dir.path() / "tres.wav", c);
    EXPECT_NE(fim.erro.find("áudio longo demais"), std::string::npos) << fim.erro;
    EXPECT_EQ(c.blocos, 0u);
    EXPECT_EQ(c.inicios, 0);
    LimitesDeDecodificacao folga;
    folga.maxSegundos = 3.5;
    Coletor d;
    EXPECT_TRUE(Decodificador(44100, folga).decodificarEmBlocos(dir.path() / "tres.wav", d).ok());
}
