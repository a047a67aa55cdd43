// The render loop behind every device, and the program's output: the FIFO
// of quanta under any device buffer, routing to 2 or 4 channels, the clock,
// the recording, the null device fallbacks and the pill's words.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Renderizar.h"
#include "TempDir.h"
#include "engine/SaidaDeSom.h"
#include "platform/rtaudio/DispositivosDoSistema.h"

using namespace zunda::engine;
using namespace zunda::engine::teste;
namespace platform = zunda::platform;

namespace {

// master = (n, −n), fone = (n + 0.5, −n − 0.5) with n the frame on the audio clock, scaled down.
FonteFn::Fn rampas() {
    return [](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio& f) {
        for (int i = 0; i < kQuantumFrames; ++i) {
            const float n = static_cast<float>(q.frame + i) / 65536.0f;
            m.data[0][i] = n;
            m.data[1][i] = -n;
            f.data[0][i] = n + 0.5f;
            f.data[1][i] = -n - 0.5f;
        }
        m.silent = f.silent = false;
    };
}

// A sound card the test pulls by hand.
class PlacaFalsa final : public platform::DispositivoDeAudio {
public:
    PlacaFalsa(int canais, bool aceita = true) : canais_(canais), aceita_(aceita) {}
    bool start(platform::ChamadaDeAudio& cb) override {
        cb_ = &cb;
        return aceita_;
    }
    void stop() override { parada = true; }
    int channels() const override { return canais_; }
    double sampleRate() const override { return 44100; }
    int bufferFrames() const override { return 256; }
    std::string name() const override { return "falsa"; }
    std::string erro() const override { return aceita_ ? "" : "ocupada"; }
    bool contaFalhas() const override { return contaFalhas_; }
    std::uint64_t falhas() const override { return falhas_; }
    bool contaFalhas_ = false;
    std::uint64_t falhas_ = 0;
    std::vector<float> puxar(int frames) {
        std::vector<float> v(static_cast<std::size_t>(frames * canais_), 99.0f);
        cb_->renderizarAudio(v.data(), frames, canais_);
        return v;
    }
    bool parada = false;

private:
    int canais_;
    bool aceita_;
    platform::ChamadaDeAudio* cb_ = nullptr;
};

}  // namespace

TEST(MotorDeAudio, AnyDeviceBufferGetsTheSameStreamOfWholeQuanta) {
    for (int buffer : {7, 100, 128, 300, 1024}) {
        AudioContext ctx;
        MotorDeAudio engine(ctx);
        FonteFn fonte(rampas());
        engine.usarFonte(&fonte);
        engine.definirRoteamento(4);
        std::vector<float> saida;
        std::vector<float> bloco(static_cast<std::size_t>(buffer) * 4);
        while (saida.size() < 4 * 3000) {
            engine.renderizarAudio(bloco.data(), buffer, 4);
            saida.insert(saida.end(), bloco.begin(), bloco.end());
        }
        for (std::size_t n = 0; n < 3000; ++n) {
            const float esperado = static_cast<float>(n) / 65536.0f;
            ASSERT_EQ(saida[4 * n], esperado) << buffer << " " << n;
            ASSERT_EQ(saida[4 * n + 1], -esperado);
            ASSERT_EQ(saida[4 * n + 2], esperado + 0.5f);
            ASSERT_EQ(saida[4 * n + 3], -esperado - 0.5f);
        }
        // The clock counts whole quanta rendered.
        const std::int64_t puxados = static_cast<std::int64_t>(saida.size() / 4);
        EXPECT_EQ(ctx.framesRendered(), (puxados + kQuantumFrames - 1) / kQuantumFrames * kQuantumFrames);
        EXPECT_DOUBLE_EQ(ctx.currentTime(), static_cast<double>(ctx.framesRendered()) / kSampleRate);
    }
}

TEST(MotorDeAudio, RoutingModesAndChannelCounts) {
    struct Caso {
        int canais, modo;
        std::vector<float> quadro;  // frame 1 (n = 1/65536)
    };
    const float n = 1.0f / 65536.0f;
    const Caso casos[] = {
        {2, 2, {n, -n}},
        {2, 4, {n, -n}},  // too few channels: the headphones stay unrouted
        {4, 2, {n, -n, 0, 0}},
        {4, 4, {n, -n, n + 0.5f, -n - 0.5f}},
        {6, 4, {n, -n, n + 0.5f, -n - 0.5f, 0, 0}},
        {1, 2, {0}},                           // mono: the master's mix
        {2, MotorDeAudio::kDividido, {0, 0}},  // master's mono mix left, headphones' right
        {4, MotorDeAudio::kDividido, {0, 0, 0, 0}},
        {1, MotorDeAudio::kDividido, {0}},
    };
    for (const Caso& c : casos) {
        AudioContext ctx;
        MotorDeAudio engine(ctx);
        FonteFn fonte(rampas());
        engine.usarFonte(&fonte);
        engine.definirRoteamento(c.modo);
        std::vector<float> v(static_cast<std::size_t>(2 * c.canais));
        engine.renderizarAudio(v.data(), 2, c.canais);
        const std::vector<float> quadro(v.begin() + c.canais, v.end());
        EXPECT_EQ(quadro, c.quadro) << c.canais << " canais, modo " << c.modo;
    }
}

