#include "platform/rtaudio/DispositivosDoSistema.h"

#include "platform/rtaudio/AudioRtDevice.h"
#include "platform/sistema/AudioNullDevice.h"
#include "platform/sistema/AudioWavRecorder.h"

namespace zunda::platform {

DispositivosDeSaida dispositivosDoSistema() {
    DispositivosDeSaida d;
    d.abrirPlaca = [](double sampleRate, std::string& erro) { return AudioRtDevice::abrir(sampleRate, erro); };
    d.abrirPlacaCom = [](double sampleRate, const OpcoesDaPlaca& opcoes,
                         std::string& erro) -> std::unique_ptr<AudioDevice> {
        return AudioRtDevice::abrir(sampleRate, erro, opcoes);
    };
    d.taxaDaPlaca = [](const OpcoesDaPlaca& opcoes) { return AudioRtDevice::taxaPreferida(opcoes); };
    d.abrirNulo = [](int canais, double sampleRate) -> std::unique_ptr<AudioDevice> {
        return std::make_unique<AudioNullDevice>(canais, sampleRate);
    };
    d.abrirGravador = [](const std::string& caminho, int sampleRate,
                         std::string& erro) -> std::unique_ptr<GravadorDeAudio> {
        return AudioWavRecorder::abrir(caminho, sampleRate, erro);
    };
    return d;
}

}  // namespace zunda::platform
