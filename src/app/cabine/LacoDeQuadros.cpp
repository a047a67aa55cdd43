#include "app/cabine/LacoDeQuadros.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/Threads.h"

namespace zunda::app {

namespace {
constexpr double kHzPadrao = 60;
// Lines handed to the writer at a time: about a second of frames.
constexpr int kQuadrosPorEnvio = 60;
// Frames without a paint asked for before the loop slows down: half a second.
constexpr int kQuadrosAteOcioso = 10;  // a still sixth of a second: less than a blink
constexpr int kMsAlemDaBorda = 2;
}  // namespace

// Appends the measured frames to the file on a thread of its own; the UI
// thread only hands text over. Everything handed over is written before the
// destructor returns.
class LacoDeQuadros::Registro {
public:
    explicit Registro(std::filesystem::path arquivo) : thread_([this, a = std::move(arquivo)] { escrever(a); }) {}
    ~Registro() {
        {
            std::lock_guard lock(mutex_);
            fim_ = true;
        }
        acordar_.notify_one();
        thread_.join();
    }
    void enviar(std::string texto) {
        {
            std::lock_guard lock(mutex_);
            pendente_ += texto;
        }
        acordar_.notify_one();
    }

private:
    void escrever(const std::filesystem::path& arquivo) {
        std::ofstream saida(arquivo, std::ios::trunc);
        if (!saida) std::fprintf(stderr, "não consegui gravar os quadros em %s\n", arquivo.string().c_str());
        saida << "inicio_ms,quadro_ms\n";
        for (;;) {
            std::string texto;
            bool fim = false;
            {
                std::unique_lock lock(mutex_);
                acordar_.wait(lock, [this] { return fim_ || !pendente_.empty(); });
                texto.swap(pendente_);
                fim = fim_;
            }
            saida << texto;
            saida.flush();
            if (fim) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable acordar_;
    std::string pendente_;
    bool fim_ = false;
    std::thread thread_;  // last: starts once the rest exists
};

LacoDeQuadros::LacoDeQuadros(QWidget* janela) : QObject(janela), janela_(janela) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LacoDeQuadros::quadro);
    seguirATela();
    // Every paint asked for in the window reaches it as one UpdateRequest.
    if (janela_) janela_->installEventFilter(this);
}

bool LacoDeQuadros::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::UpdateRequest) {
        if (dentroDoQuadro_) {
            pintou_ = true;
        } else {
            acordar();
        }
    }
    return QObject::eventFilter(alvo, e);
}

void LacoDeQuadros::seguirOPisca(const platform::Clock& relogio, double periodoMs) {
    relogioDoPisca_ = &relogio;
    periodoDoPisca_ = periodoMs;
}

void LacoDeQuadros::agendarOcioso() {
    int ms = kMsOcioso;
    naBorda_ = false;
    if (relogioDoPisca_ && periodoDoPisca_ > 0) {
        const double ate = periodoDoPisca_ - std::fmod(relogioDoPisca_->now(), periodoDoPisca_);
        // A little past the edge, so the frame draws the new state.
        const int aBorda = static_cast<int>(std::ceil(ate)) + kMsAlemDaBorda;
        if (aBorda <= kMsOcioso) {
            ms = aBorda;
            naBorda_ = true;
        }
    }
    timer_.setInterval(ms);
}

void LacoDeQuadros::acordar() {
    quadrosParados_ = 0;
    if (!ocioso_) return;
    ocioso_ = false;
    timer_.setInterval(intervaloMs_);
    if (timer_.isActive()) timer_.start();  // the next frame a full interval from now, not an idle one
}

LacoDeQuadros::~LacoDeQuadros() {
    if (registro_) registro_->enviar(std::move(linhas_));
}

void LacoDeQuadros::medirEm(const std::filesystem::path& csv) {
    registro_ = std::make_unique<Registro>(csv);
    relogio_.start();
}

void LacoDeQuadros::adicionar(Etapa etapa, std::function<void()> desenhar) {
    etapas_[static_cast<std::size_t>(etapa)].push_back(std::move(desenhar));
}

void LacoDeQuadros::iniciar() {
    // Woken by its timer on a busy machine, a normal thread waits for another
    // program's slice to end (4 ms and more); at a real-time priority under
    // the sound's, the frame starts on time. Where not allowed, nothing changes.
    platform::subirThreadDosQuadros();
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
    const bool naBorda = std::exchange(naBorda_, false);
    const qint64 inicio = registro_ ? relogio_.nsecsElapsed() : 0;
    // Each step's paints at once: the frame's time counts them, and the loop
    // tells its own paints from those input asks for, and which step moved.
    // The mixer's lamps alone (TAP's beat, a fading glow) are no motion: they
    // show at the still pace; a player or a strip that changes is.
    bool moveu = false;
    dentroDoQuadro_ = true;
    for (std::size_t i = 0; i < etapas_.size(); ++i) {
        pintou_ = false;
        for (const auto& desenhar : etapas_[i])
            desenhar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (pintou_ && static_cast<Etapa>(i) != Etapa::mixer) moveu = true;
    }
    dentroDoQuadro_ = false;
    quadrosParados_ = moveu ? 0 : quadrosParados_ + 1;
    if (ocioso_ && moveu && !naBorda) {
        acordar();  // something moves
    } else if (!ocioso_ && quadrosParados_ > kQuadrosAteOcioso) {
        ocioso_ = true;
    }
    if (ocioso_) agendarOcioso();
    if (!registro_) return;
    const qint64 fim = relogio_.nsecsElapsed();
    char linha[64];
    const int n = std::snprintf(linha, sizeof linha, "%.3f,%.3f\n", static_cast<double>(inicio) / 1e6,
                                static_cast<double>(fim - inicio) / 1e6);
    linhas_.append(linha, static_cast<std::size_t>(std::max(0, n)));
    if (quadros_ % kQuadrosPorEnvio == 0) registro_->enviar(std::exchange(linhas_, {}));
}

void LacoDeQuadros::seguirATela() {
    const QScreen* tela = janela_ ? janela_->screen() : nullptr;
    double hz = tela ? tela->refreshRate() : kHzPadrao;
    if (!(hz >= 24 && hz <= 500)) hz = kHzPadrao;
    intervaloMs_ = std::max(1, static_cast<int>(std::lround(1000 / hz)));
    timer_.setInterval(ocioso_ ? kMsOcioso : intervaloMs_);
}

}  // namespace zunda::app
