#include "platform/rtmidi/SistemaRtMidi.h"

#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <thread>

#include "platform/CentralMidi.h"

using namespace zunda::platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

#ifdef __APPLE__
constexpr RtMidi::Api kApi = RtMidi::MACOSX_CORE;
#else
constexpr RtMidi::Api kApi = RtMidi::LINUX_ALSA;
#endif

TEST(SistemaRtMidi, OpeningTheSystemsPortsSucceedsOrFailsWithTheCommandsText) {
    ManualDispatcher ui;
    CentralMidi host(std::make_unique<SistemaRtMidi>(), ui);
    // Machines without a MIDI system (no ALSA sequencer) must fail cleanly.
    try {
        host.midi_ligar();
        EXPECT_NO_THROW(host.midi_enviar("porta que não existe", Bytes{0x90, 0, 0}));
    } catch (const ErroMidi& e) {
        // In Portuguese, with the cause: on Linux the sequencer's device is named.
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind(kMidiSemSuporte, 0), 0u) << texto;
#if defined(__linux__)
        EXPECT_NE(texto.find("/dev/snd/seq"), std::string::npos) << texto;
#endif
    }
}

// Needs a working MIDI system: virtual ports stand in for a controller.
struct Acesas {
    std::mutex mutex;
    std::vector<Bytes> mensagens;
};

TEST(SistemaRtMidi, VirtualPortsCarryMessagesBothWays) {
    Acesas acesas;  // outlives the port that fills it
    std::unique_ptr<RtMidiOut> controladora;
    std::unique_ptr<RtMidiIn> luzes;
    try {
        controladora = std::make_unique<RtMidiOut>(kApi, "Controladora Teste");
        controladora->openVirtualPort("botoes");
        luzes = std::make_unique<RtMidiIn>(kApi, "Controladora Teste");
        luzes->openVirtualPort("luzes");
    } catch (const RtMidiError&) {
        GTEST_SKIP() << "no MIDI system on this machine";
    }
    luzes->setCallback(
        [](double, std::vector<unsigned char>* m, void* dados) {
            auto* a = static_cast<Acesas*>(dados);
            std::lock_guard lock(a->mutex);
            a->mensagens.emplace_back(m->begin(), m->end());
        },
        &acesas);

    ManualDispatcher ui;
    CentralMidi host(std::make_unique<SistemaRtMidi>(), ui);
    std::vector<std::pair<std::string, Bytes>> recebidas;
    host.ouvir([&](const std::string& p, const Bytes& d) { recebidas.emplace_back(p, d); });
    const auto nomes = host.midi_ligar();
    std::string nomeBotoes;
    for (const auto& n : nomes) {
        if (n.find("botoes") != std::string::npos) nomeBotoes = n;
        EXPECT_EQ(n.find("zunda-dj"), std::string::npos) << "our own ports are never opened: " << n;
    }
    ASSERT_FALSE(nomeBotoes.empty());

    const Bytes nota{0x90, 0x0B, 0x7F}, sysex{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    controladora->sendMessage(nota.data(), nota.size());
    controladora->sendMessage(sysex.data(), sysex.size());
    for (int i = 0; i < 200 && recebidas.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui.runPending();
    }
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0], std::make_pair(nomeBotoes, nota));
    EXPECT_EQ(recebidas[1], std::make_pair(nomeBotoes, sysex));

    // Our outputs carry the destinations' display names.
    RtMidiOut lista(kApi, "Lista Teste");
    std::string nomeLuzes;
    for (unsigned i = 0; i < lista.getPortCount(); ++i) {
        if (lista.getPortName(i).find("luzes") != std::string::npos) nomeLuzes = lista.getPortName(i);
    }
    ASSERT_FALSE(nomeLuzes.empty());
    host.midi_enviar(nomeLuzes, Bytes{0x97, 0x00, 0x7F});
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(acesas.mutex);
            if (!acesas.mensagens.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(acesas.mutex);
    EXPECT_EQ(acesas.mensagens, std::vector<Bytes>{Bytes({0x97, 0x00, 0x7F})});
}

}  // namespace
