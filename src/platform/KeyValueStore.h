#pragma once
// The small persistent settings the program keeps under fixed key names
// ("radazeza.analise", "rezodiz.mapa-aprendido", ...), values as text.
// Secrets never go here: they belong in the system keyring.
//
// Thread rules: the owner's thread only (the UI thread in the program).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/FilaDeTrabalho.h"

namespace zunda::platform {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // False when the value could not be stored; lastError() says why. The
    // previous value then stays as it was.
    [[nodiscard]] virtual bool set(const std::string& key, const std::string& value) = 0;
    [[nodiscard]] virtual bool remove(const std::string& key) = 0;
    const std::string& lastError() const { return lastError_; }

protected:
    std::string lastError_;
};

// Kept in memory only: tests, and the fallback when the database cannot be opened.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    std::optional<std::string> get(const std::string& key) override;
    [[nodiscard]] bool set(const std::string& key, const std::string& value) override;
    [[nodiscard]] bool remove(const std::string& key) override;

private:
    std::map<std::string, std::string> values_;
};

// A store whose writes never wait: set() and remove() hold the value in
// memory at once and a worker of its own writes it to the store underneath,
// in the order given, so the window's thread never waits on the disk. A
// key's first get() reads the store underneath (the settings are read at
// start-up, before any write); later ones answer from memory. A write the
// store refused is told by the next set() or remove(), which then returns
// false with the reason and is not made; the refused value holds for the
// session. Destruction writes everything still waiting. Callers that drop a
// write's result still learn of a failure through seguirFalhas().
//
// Thread rules: as KeyValueStore (one owner thread), save seguirFalhas (any
// thread); the store underneath is used only under this object's lock, by the
// worker or by a first get().
class AjustesSemEsperar final : public KeyValueStore {
public:
    explicit AjustesSemEsperar(std::unique_ptr<KeyValueStore> guardados);
    ~AjustesSemEsperar() override;

    std::optional<std::string> get(const std::string& key) override;
    [[nodiscard]] bool set(const std::string& key, const std::string& value) override;
    [[nodiscard]] bool remove(const std::string& key) override;
    // Waits until every write so far reached the store underneath (tests, the command line).
    void esperar() { fila_.esperar(); }
    // `aoMudar` runs on the store's worker when a write fails (with the
    // reason) and when one is stored again after a failure (empty), so the
    // window can say so without waiting. nullptr stops it; on return no call
    // is running.
    void seguirFalhas(std::function<void(const std::string& falha)> aoMudar);

private:
    struct Escrita {
        std::string chave;
        std::optional<std::string> valor;  // none: remove
    };
    bool escrever(Escrita escrita);
    void gravar(Escrita& escrita);

    std::unique_ptr<KeyValueStore> guardados_;
    std::map<std::string, std::optional<std::string>> conhecidos_;  // owner's thread: read or written
    std::mutex mutex_;                                              // guardados_, falha_, falhando_, aoMudar_
    std::string falha_;                                             // a refused write's reason, not told yet
    bool falhando_ = false;                                         // the last write was refused
    std::function<void(const std::string&)> aoMudar_;
    FilaDeTrabalho<Escrita> fila_;  // last: joined before the rest goes
};

}  // namespace zunda::platform
