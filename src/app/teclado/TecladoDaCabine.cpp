#include "app/teclado/TecladoDaCabine.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace zunda::app {

namespace {

bool repeteSeSegurada(const std::string& id) {
    return id.rfind("lista.", 0) == 0 || id.find(".tempo") != std::string::npos;
}

// Keys a text field lets through: the window's own, with Ctrl, but not the
// editing ones (Ctrl+Z undoes the typing there).
bool passaPeloTexto(const std::string& id) {
    return id == "janela.buscar" || id == "janela.sair" || id == "janela.ajuda" || id == "janela.navegador";
}

}  // namespace

Qt::Key TecladoDaCabine::teclaDoDigito(int tecla, quint32 teclaNativa, quint32 codigoNativo, Sistema sistema) {
    if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9) return static_cast<Qt::Key>(tecla);
    auto digito = [](quint32 d) { return static_cast<Qt::Key>(Qt::Key_0 + d); };
    switch (sistema) {
        case Sistema::windows:
            // The virtual keys of the digit row are '0'..'9' whatever Shift does.
            if (teclaNativa >= '0' && teclaNativa <= '9') return digito(teclaNativa - '0');
            break;
        case Sistema::x11:
            // The keysym is already the shifted symbol; the keycode (evdev:
            // 10 for "1" up to 19 for "0") names the key itself.
            if (codigoNativo >= 10 && codigoNativo <= 19) return digito((codigoNativo - 9) % 10);
            break;
        case Sistema::mac: {
            // The ANSI key codes of the digit row, "0" to "9".
            constexpr quint32 kCodigos[] = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
            for (quint32 d = 0; d < 10; ++d) {
                if (teclaNativa == kCodigos[d]) return digito(d);
            }
            break;
        }
        case Sistema::outro:
            break;
    }
    return Qt::Key_unknown;
}

TecladoDaCabine::Sistema TecladoDaCabine::sistemaAtual() {
#if defined(Q_OS_WIN)
    return Sistema::windows;
#elif defined(Q_OS_MACOS)
    return Sistema::mac;
#else
    return QGuiApplication::platformName() == QLatin1String("xcb") ? Sistema::x11 : Sistema::outro;
#endif
}

TecladoDaCabine::TecladoDaCabine(QWidget* janela, const MapaDeTeclas& mapa)
    : QObject(janela), janela_(janela), mapa_(mapa) {
    qApp->installEventFilter(this);
}

TecladoDaCabine::~TecladoDaCabine() {
    qApp->removeEventFilter(this);
}

void TecladoDaCabine::ligar(const std::string& id, Funcao f) {
    funcoes_[id] = std::move(f);
}

bool TecladoDaCabine::tocar(const std::string& id, double valor, bool shift) {
    const auto it = funcoes_.find(id);
    if (it == funcoes_.end() || !it->second) return false;
    it->second(valor, shift);
    return true;
}

bool TecladoDaCabine::editandoTexto(const QWidget* w) {
    if (!w) return false;
    if (const auto* l = qobject_cast<const QLineEdit*>(w)) return !l->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(w)) return true;
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    return false;
}

bool TecladoDaCabine::eventFilter(QObject* alvo, QEvent* e) {
    const QEvent::Type tipo = e->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease && tipo != QEvent::ShortcutOverride) return false;
    if (suspenso_ || !janela_ || !alvo->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(alvo);
    // Only keys meant for this window (a dialog over it types for itself).
    if (w->window() != janela_) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const bool shift = k->modifiers().testFlag(Qt::ShiftModifier);

    if (tipo == QEvent::KeyRelease) {
        if (k->isAutoRepeat() || !seguradas_.erase(k->key())) return false;
        // The release of a held action: the key as it was pressed, Shift or not.
        std::string id = mapa_.acaoDe(k->keyCombination());
        if (id.empty())
            id = mapa_.acaoDe(QKeyCombination(k->modifiers() ^ Qt::ShiftModifier, static_cast<Qt::Key>(k->key())));
        if (!id.empty()) tocar(id, 0, shift);
        return true;
    }

    std::string id = mapa_.acaoDe(k->keyCombination());
    // Shift with a hot cue's key deletes it (the controller's "apagarcue"),
    // with a load key forces the load onto a playing deck. Shift turns a digit
    // into its symbol ("1" arrives as "!"): the key itself is asked for then.
    if (id.empty() && shift) {
        const Qt::KeyboardModifiers semShift = k->modifiers() & ~Qt::ShiftModifier;
        std::string acao = mapa_.acaoDe(QKeyCombination(semShift, static_cast<Qt::Key>(k->key())));
        const Qt::Key digito = teclaDoDigito(k->key(), k->nativeVirtualKey(), k->nativeScanCode(), sistemaAtual());
        if (acao.empty() && digito != Qt::Key_unknown) acao = mapa_.acaoDe(QKeyCombination(semShift, digito));
        if (acao.find(".hotcue") != std::string::npos || acao.rfind("lib.carregar", 0) == 0) id = acao;
    }
    const bool texto = editandoTexto(QApplication::focusWidget());
    if (texto && k->key() == Qt::Key_Escape) {
        if (tipo == QEvent::ShortcutOverride) return false;
        // Leaves the field; the booth's keys work again.
        QApplication::focusWidget()->clearFocus();
        return true;
    }
    if (id.empty() && k->key() == Qt::Key_Question) id = "janela.ajuda";
    if (id.empty() || (texto && !passaPeloTexto(id))) return false;
    if (tipo == QEvent::ShortcutOverride) {
        // Ours, before any shortcut of a widget.
        e->accept();
        return true;
    }
    const AcaoDeTecla* a = MapaDeTeclas::acao(id);
    if (k->isAutoRepeat() && !repeteSeSegurada(id)) return true;
    if (a && a->segura) seguradas_.insert(k->key());
    tocar(id, 1, shift);
    return true;
}

}  // namespace zunda::app
