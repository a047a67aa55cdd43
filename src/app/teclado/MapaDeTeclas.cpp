#include "app/teclado/MapaDeTeclas.h"

#include <QStringList>
#include <array>

namespace zunda::app {

namespace {

// Deck 1 under the left hand, deck 2 mirrored under the right, the list and
// the window on the keys people already know.
constexpr std::array kAcoes = {
    AcaoDeTecla{"deck1.play", "CDJ 1", "PLAY/PAUSE", "D", false},
    AcaoDeTecla{"deck1.cue", "CDJ 1", "CUE (segure para ouvir)", "F", true},
    AcaoDeTecla{"deck1.sync", "CDJ 1", "BEAT SYNC", "S", false},
    AcaoDeTecla{"deck1.hotcue1", "CDJ 1", "Hot cue A (Shift apaga)", "Q", false},
    AcaoDeTecla{"deck1.hotcue2", "CDJ 1", "Hot cue B (Shift apaga)", "W", false},
    AcaoDeTecla{"deck1.hotcue3", "CDJ 1", "Hot cue C (Shift apaga)", "E", false},
    AcaoDeTecla{"deck1.hotcue4", "CDJ 1", "Hot cue D (Shift apaga)", "R", false},
    AcaoDeTecla{"deck1.tempo-", "CDJ 1", "Tempo: um passo abaixo", "A", false},
    AcaoDeTecla{"deck1.tempo+", "CDJ 1", "Tempo: um passo acima", "G", false},
    AcaoDeTecla{"deck1.empurrar-", "CDJ 1", "Segurar o prato (mais lento enquanto segura)", "Z", true},
    AcaoDeTecla{"deck1.empurrar+", "CDJ 1", "Empurrar o prato (mais rápido enquanto segura)", "X", true},
    AcaoDeTecla{"deck1.loopin", "CDJ 1", "LOOP IN", "C", false},
    AcaoDeTecla{"deck1.loopout", "CDJ 1", "LOOP OUT", "V", false},
    AcaoDeTecla{"deck1.reloop", "CDJ 1", "RELOOP/EXIT", "B", false},
    AcaoDeTecla{"deck2.play", "CDJ 2", "PLAY/PAUSE", "L", false},
    AcaoDeTecla{"deck2.cue", "CDJ 2", "CUE (segure para ouvir)", "K", true},
    AcaoDeTecla{"deck2.sync", "CDJ 2", "BEAT SYNC", "J", false},
    AcaoDeTecla{"deck2.hotcue1", "CDJ 2", "Hot cue A (Shift apaga)", "U", false},
    AcaoDeTecla{"deck2.hotcue2", "CDJ 2", "Hot cue B (Shift apaga)", "I", false},
    AcaoDeTecla{"deck2.hotcue3", "CDJ 2", "Hot cue C (Shift apaga)", "O", false},
    AcaoDeTecla{"deck2.hotcue4", "CDJ 2", "Hot cue D (Shift apaga)", "P", false},
    AcaoDeTecla{"deck2.tempo-", "CDJ 2", "Tempo: um passo abaixo", "H", false},
    AcaoDeTecla{"deck2.tempo+", "CDJ 2", "Tempo: um passo acima", ";", false},
    AcaoDeTecla{"deck2.empurrar-", "CDJ 2", "Segurar o prato (mais lento enquanto segura)", ".", true},
    AcaoDeTecla{"deck2.empurrar+", "CDJ 2", "Empurrar o prato (mais rápido enquanto segura)", "/", true},
    AcaoDeTecla{"deck2.loopin", "CDJ 2", "LOOP IN", "M", false},
    AcaoDeTecla{"deck2.loopout", "CDJ 2", "LOOP OUT", ",", false},
    AcaoDeTecla{"deck2.reloop", "CDJ 2", "RELOOP/EXIT", "N", false},
    AcaoDeTecla{"lib.carregar1", "Coleção", "Carregar a música selecionada no CDJ 1", "1", false},
    AcaoDeTecla{"lib.carregar2", "Coleção", "Carregar a música selecionada no CDJ 2", "2", false},
    AcaoDeTecla{"lista.acima", "Coleção", "Selecionar a de cima", "Up", false},
    AcaoDeTecla{"lista.abaixo", "Coleção", "Selecionar a de baixo", "Down", false},
    AcaoDeTecla{"lista.pagina-", "Coleção", "Uma página acima", "PgUp", false},
    AcaoDeTecla{"lista.pagina+", "Coleção", "Uma página abaixo", "PgDown", false},
    AcaoDeTecla{"lista.carregar1", "Coleção", "Carregar no CDJ 1", "Return", false},
    AcaoDeTecla{"lista.carregar2", "Coleção", "Carregar no CDJ 2", "Shift+Return", false},
    AcaoDeTecla{"lista.tirar", "Coleção", "Tirar da coleção (Ctrl+Z desfaz)", "Del", false},
    AcaoDeTecla{"janela.buscar", "Janela", "Buscar na coleção (Esc sai da busca)", "Ctrl+F", false},
    AcaoDeTecla{"janela.navegador", "Janela", "Coleção na altura toda / de volta", "Ctrl+B", false},
    AcaoDeTecla{"janela.desfazer", "Janela", "Desfazer (músicas tiradas, hot cues apagados)", "Ctrl+Z", false},
    AcaoDeTecla{"janela.ajuda", "Janela", "Esta ajuda (também “?”)", "F1", false},
    AcaoDeTecla{"janela.sair", "Janela", "Sair", "Ctrl+Q", false},
};

// Qt sends a shifted symbol ("?", "!") with Shift held; the symbol says it already.
QKeyCombination semShiftDeSimbolo(QKeyCombination t) {
    const int k = t.key();
    const bool letra = k >= Qt::Key_A && k <= Qt::Key_Z;
    const bool simbolo = k >= Qt::Key_Space && k <= Qt::Key_AsciiTilde && !letra;
    if (simbolo && (k < Qt::Key_0 || k > Qt::Key_9) && t.keyboardModifiers().testFlag(Qt::ShiftModifier))
        return QKeyCombination(t.keyboardModifiers() & ~Qt::ShiftModifier, t.key());
    return t;
}

}  // namespace

std::span<const AcaoDeTecla> MapaDeTeclas::acoes() {
    return kAcoes;
}

const AcaoDeTecla* MapaDeTeclas::acao(const std::string& id) {
    for (const AcaoDeTecla& a : kAcoes) {
        if (id == a.id) return &a;
    }
    return nullptr;
}

MapaDeTeclas::MapaDeTeclas() {
    restaurar();
}

void MapaDeTeclas::restaurar() {
    teclas_.clear();
    for (const AcaoDeTecla& a : kAcoes)
        teclas_[a.id] = QString::fromLatin1(a.padrao);
}

QString MapaDeTeclas::texto(QKeyCombination tecla) {
    // Keypad Enter is Return to the DJ; the keypad flag never reaches the map.
    QKeyCombination t = semShiftDeSimbolo(tecla);
    Qt::KeyboardModifiers mods =
        t.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    Qt::Key k = t.key() == Qt::Key_Enter ? Qt::Key_Return : t.key();
    return QKeySequence(QKeyCombination(mods, k)).toString(QKeySequence::PortableText);
}

MapaDeTeclas MapaDeTeclas::ler(platform::KeyValueStore& ajustes) {
    MapaDeTeclas m;
    const auto guardado = ajustes.get(kChave);
    if (!guardado) return m;
    for (const QString& linha : QString::fromStdString(*guardado).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype igual = linha.indexOf('=');
        if (igual <= 0) continue;
        const std::string id = linha.left(igual).toStdString();
        if (!acao(id)) continue;
        const QKeySequence tecla = QKeySequence::fromString(linha.mid(igual + 1), QKeySequence::PortableText);
        if (linha.mid(igual + 1).isEmpty() || tecla.count() == 1) m.definir(id, tecla);
    }
    return m;
}

bool MapaDeTeclas::gravar(platform::KeyValueStore& ajustes) const {
    QStringList linhas;
    for (const AcaoDeTecla& a : kAcoes) {
        const QString& t = teclas_.at(a.id);
        if (t != QString::fromLatin1(a.padrao)) linhas << QString::fromLatin1(a.id) + '=' + t;
    }
    if (linhas.isEmpty()) return ajustes.remove(kChave);
    return ajustes.set(kChave, linhas.join('\n').toStdString());
}

std::string MapaDeTeclas::acaoDe(QKeyCombination tecla) const {
    const QString t = texto(tecla);
    for (const auto& [id, k] : teclas_) {
        if (!k.isEmpty() && k == t) return id;
    }
    return {};
}

QKeySequence MapaDeTeclas::teclaDe(const std::string& id) const {
    const auto it = teclas_.find(id);
    return it == teclas_.end() ? QKeySequence() : QKeySequence::fromString(it->second, QKeySequence::PortableText);
}

std::string MapaDeTeclas::definir(const std::string& id, const QKeySequence& tecla) {
    if (!acao(id)) return {};
    const QString t = tecla.isEmpty() ? QString() : texto(tecla[0]);
    std::string perdeu;
    if (!t.isEmpty()) {
        for (auto& [outro, k] : teclas_) {
            if (outro != id && k == t) {
                k.clear();
                perdeu = outro;
            }
        }
    }
    teclas_[id] = t;
    return perdeu;
}

}  // namespace zunda::app
