#include "engine/AjustesDeSom.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace zunda::engine {

AjustesDeSom AjustesDeSom::ler(platform::KeyValueStore& store) {
    AjustesDeSom a;
    const auto texto = store.get(kChave);
    if (!texto) return a;
    const auto j = nlohmann::json::parse(*texto, nullptr, false);
    if (!j.is_object()) return a;
    if (auto k = j.find("keylock"); k != j.end() && k->is_string())
        a.keylock = k->get<std::string>() == "rapido" ? KeylockQualidade::Rapido : KeylockQualidade::Alta;
    if (auto g = j.find("ganhoAutomatico"); g != j.end() && g->is_boolean()) a.ganhoAutomatico = g->get<bool>();
    // A reference outside what music can be is damage, not a choice.
    if (auto r = j.find("referenciaLufs"); r != j.end() && r->is_number()) {
        const double v = r->get<double>();
        if (std::isfinite(v) && v >= -30 && v <= 0) a.referenciaLufs = v;
    }
    return a;
}

bool AjustesDeSom::gravar(platform::KeyValueStore& store) const {
    const nlohmann::json j = {{"keylock", keylock == KeylockQualidade::Rapido ? "rapido" : "alta"},
                              {"ganhoAutomatico", ganhoAutomatico},
                              {"referenciaLufs", referenciaLufs}};
    return store.set(kChave, j.dump());
}

}  // namespace zunda::engine
