#pragma once
// The decoder over FFmpeg. FFmpeg reads every byte through our own I/O context,
// so a path is never taken for a protocol and only audio containers are opened.
//
// Thread rules: any thread; calls share no state.

#include "platform/Decodificador.h"

namespace zunda::platform {

class DecodificadorFFmpeg final : public Decodificador {
public:
    explicit DecodificadorFFmpeg(int taxa = 44100, LimitesDeDecodificacao limites = {});

    AudioDecodificado decodificar(const std::filesystem::path& arquivo) const override;
    AudioDecodificado decodificar(std::span<const std::uint8_t> bytes, const std::string& nome) const override;
    FormatoDeAudio examinar(const std::filesystem::path& arquivo) const override;
    FimDaDecodificacao decodificarEmBlocos(const std::filesystem::path& arquivo,
                                           ReceptorDeBlocos& receptor) const override;
    int taxa() const override { return taxa_; }

private:
    int taxa_;
    LimitesDeDecodificacao limites_;
};

}  // namespace zunda::platform
