#include "app/Estilo.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

namespace zunda::app {

QPalette paleta() {
    auto c = [](const char* hex) { return QColor(QString::fromLatin1(hex)); };
    QPalette p;
    p.setColor(QPalette::Window, c(cor::kPainel));
    p.setColor(QPalette::WindowText, c(cor::kTexto));
    p.setColor(QPalette::Base, c(cor::kFundo));
    p.setColor(QPalette::AlternateBase, c(cor::kPainel));
    p.setColor(QPalette::Text, c(cor::kTexto));
    p.setColor(QPalette::Button, c(cor::kLinha));
    p.setColor(QPalette::ButtonText, c(cor::kTexto));
    p.setColor(QPalette::ToolTipBase, c(cor::kPainel));
    p.setColor(QPalette::ToolTipText, c(cor::kTexto));
    p.setColor(QPalette::PlaceholderText, c(cor::kApagado));
    p.setColor(QPalette::Highlight, c(cor::kLaranja));
    p.setColor(QPalette::HighlightedText, c(cor::kFundo));
    p.setColor(QPalette::Link, c(cor::kAzul));
    p.setColor(QPalette::BrightText, c(cor::kVermelho));
    for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, papel, c(cor::kApagado));
    return p;
}

bool aplicarAparencia() {
    // Fusion draws every widget from the palette, so the dialogs follow it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(paleta());

    // The program speaks Brazilian Portuguese whatever the system's language.
    auto* traducao = new QTranslator(qApp);
    const bool achou = traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (achou) {
        QApplication::installTranslator(traducao);
    } else {
        delete traducao;
    }
    return achou;
}

