#pragma once
// The keyboard's map: every action a key can play, its words for the help
// overlay and its default key, and the keys the DJ chose instead, kept in the
// setting "rezodiz.teclado" (one "acao=tecla" per line, keys in Qt's portable
// text: "D", "Ctrl+F", "Shift+Return"). One key plays one action: giving a key
// to an action takes it from the action that had it.
//
// Deck actions carry the controller's names ("deck1.play", "deck2.hotcue3",
// "lib.carregar1"), so a key does what the same control of a controller does.
//
// Thread rules: UI thread only.

#include <QKeySequence>
#include <QString>
#include <map>
#include <span>
#include <string>

#include "platform/KeyValueStore.h"

namespace zunda::app {

struct AcaoDeTecla {
    const char* id;
    const char* grupo;      // "CDJ 1", "CDJ 2", "Coleção", "Janela"
    const char* descricao;  // "PLAY/PAUSE"
    const char* padrao;     // the default key, Qt's portable text; "" for none
    bool segura;            // acts on press and on release (CUE, the nudges)
};

class MapaDeTeclas {
public:
    static constexpr const char* kChave = "rezodiz.teclado";

    // Every action, in the order the help overlay lists them.
    static std::span<const AcaoDeTecla> acoes();
    // The row of an action id, or nullptr.
    static const AcaoDeTecla* acao(const std::string& id);

    // The default keys.
    MapaDeTeclas();
    // The stored choice over the defaults; lines that make no sense are skipped.
    static MapaDeTeclas ler(platform::KeyValueStore& ajustes);
    // Stores the keys that differ from the defaults; false when the store refused.
    bool gravar(platform::KeyValueStore& ajustes) const;

    // The action a pressed key plays, or "" (the key as Qt gives it: "Shift+?"
    // is "?", as the symbol already says Shift).
    std::string acaoDe(QKeyCombination tecla) const;
    // An action's key; empty when it has none.
    QKeySequence teclaDe(const std::string& id) const;
    // Gives `tecla` to the action (empty: none); returns the id of the action
    // that lost it, or "".
    std::string definir(const std::string& id, const QKeySequence& tecla);
    // The defaults again.
    void restaurar();

    // A key combination as the map writes it.
    static QString texto(QKeyCombination tecla);

private:
    std::map<std::string, QString> teclas_;  // id -> portable text
};

}  // namespace zunda::app
