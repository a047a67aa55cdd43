#include "engine/AjustesDeSom.h"

#include <cmath>
#include <cstdlib>

namespace zunda::engine {

namespace {

constexpr const char* kKeylock = "rezodiz.som.keylock";
constexpr const char* kGanho = "rezodiz.som.ganho-automatico";
constexpr const char* kReferencia = "rezodiz.som.referencia-lufs";
constexpr const char* kInterface = "rezodiz.som.interface";
constexpr const char* kPeriodo = "rezodiz.som.periodo";

}  // namespace

AjustesDeSom AjustesDeSom::ler(platform::KeyValueStore& store) {
    AjustesDeSom a;
    if (const auto k = store.get(kKeylock))
        a.keylock = *k == "rapido" ? KeylockQualidade::Rapido : KeylockQualidade::Alta;
    if (const auto g = store.get(kGanho)) a.ganhoAutomatico = *g != "0";
    // A reference outside what music can be is damage, not a choice.
    if (const auto r = store.get(kReferencia)) {
        char* fim = nullptr;
        const double v = std::strtod(r->c_str(), &fim);
        if (fim && *fim == '\0' && !r->empty() && std::isfinite(v) && v >= -30 && v <= 0) a.referenciaLufs = v;
    }
    if (const auto i = store.get(kInterface)) {
        if (*i == "alsa" || *i == "pulse" || *i == "jack") a.placa.interface = *i;
    }
    if (const auto p = store.get(kPeriodo)) {
        for (const char* quadros : {"64", "128", "256", "512", "1024"})
            if (*p == quadros) a.placa.periodo = std::atoi(quadros);
    }
    return a;
}

bool AjustesDeSom::gravar(platform::KeyValueStore& store) const {
    return store.set(kKeylock, keylock == KeylockQualidade::Rapido ? "rapido" : "alta") &&
           store.set(kGanho, ganhoAutomatico ? "1" : "0") && store.set(kReferencia, std::to_string(referenciaLufs)) &&
           store.set(kInterface, placa.interface) && store.set(kPeriodo, std::to_string(placa.periodo));
}

}  // namespace zunda::engine
