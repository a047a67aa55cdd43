#pragma once
// The keyboard plays the booth from anywhere in the window: an event filter
// on the application turns each key of the map into its action, whichever
// widget has the focus, except while a text field is being edited -- there
// only Esc (leave the field), and the window's Ctrl keys act, and everything
// else is typing. Held actions (CUE, the nudges) act again on release; a
// key's auto-repeat repeats only the list's moves.
//
// Thread rules: UI thread only.

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/teclado/MapaDeTeclas.h"

class QWidget;

namespace zunda::app {

class TecladoDaCabine final : public QObject {
    Q_OBJECT
public:
    // What an action does; `valor` is 1 on press, 0 on release (held actions only).
    // `shift` says whether Shift was held with the key.
    using Funcao = std::function<void(double valor, bool shift)>;

    // Listens to the keys of `janela` (and its children); the map may change later.
    TecladoDaCabine(QWidget* janela, const MapaDeTeclas& mapa);
    ~TecladoDaCabine() override;

    // The function of an action id of the map.
    void ligar(const std::string& id, Funcao f);
    // Off while the help overlay takes a new key.
    void suspender(bool sim) { suspenso_ = sim; }
    // Plays an action as a key would; false when the id has no function.
    bool tocar(const std::string& id, double valor, bool shift = false);

    // Where the native key codes come from; each system names keys its own way.
    enum class Sistema { windows, mac, x11, outro };
    static Sistema sistemaAtual();
    // The digit key (Qt::Key_0..Key_9) a key press stands for, Shift or not,
    // from its Qt key or the system's native key (virtual key or keycode);
    // Qt::Key_unknown for any other key.
    static Qt::Key teclaDoDigito(int tecla, quint32 teclaNativa, quint32 codigoNativo, Sistema sistema);
    // Whether the widget is a text field being edited (the keys are its own).
    static bool editandoTexto(const QWidget* w);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QPointer<QWidget> janela_;
    const MapaDeTeclas& mapa_;
    std::map<std::string, Funcao> funcoes_;
    std::set<int> seguradas_;  // Qt keys of held actions, waiting for their release
    bool suspenso_ = false;
};

}  // namespace zunda::app
