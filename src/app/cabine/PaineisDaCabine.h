#pragma once
// The booth's widgets mounted into the window's three columns and drawn by the
// frame loop: the player of deck A, the player of deck B, then the mixer.
//
// Each panel fills its column's width; each frame draws it once through its
// desenhar().
//
// Thread rules: UI thread only.

namespace zunda::app {

class Cabine;
class JanelaPrincipal;
class LacoDeQuadros;
class PainelDJM900;
class PainelNXS2;

struct PaineisDaCabine {
    // The widgets belong to the window's columns; `cabine` outlives them.
    PaineisDaCabine(JanelaPrincipal& janela, Cabine& cabine, LacoDeQuadros& laco);

    PainelNXS2* cdj1 = nullptr;
    PainelNXS2* cdj2 = nullptr;
    PainelDJM900* djm = nullptr;
};

}  // namespace zunda::app
