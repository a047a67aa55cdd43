// The list of our files on a drive, from any bytes: it never names a path an
// export could not have written (so a hostile list cannot make the clean-up
// remove anything else), and what it reads writes back the same.

#include <cstdlib>
#include <string_view>

#include "Alvo.h"
#include "drive/ManifestoDoPendrive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    using zunda::drive::ManifestoDoPendrive;
    const ManifestoDoPendrive m =
        ManifestoDoPendrive::deTexto(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
    for (const auto* lista : {&m.feitos, &m.pendentes}) {
        for (const std::string& c : *lista) {
            if (!ManifestoDoPendrive::nosso(c)) std::abort();
        }
    }
    if (!(ManifestoDoPendrive::deTexto(m.texto()) == m)) std::abort();
    return 0;
}
