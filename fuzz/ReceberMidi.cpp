// Controladora::receber fed any byte stream, cut into messages on any ports,
// with LEARN armed now and then: every message is decoded, learned or ignored;
// every action gets a finite number.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "Alvo.h"
#include "SistemaMidiFalso.h"
#include "controller/Controladora.h"
#include "controller/MapasDeFabrica.h"

namespace {

using namespace zunda;

struct Ambiente {
    platform::ManualDispatcher ui;
    platform::CentralMidi host{
        std::make_unique<testing::SistemaMidiFalso>(std::make_shared<testing::SistemaMidiFalso::Estado>()), ui};
    platform::MemoryKeyValueStore loja;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const std::optional<std::string> kPortas[] = {std::nullopt, "DDJ-FLX4 MIDI 1", "PIONEER DDJ-400", "outra"};
    static const char* const kAprender[] = {"deck1.play", "deck1.jog", "mix.fader1", "mix.cross", "lib.navegar"};
    static const char* const kTipos[] = {"botao", "abs7", "abs14", "rel64", "rel2c"};

    Ambiente a;
    controller::Acoes acoes;
    const auto conferir = [](double v, const controller::Mensagem&) {
        if (!std::isfinite(v)) std::abort();
    };
    for (const auto& acao : controller::ACOES)
        acoes[acao.id] = conferir;
    for (const auto& mapa : controller::MAPAS_DE_FABRICA)
        for (const auto& controle : mapa.controles)
            acoes[controle.acao] = conferir;
    controller::Controladora c(std::move(acoes), controller::MAPAS_DE_FABRICA, a.loja, a.host);

    fuzz::Leitor l(dados, tamanho);
    // The first byte picks the active mapping and its port (or none).
    const std::uint8_t inicio = l.byte();
    const auto todos = c.todos();
    if (inicio % 4 < todos.size()) c.usar(todos[inicio % 4], kPortas[(inicio >> 2) & 3]);

    // Then each message: a header byte (port in the low 2 bits, length 0..7 above
    // them, 0xFF arms LEARN with the next byte), then its bytes.
    while (!l.vazio()) {
        const std::uint8_t h = l.byte();
        if (h == 0xFF) {
            const std::uint8_t qual = l.byte();
            std::optional<std::string> tipo;
            if (qual & 0x80) tipo = kTipos[(qual >> 4) % std::size(kTipos)];
            c.aprender(kAprender[qual % std::size(kAprender)], tipo);
            continue;
        }
        c.receber(kPortas[h & 3], l.bytes((h >> 2) & 7));
    }
    if (c.log().size() > controller::kTamanhoDoLog) std::abort();
    return 0;
}
