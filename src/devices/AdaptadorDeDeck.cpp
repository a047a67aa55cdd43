#include "devices/AdaptadorDeDeck.h"

namespace zunda::devices {

void AdaptadorDeDeck::syncTo(DeckDoPlayer& outro) {
    if (auto* o = dynamic_cast<AdaptadorDeDeck*>(&outro)) deck_.syncTo(o->deck());
}

void AdaptadorDeDeck::send(const ConfigDoPrato& cfg) {
    engine::ComandoDoDeck c = engine::ComandoDoDeck::of(engine::ComandoDoDeck::Type::Cfg);
    c.brakeT = cfg.brakeT;
    c.startT = cfg.startT;
    deck_.send(std::move(c));
}

std::optional<FaixaDoPlayer> AdaptadorDeDeck::track() const {
    if (!deck_.track()) return std::nullopt;
    return FaixaDoPlayer{deck_.track()->duration, deck_.track()->sr, deck_.track()->picos};
}

}  // namespace zunda::devices
