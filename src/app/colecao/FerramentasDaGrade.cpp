#include "app/colecao/FerramentasDaGrade.h"

#include <chrono>
#include <utility>

#include "platform/Threads.h"

namespace zunda::app {

namespace {

double relogioMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FerramentasDaGrade::FerramentasDaGrade(Cabine& cabine, library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador,
                                       std::function<double()> agoraMs)
    : cabine_(cabine),
      biblioteca_(biblioteca),
      carregador_(carregador),
      agoraMs_(agoraMs ? std::move(agoraMs) : relogioMs) {}

std::shared_ptr<library::Faixa> FerramentasDaGrade::registro(int n) {
    if (n < 1 || n > 2) return nullptr;
    auto f = carregador_.naMesa(n);
    if (!f) avisar("CDJ " + std::to_string(n) + ": a grade se acerta numa faixa da coleção; importe esta primeiro.");
    return f;
}

bool FerramentasDaGrade::editar(const std::shared_ptr<library::Faixa>& f,
                                const std::function<bool(library::Faixa&)>& edicao) {
    platform::exigirThreadDaUi();
    if (!f) return false;
    if (!f->pronta()) {
        avisar("\"" + f->titulo + "\" ainda não foi analisada: a grade vem com a análise.");
        return false;
    }
    if (f->gradeTravada) {
        avisar("A grade de \"" + f->titulo + "\" está travada; destrave para mexer nela.");
        return false;
    }
    if (!biblioteca_.editarGrade(f, edicao)) {
        avisar(f->bpm > 0 ? "A grade de \"" + f->titulo + "\" já está no limite do andamento (20 a 400 BPM)."
                          : "\"" + f->titulo + "\" não tem andamento para acertar.");
        return false;
    }
    carregador_.gradeMudou(f);
    if (!aviso.empty()) avisar({});
    return true;
}

bool FerramentasDaGrade::editarDeck(int n, const std::function<bool(library::Faixa&)>& edicao) {
    return editar(registro(n), edicao);
}

bool FerramentasDaGrade::tap(int n) {
    const auto f = registro(n);
    if (!f) return false;
    const auto ouvido = taps_[static_cast<std::size_t>(n - 1)].tocar(agoraMs_());
    if (!ouvido) return false;  // still counting
    const engine::Deck& d = *cabine_.decks(n)->deck;
    const double velocidade = d.track() && d.track()->bpm > 0 ? d.bpm() / d.track()->bpm : 1;
    return editar(f, [b = *ouvido / velocidade](library::Faixa& r) { return library::definirTempo(r, b); });
}

std::size_t FerramentasDaGrade::toques(int n) const {
    return n >= 1 && n <= 2 ? taps_[static_cast<std::size_t>(n - 1)].toques() : 0;
}

bool FerramentasDaGrade::moverCompasso(int n, int batidas) {
    return editarDeck(n, [batidas](library::Faixa& r) { return library::moverCompasso(r, batidas); });
}

bool FerramentasDaGrade::ajustar(int n, double ms) {
    return editarDeck(n, [ms](library::Faixa& r) { return library::deslocarGrade(r, ms); });
}

bool FerramentasDaGrade::alternarTravaDe(const std::shared_ptr<library::Faixa>& f) {
    if (!f) return false;
    // The lock is the one change a locked grid takes.
    const bool travar = !f->gradeTravada;
    const bool feito =
        biblioteca_.editarGrade(f, [travar](library::Faixa& r) { return library::travarGrade(r, travar); });
    if (feito && !aviso.empty()) avisar({});
    return feito;
}

void FerramentasDaGrade::avisar(std::string texto) {
    aviso = std::move(texto);
    emit("aviso");
}

}  // namespace zunda::app
