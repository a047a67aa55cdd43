#include "app/cabine/LacoDeQuadros.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace zunda::app {

namespace {
constexpr double kHzPadrao = 60;
}

LacoDeQuadros::LacoDeQuadros(QWidget* janela) : QObject(janela), janela_(janela) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LacoDeQuadros::quadro);
    seguirATela();
}

void LacoDeQuadros::adicionar(Etapa etapa, std::function<void()> desenhar) {
    etapas_[static_cast<std::size_t>(etapa)].push_back(std::move(desenhar));
}

void LacoDeQuadros::iniciar() {
    seguirATela();
    // The window's native handle exists once shown: from then on a move to
    // another screen changes the pace.
    if (QWindow* w = janela_ ? janela_->windowHandle() : nullptr)
        connect(w, &QWindow::screenChanged, this, &LacoDeQuadros::seguirATela, Qt::UniqueConnection);
    timer_.start();
}

void LacoDeQuadros::parar() {
    timer_.stop();
}

void LacoDeQuadros::quadro() {
    ++quadros_;
    for (const auto& etapa : etapas_)
        for (const auto& desenhar : etapa)
            desenhar();
}

void LacoDeQuadros::seguirATela() {
    const QScreen* tela = janela_ ? janela_->screen() : nullptr;
    double hz = tela ? tela->refreshRate() : kHzPadrao;
    if (!(hz >= 24 && hz <= 500)) hz = kHzPadrao;
    timer_.setInterval(std::max(1, static_cast<int>(std::lround(1000 / hz))));
}

}  // namespace zunda::app
