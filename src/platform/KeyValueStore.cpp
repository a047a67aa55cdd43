#include "platform/KeyValueStore.h"

#include <utility>

namespace zunda::platform {

std::optional<std::string> MemoryKeyValueStore::get(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeyValueStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    return true;
}

bool MemoryKeyValueStore::remove(const std::string& key) {
    values_.erase(key);
    return true;
}

AjustesSemEsperar::AjustesSemEsperar(std::unique_ptr<KeyValueStore> guardados)
    : guardados_(std::move(guardados)), fila_([this](Escrita& e) { gravar(e); }, 1, AoDestruir::terminar) {}

AjustesSemEsperar::~AjustesSemEsperar() = default;

std::optional<std::string> AjustesSemEsperar::get(const std::string& key) {
    if (const auto it = conhecidos_.find(key); it != conhecidos_.end()) return it->second;
    std::optional<std::string> valor;
    {
        std::lock_guard lock(mutex_);
        valor = guardados_->get(key);
    }
    conhecidos_.emplace(key, valor);
    return valor;
}

bool AjustesSemEsperar::set(const std::string& key, const std::string& value) {
    return escrever({key, value});
}

bool AjustesSemEsperar::remove(const std::string& key) {
    return escrever({key, std::nullopt});
}

bool AjustesSemEsperar::escrever(Escrita escrita) {
    {
        std::lock_guard lock(mutex_);
        if (!falha_.empty()) {
            lastError_ = std::exchange(falha_, {});
            return false;
        }
    }
    conhecidos_[escrita.chave] = escrita.valor;
    fila_.enviar(std::move(escrita));
    return true;
}

void AjustesSemEsperar::seguirFalhas(std::function<void(const std::string& falha)> aoMudar) {
    std::lock_guard lock(mutex_);
    aoMudar_ = std::move(aoMudar);
}

void AjustesSemEsperar::gravar(Escrita& escrita) {
    std::lock_guard lock(mutex_);
    const bool feita =
        escrita.valor ? guardados_->set(escrita.chave, *escrita.valor) : guardados_->remove(escrita.chave);
    if (!feita)
        falha_ =
            guardados_->lastError().empty() ? "não foi possível guardar " + escrita.chave : guardados_->lastError();
    // Every failure is told (each may be another key); a success only when it ends a run of them.
    if (feita && !falhando_) return;
    falhando_ = !feita;
    if (aoMudar_) aoMudar_(feita ? std::string() : falha_);
}

}  // namespace zunda::platform
