#pragma once
// The program's colours, the one style sheet the window carries, and the
// helpers that make its styled widgets (labels, buttons, classes), so every
// panel builds them the same way.
//
// Thread rules: UI thread only.

#include <QPalette>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace zunda::app {

namespace cor {
inline constexpr const char* kFundo = "#0a0b0d";
inline constexpr const char* kPainel = "#121418";
inline constexpr const char* kLinha = "#23262c";
inline constexpr const char* kTexto = "#d7dce3";
inline constexpr const char* kApagado = "#7b8390";
inline constexpr const char* kAzul = "#3c82ff";
inline constexpr const char* kVermelho = "#ff3b3b";
inline constexpr const char* kVerde = "#28eb5a";
inline constexpr const char* kLaranja = "#ff781e";
}  // namespace cor

QString folhaDeEstilo();
// The program's dark palette, which aplicarAparencia gives the whole application.
QPalette paleta();

// The whole application looks like the window: Qt's own dialogs (files,
// questions) dark in the program's colours and in Brazilian Portuguese
// (Debian's qt6-translations-l10n; without it they stay in English). Returns
// whether the translations were found. Call once, after the QApplication.
bool aplicarAparencia();

// Adds a class to the widget's "classe" property (space separated, like markup classes).
void adicionarClasse(QWidget* w, const char* classe);
// Takes a class off it.
void removerClasse(QWidget* w, const char* classe);

// Whether a label's text wraps at its width.
enum class Quebra { sim, nao };
// A label with a style class (none: nullptr), wrapping unless told not to.
QLabel* rotulo(const QString& texto, const char* classe, QWidget* pai, Quebra quebra = Quebra::sim);
// A push button found by its object name, with the pointing hand.
QPushButton* botao(const char* id, const QString& texto, QWidget* pai);

}  // namespace zunda::app
