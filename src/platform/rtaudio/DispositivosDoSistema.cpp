#include "platform/rtaudio/DispositivosDoSistema.h"

#include "platform/rtaudio/DispositivoRtAudio.h"
#include "platform/sistema/DispositivoNulo.h"
#include "platform/sistema/GravadorWav.h"

namespace zunda::platform {

DispositivosDeSaida dispositivosDoSistema() {
    DispositivosDeSaida d;
    d.abrirPlaca = [](double sampleRate, std::string& erro) { return DispositivoRtAudio::abrir(sampleRate, erro); };
    d.abrirPlacaCom = [](double sampleRate, const OpcoesDaPlaca& opcoes,
                         std::string& erro) -> std::unique_ptr<DispositivoDeAudio> {
        return DispositivoRtAudio::abrir(sampleRate, erro, opcoes);
    };
    d.taxaDaPlaca = [](const OpcoesDaPlaca& opcoes) { return DispositivoRtAudio::taxaPreferida(opcoes); };
    d.abrirNulo = [](int canais, double sampleRate) -> std::unique_ptr<DispositivoDeAudio> {
        return std::make_unique<DispositivoNulo>(canais, sampleRate);
    };
    d.abrirGravador = [](const std::string& caminho, int sampleRate,
                         std::string& erro) -> std::unique_ptr<GravadorDeAudio> {
        return GravadorWav::abrir(caminho, sampleRate, erro);
    };
    return d;
}

}  // namespace zunda::platform
