#pragma once
// The MIDI port library over RtMidi: CoreMIDI on macOS, the ALSA sequencer on
// Linux. Every client is named "Zunda DJ" and every port "zunda-dj".
//
// Thread rules: as SistemaMidi.

#include "platform/SistemaMidi.h"

namespace zunda::platform {

class SistemaRtMidi final : public SistemaMidi {
public:
    std::optional<std::vector<PortaListada>> listarFontes() override;
    std::optional<std::vector<PortaListada>> listarDestinos() override;
    EntradaAberta abrirEntrada(const PortaListada& porta, Chegada aoChegar) override;
    std::unique_ptr<ConexaoSaida> abrirSaida(const PortaListada& porta) override;
    // On Linux: the ALSA sequencer's device missing or closed to this user.
    std::string causaDaFalha() const override;
};

}  // namespace zunda::platform
