// The readers of the Spotify services' answers on any bytes: a value or a
// message, never an exception or a crash. The first byte picks the reader.

#include <cstdlib>

#include "Alvo.h"
#include "spotify/Respostas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    namespace sp = zunda::spotify;
    zunda::fuzz::Leitor l(dados, tamanho);
    const int qual = l.byte() % 3;
    const std::string texto = l.texto();
    try {
        if (qual == 0) {
            // A page of playlists or of playlist items, as the client reads it.
            const auto j = sp::lerJson(texto);
            if (!j.ok()) return 0;
            const auto p = sp::lerPagina(j.valor());
            if (!p.ok()) return 0;
            for (const auto& item : p.valor().itens) {
                if (auto pl = sp::lerPlaylist(item); pl && (pl->id.empty() || pl->name.empty())) std::abort();
                if (auto f = sp::lerFaixa(item); f && (f->titulo.empty() || f->duracao < 0)) std::abort();
            }
        } else if (qual == 1) {
            const auto t = sp::lerToken(texto);
            if (t.ok() && (t.valor().token.empty() || !(t.valor().expiraEm > 0))) std::abort();
        } else {
            const auto f = sp::lerItensSalvos(texto);
            if (!f.ok() && f.erro().empty()) std::abort();
        }
    } catch (...) {
        std::abort();  // nothing may escape the readers
    }
    return 0;
}
