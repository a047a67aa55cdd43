#pragma once
// The program's colours and the one style sheet the window carries.

#include <QString>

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

// The whole application looks like the window: Qt's own dialogs (files,
// questions) dark in the program's colours and in Brazilian Portuguese
// (Debian's qt6-translations-l10n; without it they stay in English). Returns
// whether the translations were found. Call once, after the QApplication.
bool aplicarAparencia();

}  // namespace zunda::app
