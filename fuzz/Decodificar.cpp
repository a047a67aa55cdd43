// The decoder reading any bytes from memory, under small caps so one input
// cannot take long: decoded audio or a failure text, never a crash, a hang or
// a read outside the buffer.

#include <cmath>
#include <cstdlib>

#include "Alvo.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // The first byte picks the name, whose extension hints at the format.
    static const char* const kNomes[] = {"a.mp3", "a.wav", "a.aiff", "a.flac", "a.ogg", "a.m4a", "a.aac", "a"};
    zunda::fuzz::Leitor l(dados, tamanho);
    const char* nome = kNomes[l.byte() % std::size(kNomes)];
    zunda::platform::LimitesDeDecodificacao limites;
    limites.maxBytes = 1 << 20;
    limites.maxSegundos = 2;
    limites.maxCanais = 8;
    const zunda::platform::DecodificadorFFmpeg decodificador(44100, limites);
    const auto r = decodificador.decodificar(l.tudo(), nome);
    if (r.ok()) {
        if (r.canais.empty() || r.canais.size() > 8 || r.quadros() == 0) std::abort();
        if (r.quadros() > 2 * 44100) std::abort();  // the cap holds
        for (const auto& canal : r.canais)
            if (canal.size() != r.quadros()) std::abort();
    } else if (r.erro.empty()) {
        std::abort();
    }
    return 0;
}
