#pragma once
// The booth's widgets mounted into the window's three columns and drawn by the
// frame loop: the player of deck A, the player of deck B, then the mixer.
//
// The mixer's column holds a plain placeholder until its panel is mounted:
// that panel replaces `djm` here and adds its desenhar() to the loop's mixer
// step.
//
// Thread rules: UI thread only.

class QWidget;

namespace zunda::app {

class Cabine;
class JanelaPrincipal;
class LacoDeQuadros;
class PainelNXS2;

struct PaineisDaCabine {
    // The widgets belong to the window's columns; `cabine` outlives them.
    PaineisDaCabine(JanelaPrincipal& janela, Cabine& cabine, LacoDeQuadros& laco);

    PainelNXS2* cdj1 = nullptr;
    PainelNXS2* cdj2 = nullptr;
    QWidget* djm = nullptr;
};

}  // namespace zunda::app
