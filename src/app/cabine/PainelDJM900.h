#pragma once
// The DJM-900NXS2 on screen: the mixer model's top panel (and its rear panel
// when the model's view asks for it), scaled uniformly to the widget's width
// and crisp at any device pixel ratio, played by mouse and touch.
//
// What never moves is painted once per size, phase and power into a cached
// pixmap; each repaint blits it and paints what moves. `desenhar()`, called
// once per display frame by the booth's frame loop, reads the meters (through
// the sound's measuring readers), the lamps and the BEAT FX screen and asks
// for a repaint only when something shown has changed. A pointer change is
// repainted at once.
//
// Thread rules: UI thread only.

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/cabine/CamadasDJM900.h"
#include "app/cabine/Desenho.h"
#include "app/cabine/PainelComPonteiros.h"
#include "devices/DJM900.h"
#include "devices/QuadroDJM900.h"

namespace zunda::engine::djm {
class SomDjm;
}

namespace zunda::app {

class PainelDJM900 : public PainelComPonteiros {
    Q_OBJECT
public:
    // `som` may be null: the panel then only draws and plays its values.
    PainelDJM900(devices::DJM900& mixer, engine::djm::SomDjm* som, QWidget* parent = nullptr);

    // Once per display frame.
    void desenhar();

    // Where each panel stands in the widget, in pixels (empty when not shown).
    QRectF retanguloDoTopo() const;
    QRectF retanguloDaTraseira() const;
    // A point of the top or rear panel (mm) in widget pixels.
    QPointF naTela(devices::Ponto mm) const;
    QPointF naTelaTraseira(devices::Ponto mm) const;
    // What the last frame showed.
    const devices::QuadroDJM900& quadro() const { return quadro_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool aoApertar(QPointF px, int id, bool shift, bool duplo) override;
    std::string dicaDoPonto(QPointF px) const override;
    void aoMover(QPointF px, int id, bool shift) override;
    void aoSoltar(QPointF px, int id, bool shift) override;
    void aoCancelar(int id) override;
    // The rear's jack under the mouse brightens.
    void aoPassar(QPointF px) override;

private:
    struct Geometria {
        QRectF topo, traseira;
        double escala = 1;  // pixels per millimetre
    };
    struct ChaveDoFundo {
        int fase = -1;
        std::string vista;
        bool ligado = true;
        bool operator==(const ChaveDoFundo&) const = default;
    };

    Geometria geometria() const;
    const QPixmap& fundo();
    // Paints each panel that shows with the painter in its millimetres (an
    // empty function skips that panel).
    void emMilimetros(QPainter& p, const std::function<void(QPainter&)>& topo,
                      const std::function<void(QPainter&)>& traseira) const;
    // What the frame shows, for telling whether a repaint is due.
    std::vector<double> assinatura() const;

    devices::DJM900& mixer_;
    engine::djm::SomDjm* som_;
    devices::QuadroDJM900 quadro_;
    CamadaFixa fundo_;
    CamadasDJM900 camadas_;
    ChaveDoFundo chaveDoFundo_;
    std::vector<double> ultimaAssinatura_;
    std::map<int, bool> noTopo_;  // pointers down, by id: on the top panel or the rear
    std::string apontado_;        // the rear jack under the mouse
};

}  // namespace zunda::app
