#pragma once
// The session's undo (Ctrl+Z): what the DJ took away by hand -- tracks out of
// the collection, deleted hot cues -- comes back, the last first. A step may
// carry what makes its loss final (a hidden track's stored row deleted); that
// runs when the step can no longer be undone: at the end of the session.
//
// Thread rules: UI thread only. Event: "mudou" (a step was added or undone;
// `aviso()` says what came back).

#include <functional>
#include <string>
#include <vector>

#include "platform/FonteDeEventos.h"

namespace zunda::app {

class Desfazer : public platform::FonteDeEventos {
public:
    struct Passo {
        std::string texto;             // what came back, as the notice says it ("“Strobe” voltou para a coleção")
        std::function<void()> voltar;  // undoes the step
        std::function<void()> finalizar;  // may be empty: the loss made final
    };

    Desfazer() = default;
    // Makes every step still in the stack final.
    ~Desfazer();
    Desfazer(const Desfazer&) = delete;
    Desfazer& operator=(const Desfazer&) = delete;

    // `aviso` says what was just done ("“Strobe” saiu da coleção; Ctrl+Z traz de volta").
    void registrar(Passo passo, std::string aviso);
    // Undoes the last step; false when there is none (the notice says so).
    bool desfazer();
    bool vazio() const { return passos_.empty(); }
    // The words of the last step added or undone ("Nada para desfazer." when
    // there was none to undo); empty before any.
    const std::string& aviso() const { return aviso_; }

private:
    std::vector<Passo> passos_;
    std::string aviso_;
};

}  // namespace zunda::app