QString folhaDeEstilo() {
    // Classes from the layout ride on the dynamic property "classe"; ids are object names.
    return QStringLiteral(R"(
* { font-family: "Helvetica Neue", Arial, sans-serif; font-size: 13px; color: #d7dce3; }
QMainWindow, #raiz, #conteudo { background: #0a0b0d; }
QScrollArea#pagina { background: #0a0b0d; border: none; }
#topo { background: #121418; border-bottom: 1px solid #23262c; }
#marca { font-size: 16px; }
QLabel[classe~="pil"] { background: #23262c; color: #7b8390; border-radius: 9px; padding: 2px 9px; }
QLabel[classe~="pil"][classe~="ok"] { background: #123d1e; color: #28eb5a; }
QPushButton { background: #23262c; border: 1px solid #23262c; border-radius: 5px; padding: 5px 11px; }
QPushButton:hover { border-color: #7b8390; }
QPushButton[classe~="forte"] { background: #ff781e; color: #0a0b0d; font-weight: bold; }
QPushButton:checked { background: #ff781e; color: #0a0b0d; }
QPushButton[classe~="link"] { background: transparent; border: none; color: #3c82ff; padding: 0; text-decoration: underline; }
QPushButton:disabled, QPushButton[classe~="forte"]:disabled, QPushButton:checked:disabled { background: #121418; border: 1px dashed #2c3038; color: #4a505a; }
QProgressBar { background: #0a0b0d; border: 1px solid #23262c; border-radius: 3px; }
QProgressBar::chunk { background: #ff781e; border-radius: 3px; }
QWidget[classe~="coluna"] { background: #121418; border: 1px solid #23262c; border-radius: 8px; }
QLabel[classe~="rotulo"] { color: #d7dce3; font-weight: bold; }
QLabel[classe~="sub"] { color: #7b8390; font-weight: normal; }
QLabel[classe~="dica"] { color: #7b8390; font-size: 12px; }
QLabel[classe~="aba"] { border-bottom: 2px solid #ff781e; padding: 4px 8px; font-weight: bold; }
QLineEdit { background: #0a0b0d; border: 1px solid #23262c; border-radius: 5px; padding: 4px 8px; }
QTableView#lista { background: #0a0b0d; border: 1px solid #23262c; border-radius: 6px; }
QTreeView#arvoreDeListas { background: #0a0b0d; border: 1px solid #23262c; border-radius: 6px; color: #d7dce3; }
QTreeView#arvoreDeListas::item { padding: 3px 2px; }
QTreeView#arvoreDeListas::item:selected { background: #1d2a44; color: #d7dce3; }
QHeaderView::section { background: #121418; color: #7b8390; border: none; border-bottom: 1px solid #23262c; padding: 4px 8px; font-size: 11px; }
QFrame[classe~="painel"] { background: #121418; border: 1px solid #23262c; border-radius: 8px; }
QPushButton[classe~="fechar"] { background: transparent; border: none; font-size: 16px; }
QLabel[classe~="apagado"] { color: #7b8390; font-size: 12px; }
QLabel[classe~="aviso"] { color: #ffb020; }
QLabel[classe~="ok"] { color: #28eb5a; }
QSplitter::handle { background: #121418; border-top: 1px solid #23262c; border-bottom: 1px solid #23262c; }
QSplitter::handle:hover { background: #23262c; }
QToolTip { background: #121418; color: #d7dce3; border: 1px solid #7b8390; padding: 4px; }
QTableWidget#tabelaDeTeclas { background: #0a0b0d; border: 1px solid #23262c; }
QTableWidget#tabelaDeTeclas::item { padding: 0 10px; }
QTableWidget#tabelaDeTeclas::item:selected { background: #1d2a44; }
QCheckBox::indicator, QTreeView::indicator { width: 14px; height: 14px; border: 1px solid #7b8390; border-radius: 3px; background: #0a0b0d; }
QCheckBox::indicator:hover, QTreeView::indicator:hover { border-color: #d7dce3; }
QCheckBox::indicator:checked, QTreeView::indicator:checked { background: #ff781e; border-color: #ff781e; }
QCheckBox::indicator:disabled, QTreeView::indicator:disabled { border-color: #2c3038; }
QLabel[classe~="codigo"] { background: #0a0b0d; border: 1px solid #23262c; border-radius: 4px; padding: 1px 5px; }
QListWidget, QTextBrowser { background: #0a0b0d; border: 1px solid #23262c; border-radius: 5px; }
QListWidget::item { padding: 4px 2px; }
QListWidget::item:hover { background: #23262c; }
QFrame[classe~="atualizar"] { background: #2a1a0c; border-bottom: 1px solid #ff781e; }
QPushButton[classe~="depois"] { background: transparent; }
QScrollArea#rolagemCtl, #conteudoCtl { background: #121418; border: none; }
QComboBox { background: #0a0b0d; border: 1px solid #23262c; border-radius: 5px; padding: 4px 8px; }
QComboBox:hover { border-color: #7b8390; }
QComboBox QAbstractItemView { background: #121418; border: 1px solid #23262c; selection-background-color: #23262c; }
QTableView#aprender { background: #121418; border: none; }
#ligar { background: #ff781e; color: #0a0b0d; border-radius: 16px; padding: 8px 14px; font-weight: bold; }
#ondas QWidget { background: #121418; }
)");
}

void adicionarClasse(QWidget* w, const char* classe) {
    QString atual = w->property("classe").toString();
    if (!atual.split(' ', Qt::SkipEmptyParts).contains(classe)) atual = (atual + ' ' + classe).trimmed();
    w->setProperty("classe", atual);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

void removerClasse(QWidget* w, const char* classe) {
    QStringList classes = w->property("classe").toString().split(' ', Qt::SkipEmptyParts);
    if (!classes.removeAll(QString::fromLatin1(classe))) return;
    w->setProperty("classe", classes.join(' '));
    w->style()->unpolish(w);
    w->style()->polish(w);
}

QLabel* rotulo(const QString& texto, const char* classe, QWidget* pai, Quebra quebra) {
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(quebra == Quebra::sim);
    if (classe) adicionarClasse(l, classe);
    return l;
}

QPushButton* botao(const char* id, const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(id);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace zunda::app
