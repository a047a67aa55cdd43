#include "app/cabine/Cabine.h"

#include <string>
#include <utility>
#include <vector>

namespace zunda::app {

namespace {

constexpr double kBpmSemMusica = 124;

devices::OpcoesDJM900 opcoesDoMixer(const engine::Deck& a, const engine::Deck& b) {
    devices::OpcoesDJM900 o;
    o.fase = Cabine::kFase;
    o.inicial["fader"] = std::vector<devices::Valor>{0.85, 0.85, 0.0, 0.0};
    o.inicial["corfx"] = devices::Valor(std::string("filter"));
    // Whatever CH SELECT says, the music's tempo is the booth's.
    o.bpmDe = [&a, &b](const std::string&) { return bpmDaCabine(a, b); };
    return o;
}

devices::OpcoesNXS2 opcoesDoPlayer(const char* nome, const char* cor, devices::DeckDoPlayer& outro) {
    devices::OpcoesNXS2 o;
    o.fase = Cabine::kFase;
    o.nome = nome;
    o.cor = cor;
    o.outro = &outro;
    return o;
}

}  // namespace

double bpmDaCabine(const engine::Deck& a, const engine::Deck& b) {
    const double bpm = a.playing() ? a.bpm() : b.bpm();
    return bpm != 0 ? bpm : kBpmSemMusica;
}

Cabine::Cabine(engine::SaidaDeSom& saida, platform::Clock& relogio, platform::Dispatcher& despachante,
               const platform::Decodificador& decodificador)
    : saida_(saida),
      A(saida.context(), "A", relogio, despachante, decodificador),
      B(saida.context(), "B", relogio, despachante, decodificador),
      som(saida.context(),
          {engine::FonteDoCanal::of(A), engine::FonteDoCanal::of(B), engine::FonteDoCanal{}, engine::FonteDoCanal{}},
          {"CD", "CD", "CD", "CD"}),
      djm(relogio, opcoesDoMixer(A, B)),
      adaptadorA(A),
      adaptadorB(B),
      cdj1(adaptadorA, relogio, opcoesDoPlayer("CDJ 1 · sem faixa", "#2f6bff", adaptadorB)),
      cdj2(adaptadorB, relogio, opcoesDoPlayer("CDJ 2 · sem faixa", "#ff3b3b", adaptadorA)),
      decks_{{{&A, &cdj1, &B}, {&B, &cdj2, &A}}} {
    A.setRange(kRange);
    B.setRange(kRange);
    djm.ligarSom(&som);
    // From here on the decks are heard, through the mixer only.
    saida_.engine().usarFonte(&som);
}

Cabine::~Cabine() {
    saida_.parar();
    saida_.engine().usarFonte(nullptr);
}

const Cabine::EntradaDeDeck* Cabine::decks(int numero) const {
    if (numero < 1 || numero > 2) return nullptr;
    return &decks_[static_cast<std::size_t>(numero - 1)];
}

}  // namespace zunda::app