TEST(MotorDeAudio, BusGainsAndSourceSwap) {
    AudioContext ctx;
    MotorDeAudio engine(ctx);
    FonteFn fonte(rampas());
    engine.usarFonte(&fonte);
    engine.master.gain.setValue(0.5f);
    std::vector<float> v(2 * 256);
    engine.renderizarAudio(v.data(), 256, 2);
    EXPECT_EQ(engine.sourceInUse(), &fonte);
    EXPECT_FLOAT_EQ(v[2 * 200], 0.5f * 200 / 65536.0f);
    engine.usarFonte(nullptr);
    engine.renderizarAudio(v.data(), 256, 2);
    EXPECT_EQ(engine.sourceInUse(), nullptr);
    for (float x : v)
        EXPECT_EQ(x, 0.0f);
}

// The program's null device and recorder, with a card of the test's own.
platform::DispositivosDeSaida comPlaca(
    std::function<std::unique_ptr<platform::DispositivoDeAudio>(double, std::string&)> abrirPlaca) {
    platform::DispositivosDeSaida d = platform::dispositivosDoSistema();
    d.abrirPlaca = std::move(abrirPlaca);
    d.abrirPlacaCom = nullptr;
    return d;
}

TEST(SaidaDeSom, PillWords) {
    EXPECT_EQ(SaidaDeSom::textoDaPilula(2, false, false), "Saída 2 canais");
    EXPECT_EQ(SaidaDeSom::textoDaPilula(2, true, false), "Saída 2 canais · mudo");
    EXPECT_EQ(SaidaDeSom::textoDaPilula(2, true, true), "Saída 2 canais · mudo");
    EXPECT_EQ(SaidaDeSom::textoDaPilula(2, false, true), "Saída 2 canais · sem placa de som");
    EXPECT_EQ(SaidaDeSom::textoDaPilula(4, false, false), "Saída 4 canais · fone 3-4");
    EXPECT_EQ(SaidaDeSom::textoDaPilula(MotorDeAudio::kDividido, false, false), "Saída 2 canais · fone dividido");
}

TEST(SaidaDeSom, MutedRunsOnTheNullDeviceWithoutTouchingTheCard) {
    AudioContext ctx;
    bool tentou = false;
    SaidaDeSom saida(ctx, comPlaca([&](double, std::string&) {
                         tentou = true;
                         return std::unique_ptr<platform::DispositivoDeAudio>(new PlacaFalsa(4));
                     }));
    ASSERT_EQ(saida.iniciar({true, ""}), "");
    EXPECT_FALSE(tentou);
    EXPECT_EQ(saida.nomeDoDispositivo(), "nulo");
    EXPECT_EQ(saida.rotear(4), 2);
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · mudo");
    // The graph runs at real-time pace: the clock moves.
    const auto t0 = ctx.framesRendered();
    while (ctx.framesRendered() == t0)
        std::this_thread::yield();
    saida.parar();
}

TEST(SaidaDeSom, NoCardOrACardThatFailsStartsOnTheNullDevice) {
    for (bool placaExiste : {false, true}) {
        AudioContext ctx;
        SaidaDeSom saida(ctx, comPlaca([&](double, std::string& erro) -> std::unique_ptr<platform::DispositivoDeAudio> {
                             if (!placaExiste) {
                                 erro = "nenhuma placa de som";
                                 return nullptr;
                             }
                             return std::make_unique<PlacaFalsa>(4, false);
                         }));
        ASSERT_EQ(saida.iniciar({}), "");
        EXPECT_TRUE(saida.semPlaca());
        EXPECT_EQ(saida.nomeDoDispositivo(), "nulo");
        EXPECT_EQ(saida.erroDaPlaca(), placaExiste ? "ocupada" : "nenhuma placa de som");
        EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · sem placa de som");
    }
}

TEST(SaidaDeSom, FourChannelsOnlyOnACardWithFourOutputs) {
    for (int canais : {2, 4}) {
        AudioContext ctx;
        PlacaFalsa* placa = nullptr;
        SaidaDeSom saida(ctx, comPlaca([&](double, std::string&) {
                             auto p = std::make_unique<PlacaFalsa>(canais);
                             placa = p.get();
                             return std::unique_ptr<platform::DispositivoDeAudio>(std::move(p));
                         }));
        ASSERT_EQ(saida.iniciar({}), "");
        FonteFn fonte(rampas());
        saida.engine().usarFonte(&fonte);
        EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais");
        EXPECT_EQ(saida.rotear(4), canais);
        if (canais == 4) {
            EXPECT_EQ(saida.textoDaPilula(), "Saída 4 canais · fone 3-4");
            EXPECT_NE(placa->puxar(256)[4 * 200 + 2], 0.0f);
            // Back to 2: the headphones go silent, the master stays on 1-2.
            saida.rotear(2);
            const auto v = placa->puxar(256);
            EXPECT_EQ(v[4 * 200 + 2], 0.0f);
            EXPECT_EQ(v[4 * 200 + 3], 0.0f);
            EXPECT_NE(v[4 * 200], 0.0f);
        }
        EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais");
        saida.parar();
        EXPECT_TRUE(placa->parada);
    }
}

