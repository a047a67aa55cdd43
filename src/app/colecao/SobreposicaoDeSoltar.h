#pragma once
// Files dragged over the window: while they are over it, an overlay covers
// the whole window reading "Solte as músicas aqui" (dashed orange border,
// faint orange tint); leaving removes it; a drop removes it and hands the
// dropped files and folders on. Only local files count.
//
// It watches the window's drag events through an event filter, so the window
// itself needs nothing but to accept drops.
//
// Thread rules: UI thread only.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

class QMimeData;

namespace zunda::app {

class SobreposicaoDeSoltar final : public QWidget {
    Q_OBJECT
public:
    using Soltar = std::function<void(std::vector<std::filesystem::path>)>;
    static constexpr const char* kTexto = "Solte as músicas aqui";

    // Covers `janela` (which it makes accept drops); `soltar` gets the dropped paths.
    SobreposicaoDeSoltar(QWidget* janela, Soltar soltar);

    // The local files a drag carries.
    static std::vector<std::filesystem::path> arquivosDe(const QMimeData* dados);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void mostrar();

    QWidget* janela_;
    Soltar soltar_;
};

}  // namespace zunda::app
