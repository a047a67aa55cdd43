#pragma once
// Plane shapes in panel units (grid units on the player, millimetres on the
// mixer), origin top left, y downwards. Painters and hit-tests read the same
// shapes from the tables, so a control is touched exactly where it is drawn.
//
// Thread rules: plain values, any thread.

#include <cmath>

namespace zunda::devices {

struct Ponto {
    double x = 0;
    double y = 0;
};

inline double distancia(Ponto a, Ponto b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Circulo {
    double cx = 0;
    double cy = 0;
    double r = 0;

    Ponto centro() const { return {cx, cy}; }
    bool contem(Ponto p) const { return distancia(p, centro()) <= r; }
};

// Corners as the tables give them: x0, y0 to x1, y1.
struct Caixa {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    Ponto centro() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    double largura() const { return x1 - x0; }
    double altura() const { return y1 - y0; }
    bool contem(Ponto p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    Caixa crescida(double margem) const { return {x0 - margem, y0 - margem, x1 + margem, y1 + margem}; }
};

inline double limitar(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// One pointer event, already converted to panel units by the painter through
// the panel's rectangle on screen. Pixel laws (knob drags, the TIME MODE
// reach) need the screen scale, carried as pixels per panel unit.
// A press this close (in screen pixels, half of a 24 px target) to a small
// control's centre, on bare panel, is for it: no target of either device is
// smaller than 24 px on screen, whatever the panel's scale.
inline constexpr double kMeioAlvoMinimoPx = 12;

struct Ponteiro {
    double x = 0;
    double y = 0;
    double pxPorUnidade = 1;
    bool shift = false;
    bool duplo = false;  // the second press of a double click
    int id = 0;          // which pointer: several fingers may hold controls at once

    Ponto ponto() const { return {x, y}; }
};

// The panel's rectangle on screen, in pixels.
struct RetanguloNaTela {
    double esquerda = 0;
    double topo = 0;
    double largura = 0;
    double altura = 0;
};

// A pointer position on screen in panel units: the panel is drawn scaled
// uniformly over its rectangle, so x and y map linearly through it.
inline Ponteiro paraOPainel(double xTela, double yTela, const RetanguloNaTela& r, double larguraPainel,
                            double alturaPainel) {
    Ponteiro p;
    p.x = (xTela - r.esquerda) / r.largura * larguraPainel;
    p.y = (yTela - r.topo) / r.altura * alturaPainel;
    p.pxPorUnidade = r.largura / larguraPainel;
    return p;
}

// An overlay's place as fractions of the panel's width and height, so that it
// scales with the panel.
inline Caixa emFracoes(const Caixa& c, double larguraPainel, double alturaPainel) {
    return {c.x0 / larguraPainel, c.y0 / alturaPainel, c.x1 / larguraPainel, c.y1 / alturaPainel};
}

}  // namespace zunda::devices
