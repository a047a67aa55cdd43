#include "controller/MapasDeFabrica.h"

namespace zunda::controller {
namespace {

constexpr int kNota = 0x90;
constexpr int kCC = 0xB0;

Controle controle(int st, int ch, int d1, std::optional<int> lsb, std::string acao, const char* tipo) {
    return Controle{.st = st, .ch = ch, .d1 = d1, .lsb = lsb, .acao = std::move(acao), .tipo = tipo};
}

std::vector<Controle> montarControles() {
    std::vector<Controle> lista;
    for (int n = 1; n <= 2; ++n) {
        const std::string d = "deck" + std::to_string(n) + ".";
        const std::string N = std::to_string(n);
        const int c = n - 1;           // deck channel
        const int p = n == 1 ? 7 : 9;  // pad channel; SHIFT pads on the next one
        lista.push_back(controle(kNota, c, 0x0B, {}, d + "play", kBotao));
        lista.push_back(controle(kNota, c, 0x0C, {}, d + "cue", kBotao));
        lista.push_back(controle(kNota, c, 0x58, {}, d + "sync", kBotao));
        lista.push_back(controle(kNota, c, 0x3F, {}, d + "shift", kBotao));
        lista.push_back(controle(kNota, c, 0x10, {}, d + "loopin", kBotao));
        lista.push_back(controle(kNota, c, 0x11, {}, d + "loopout", kBotao));
        lista.push_back(controle(kNota, c, 0x4D, {}, d + "reloop", kBotao));
        lista.push_back(controle(kNota, c, 0x36, {}, d + "jogtoque", kBotao));
        lista.push_back(controle(kNota, c, 0x54, {}, "mix.cue" + N, kBotao));
        lista.push_back(controle(kCC, c, 0x00, 0x20, d + "pitch", kAbs14));
        lista.push_back(controle(kCC, c, 0x21, {}, d + "jog", kRel64));
        lista.push_back(controle(kCC, c, 0x22, {}, d + "jogborda", kRel64));
        lista.push_back(controle(kCC, c, 0x23, {}, d + "jogbusca", kRel64));
        lista.push_back(controle(kCC, c, 0x04, 0x24, "mix.trim" + N, kAbs14));
        lista.push_back(controle(kCC, c, 0x07, 0x27, "mix.hi" + N, kAbs14));
        lista.push_back(controle(kCC, c, 0x0B, 0x2B, "mix.mid" + N, kAbs14));
        lista.push_back(controle(kCC, c, 0x0F, 0x2F, "mix.low" + N, kAbs14));
        lista.push_back(controle(kCC, c, 0x13, 0x33, "mix.fader" + N, kAbs14));
        lista.push_back(controle(kCC, 6, 0x16 + n, 0x36 + n, "mix.cfx" + N, kAbs14));
        lista.push_back(controle(kNota, 6, 0x45 + n, {}, "lib.carregar" + N, kBotao));
        for (int k = 1; k <= 8; ++k) {
            const std::string K = std::to_string(k);
            lista.push_back(controle(kNota, p, 0x00 + k - 1, {}, d + "hotcue" + K, kBotao));
            lista.push_back(controle(kNota, p + 1, 0x08 + k - 1, {}, d + "apagarcue" + K, kBotao));
            lista.push_back(controle(kNota, p, 0x60 + k - 1, {}, d + "beatloop" + K, kBotao));
        }
    }
    lista.push_back(controle(kCC, 6, 0x1F, 0x3F, "mix.crossfader", kAbs14));
    lista.push_back(controle(kCC, 6, 0x40, {}, "lib.navegar", kRel2c));
    lista.push_back(controle(kNota, 6, 0x41, {}, "lib.entrar", kBotao));
    lista.push_back(controle(kNota, 4, 0x47, {}, "mix.fxon", kBotao));
    lista.push_back(controle(kCC, 4, 0x02, 0x22, "mix.fxnivel", kAbs14));
    return lista;
}

Mapa fabrica(const char* nome, const char* porta, const char* fonte) {
    return Mapa{.formato = kFormatoMapa,
                .nome = nome,
                .portas = {porta},
                .controles = controlesDeFabrica(),
                .fonte = fonte,
                .conferido = "a conferir com a controladora na mão"};
}

std::vector<AcaoAprendivel> montarAcoes() {
    std::vector<AcaoAprendivel> acoes;
    for (int n = 1; n <= 2; ++n) {
        const std::string N = std::to_string(n);
        const std::string d = "deck" + N + ".";
        const std::string deck = "Deck " + N + " ";
        const std::string canal = "Canal " + N + " ";
        acoes.push_back({d + "play", deck + "PLAY", kBotao});
        acoes.push_back({d + "cue", deck + "CUE", kBotao});
        acoes.push_back({d + "sync", deck + "SYNC", kBotao});
        acoes.push_back({d + "pitch", deck + "pitch", kAbs7});
        acoes.push_back({d + "jog", deck + "prato", kRel64});
        acoes.push_back({d + "jogborda", deck + "borda do prato", kRel64});
        acoes.push_back({d + "loopin", deck + "LOOP IN", kBotao});
        acoes.push_back({d + "loopout", deck + "LOOP OUT", kBotao});
        acoes.push_back({d + "reloop", deck + "RELOOP/EXIT", kBotao});
        for (int k = 1; k <= 4; ++k) {
            acoes.push_back(
                {d + "hotcue" + std::to_string(k), deck + "HOT CUE " + std::string(1, char('A' + k - 1)), kBotao});
        }
        acoes.push_back({"mix.trim" + N, canal + "TRIM", kAbs7});
        acoes.push_back({"mix.hi" + N, canal + "HI", kAbs7});
        acoes.push_back({"mix.mid" + N, canal + "MID", kAbs7});
        acoes.push_back({"mix.low" + N, canal + "LOW", kAbs7});
        acoes.push_back({"mix.cfx" + N, canal + "filtro", kAbs7});
        acoes.push_back({"mix.fader" + N, canal + "fader", kAbs7});
        acoes.push_back({"mix.cue" + N, canal + "CUE fone", kBotao});
        acoes.push_back({"lib.carregar" + N, "Carregar no deck " + N, kBotao});
    }
    acoes.push_back({"mix.crossfader", "Crossfader", kAbs7});
    acoes.push_back({"lib.navegar", "Navegar na lista", kRel2c});
    return acoes;
}

}  // namespace

const std::vector<Controle>& controlesDeFabrica() {
    static const std::vector<Controle> lista = montarControles();
    return lista;
}

const std::vector<Mapa> MAPAS_DE_FABRICA = {
    fabrica("Pioneer DDJ-FLX4", "DDJ-FLX4", "Lista oficial de mensagens MIDI da Pioneer DJ"),
    fabrica("Pioneer DDJ-400", "DDJ-400", "Lista oficial de mensagens MIDI da Pioneer DJ (mesma tabela da FLX4)"),
};

const std::vector<AcaoAprendivel> ACOES = montarAcoes();

}  // namespace zunda::controller