TEST(SaidaDeSom, ChangingTheCardsInterfaceAndPeriodReopensItAndThePillCountsLateBuffers) {
    AudioContext ctx;
    std::vector<platform::OpcoesDaPlaca> pedidos;
    std::vector<PlacaFalsa*> placas;
    platform::DispositivosDeSaida d = comPlaca(nullptr);
    d.abrirPlacaCom = [&](double, const platform::OpcoesDaPlaca& o, std::string& erro) {
        pedidos.push_back(o);
        if (o.interface == "jack") {
            erro = "o servidor JACK não responde";
            return std::unique_ptr<platform::DispositivoDeAudio>();
        }
        auto p = std::make_unique<PlacaFalsa>(2);
        p->contaFalhas_ = true;
        placas.push_back(p.get());
        return std::unique_ptr<platform::DispositivoDeAudio>(std::move(p));
    };
    SaidaDeSom saida(ctx, d);
    ASSERT_EQ(saida.iniciar({}), "");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0], platform::OpcoesDaPlaca{});
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · 0 falhas");
    placas[0]->falhas_ = 1;
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · 1 falha");
    placas[0]->falhas_ = 3;
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · 3 falhas");

    // Another period: the card is opened again with it, the routing stays.
    saida.rotear(MotorDeAudio::kDividido);
    EXPECT_EQ(saida.trocarPlaca({"alsa", 128}), "");
    EXPECT_EQ(placas.size(), 2u);
    EXPECT_EQ(pedidos.back(), (platform::OpcoesDaPlaca{"alsa", 128}));
    EXPECT_EQ(saida.modoSaida(), MotorDeAudio::kDividido);
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · fone dividido · 0 falhas");
    // An interface that does not answer: the null device, the reason back, no count.
    EXPECT_EQ(saida.trocarPlaca({"jack", 256}), "o servidor JACK não responde");
    EXPECT_TRUE(saida.semPlaca());
    EXPECT_EQ(saida.textoDaPilula(), "Saída 2 canais · fone dividido · sem placa de som");
    saida.parar();
}

TEST(SaidaDeSom, RecordsTheMasterToAWavFile) {
    zunda::testing::TempDir pasta;
    const std::string arquivo = (pasta.path() / "set.wav").string();
    AudioContext ctx;
    PlacaFalsa* placa = nullptr;
    SaidaDeSom saida(ctx, comPlaca([&](double, std::string&) {
                         auto p = std::make_unique<PlacaFalsa>(2);
                         placa = p.get();
                         return std::unique_ptr<platform::DispositivoDeAudio>(std::move(p));
                     }));
    ASSERT_EQ(saida.iniciar({false, arquivo}), "");
    FonteFn fonte([](const Quantum& q, BlocoDeAudio& m, BlocoDeAudio&) {
        seno(q, m, 1000, 0.5);
        m.channels = 2;
        for (int i = 0; i < kQuantumFrames; ++i)
            m.data[1][i] = -m.data[0][i];
    });
    saida.engine().usarFonte(&fonte);
    for (int k = 0; k < 100; ++k)
        placa->puxar(441);  // one second
    saida.parar();

    std::ifstream in(arquivo, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 44u);
    auto u32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
    };
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(b[22], 2);   // channels
    EXPECT_EQ(b[34], 16);  // bits
    const unsigned dados = u32(40);
    EXPECT_EQ(dados, b.size() - 44);
    EXPECT_EQ(u32(4), b.size() - 8);
    // Whole quanta were rendered for 44,100 frames: all of them are in the file.
    EXPECT_EQ(dados / 4, 44160u);
    EXPECT_EQ(saida.gravador()->framesPerdidos(), 0u);
    for (std::size_t n : {0ul, 11ul, 30000ul}) {
        const double x = 0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(n) / kSampleRate);
        EXPECT_NEAR(i16(44 + 4 * n), x * 32767, 1.0) << n;
        EXPECT_NEAR(i16(44 + 4 * n + 2), -x * 32767, 1.0) << n;
    }
}

TEST(SaidaDeSom, AnUnwritableRecordingStopsTheStartWithAClearText) {
    AudioContext ctx;
    SaidaDeSom saida(ctx, comPlaca([](double, std::string&) {
                         return std::unique_ptr<platform::DispositivoDeAudio>(new PlacaFalsa(2));
                     }));
    const std::string erro = saida.iniciar({false, "/nao/existe/pasta/set.wav"});
    EXPECT_EQ(erro, "não consegui criar o arquivo /nao/existe/pasta/set.wav: a pasta não existe");
    EXPECT_EQ(saida.dispositivo(), nullptr);
}
