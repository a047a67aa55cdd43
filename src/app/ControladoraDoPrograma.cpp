#include "app/ControladoraDoPrograma.h"

#include "controller/MapasDeFabrica.h"

namespace zunda::app {

ControladoraDoPrograma::ControladoraDoPrograma(Cabine& cabine, controller::ColecaoControlavel& colecao,
                                               platform::KeyValueStore& ajustes,
                                               std::unique_ptr<platform::SistemaMidi> midi, platform::Dispatcher& ui,
                                               platform::Clock& relogio)
    : cabine_(cabine),
      deckA_(cabine.A, cabine.B),
      deckB_(cabine.B, cabine.A),
      cdj1_(cabine.cdj1),
      cdj2_(cabine.cdj2),
      mixer_(cabine.djm),
      tabela_({deckA_, cdj1_}, {deckB_, cdj2_}, mixer_, colecao, relogio),
      host_(std::move(midi), ui),
      ctrl_(tabela_.acoes(), controller::MAPAS_DE_FABRICA, ajustes, host_),
      conexao_(ctrl_, host_, relogio, ui) {
    ctrl_.usar(ctrl_.todos().front());
    // Another port or mapping: the controller is told every light again.
    for (const char* evento : {"mapa", "portas"})
        ctrl_.on(evento, [this] { acesas_.clear(); });
}

std::vector<std::pair<std::string, bool>> ControladoraDoPrograma::luzes() const {
    std::vector<std::pair<std::string, bool>> l;
    for (int n = 1; n <= 2; ++n) {
        const devices::LampadasNXS2& p = (n == 1 ? cabine_.cdj1 : cabine_.cdj2).lampadas();
        const std::string d = "deck" + std::to_string(n) + ".";
        l.emplace_back(d + "play", p.play);
        l.emplace_back(d + "cue", p.cue);
        l.emplace_back(d + "sync", p.beatsync);
        l.emplace_back(d + "loopin", p.loopin);
        l.emplace_back(d + "loopout", p.loopout);
        l.emplace_back(d + "reloop", p.reloop);
        for (std::size_t k = 0; k < p.hotcue.size(); ++k)
            l.emplace_back(d + "hotcue" + std::to_string(k + 1), p.hotcue[k]);
        const devices::Valor cue = cabine_.djm.valor("cue", n);
        const bool* ligado = std::get_if<bool>(&cue);
        l.emplace_back("mix.cue" + std::to_string(n), ligado && *ligado);
    }
    return l;
}

void ControladoraDoPrograma::acenderLuzes() {
    if (!ctrl_.porta() || !ctrl_.mapa()) return;
    for (const auto& [acao, acesa] : luzes()) {
        const auto it = acesas_.find(acao);
        if (it != acesas_.end() && it->second == acesa) continue;
        acesas_[acao] = acesa;
        ctrl_.led(acao, acesa);
    }
}

}  // namespace zunda::app
