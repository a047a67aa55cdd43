#pragma once
// The program's colours and the one style sheet the window carries.

#include <QString>

namespace zunda::app {

namespace cor {
inline constexpr const char* fundo = "#0a0b0d";
inline constexpr const char* painel = "#121418";
inline constexpr const char* linha = "#23262c";
inline constexpr const char* texto = "#d7dce3";
inline constexpr const char* apagado = "#7b8390";
inline constexpr const char* azul = "#3c82ff";
inline constexpr const char* vermelho = "#ff3b3b";
inline constexpr const char* verde = "#28eb5a";
inline constexpr const char* laranja = "#ff781e";
}  // namespace cor

QString folhaDeEstilo();

}  // namespace zunda::app
