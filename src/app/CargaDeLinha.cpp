#include "app/CargaDeLinha.h"

#include <utility>

namespace zunda::app {

int CargaDeLinha::Avisador::analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) {
    return real_.analyze(std::move(mono), sr, std::move(fileKey),
                         [done = std::move(done), depois = depois_](analysis::AnalysisResult r) {
                             // The deck merges the result first; then the track is analysed (or stays not).
                             if (done) done(std::move(r));
                             if (depois) depois();
                         });
}

CargaDeLinha::CargaDeLinha(Cabine& cabine, analysis::TrackAnalyzer& analisador, platform::Dispatcher& despachante,
                           Relatar relatar)
    : cabine_(cabine), analisador_(analisador), relatar_(std::move(relatar)), picos_(despachante) {}

void CargaDeLinha::carregar(int numero, const std::filesystem::path& arquivo, bool tocar) {
    const Cabine::EntradaDeDeck* entrada = cabine_.decks(numero);
    if (!entrada) return;
    engine::Deck& deck = *entrada->deck;
    devices::NXS2& painel = *entrada->painel;
    ++pendentes_;
    const auto feito = [this, &deck, tocar](const std::string& erro) {
        if (!erro.empty() && relatar_) relatar_(erro);
        if (erro.empty() && tocar) deck.play();
        terminar();
    };
    if (rota_ && rota_(numero, arquivo, feito)) return;
    Avisador& avisador =
        avisadores_.emplace_back(analisador_, [this, &deck] { picos_.calcular(deck, [this] { terminar(); }); });
    deck.load(arquivo, avisador, [this, numero, &deck, &painel, tocar](const std::string& erro) {
        if (!erro.empty()) {
            if (relatar_) relatar_("CDJ " + std::to_string(numero) + ": " + erro);
            terminar();
            return;
        }
        if (deck.track()) painel.definirTitulo(deck.track()->name);
        if (tocar) deck.play();
    });
}

void CargaDeLinha::quandoTerminar(std::function<void()> feito) {
    if (pendentes_ == 0) {
        if (feito) feito();
        return;
    }
    aoTerminar_.push_back(std::move(feito));
}

void CargaDeLinha::terminar() {
    if (pendentes_ > 0) --pendentes_;
    if (pendentes_ > 0) return;
    auto feitos = std::move(aoTerminar_);
    aoTerminar_.clear();
    for (auto& f : feitos)
        if (f) f();
}

}  // namespace zunda::app
