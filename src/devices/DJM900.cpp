#include "devices/DJM900.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/djm/SomDjm.h"
#include "platform/Texto.h"

namespace zunda::devices {

using djm::Entrada;

namespace {

OpcoesDJM900 normalizadas(OpcoesDJM900 o) {
    for (std::string& l : o.ligacao)
        l = platform::maiusculas(l);
    if (o.vista != "traseira" && o.vista != "ambas") o.vista = "topo";
    return o;
}

}  // namespace

DJM900::DJM900(platform::Clock& clock, OpcoesDJM900 opcoes)
    : clock_(clock),
      opcoes_(normalizadas(std::move(opcoes))),
      fases_(djm::FASE_DO_CONTROLE(), opcoes_.fase),
      inicioFaseMs_(clock.now()),
      valores_(opcoes_.ligacao),
      beatFx_(valores_, clock, opcoes_.bpmDe),
      cabos_({opcoes_.ligacao, opcoes_.temBooth, opcoes_.temMic, opcoes_.temMic2}),
      lampadas_(valores_, cabos_, beatFx_),
      som_(valores_, cabos_, beatFx_),
      ponteiro_(*this, beatFx_, clock) {
    // Starting values over the defaults; `fxbeat` is not set this way (every
    // effect starts at its own step).
    for (const auto& [id, v] : opcoes_.inicial) {
        if (id == "fxbeat") continue;
        if (const Valor* um = std::get_if<Valor>(&v)) {
            definir(id, *um);
        } else {
            const auto& lista = std::get<std::vector<Valor>>(v);
            for (size_t i = 0; i < lista.size() && i < 4; ++i)
                definir(id, lista[i], static_cast<int>(i) + 1);
        }
    }
    for (const auto& [jack, sim] : opcoes_.cabos)
        plugar(jack, sim);
}

// --- values -----------------------------------------------------------------

Valor DJM900::valor(std::string_view controle, int canal) const {
    if (controle == "fxbeat") return beatFx_.passo();
    return valores_.valor(controle, canal);
}

bool DJM900::definir(std::string_view controle, const Valor& v, int canal, bool avisar) {
    const Especie* esp = especieDe(controle);
    if (!esp) return false;
    if (canal < 0 || canal > 4) return false;
    if (!esp->porCanal) canal = 0;
    Valor novo;
    if (esp->forma == Forma::fxbeat) {
        auto passo = beatFx_.escolherPasso(v);
        if (!passo) return false;
        novo = std::move(*passo);
    } else {
        auto n = valores_.normalizar(controle, v, canal);
        if (!n) return false;
        novo = std::move(*n);
        valores_.guardar(controle, novo, canal);
    }
    som_.aplicar(controle, canal);
    if (avisar) this->avisar(std::string(controle), novo, canal);
    return true;
}

void DJM900::avisar(const std::string& controle, const Valor& v, int canal) {
    if (opcoes_.aoMexer) opcoes_.aoMexer(controle, v, canal);
    ultimaMexida = {controle, v, canal};
    emit("mexer");
}

// --- BEAT FX ----------------------------------------------------------------

void DJM900::setBpm(double bpm) {
    beatFx_.setBpmAuto(bpm);
    som_.aplicarFx();
}

void DJM900::baterTap() {
    const double bpm = beatFx_.baterTap();
    if (valores_.texto("autotap") != "TAP") definir("autotap", std::string("TAP"));
    mexer("tap", bpm);
}

// --- cables -----------------------------------------------------------------

bool DJM900::plugar(const std::string& jack, bool sim, bool avisar) {
    if (!cabos_.plugar(jack, sim)) return false;
    som_.aplicarCabo(jack);
    // Told as the rear panel, with the jack and its state.
    if (avisar) this->avisar("traseiro", Cabo{jack, sim}, 0);
    return true;
}

void DJM900::pointerDownTraseiro(const Ponteiro& p) {
    if (opcoes_.travado || fases_.fechado("traseiro")) return;
    if (const djm::Jack* j = CabosDJM900::jackEm(p.ponto())) plugar(j->id, !cabos_.plugado(j->id), true);
}

void DJM900::vista(const std::string& v) {
    if (v == "topo" || v == "traseira" || v == "ambas") opcoes_.vista = v;
}

// --- phases and looks -------------------------------------------------------

void DJM900::definirFase(int f) {
    fases_.definir(f);
    inicioFaseMs_ = clock_.now();
}

Aparencia DJM900::aparenciaDe(std::string_view id, Elemento e) const {
    return aparencia(Dispositivo::mixer, e, fases_.estado(id), clock_.now() - inicioFaseMs_, ponteiro_.seguraId(id));
}

Aparencia DJM900::aparenciaDe(const Entrada& e) const {
    return aparencia(Dispositivo::mixer, Elemento::controle, fases_.estado(e.id), clock_.now() - inicioFaseMs_,
                     ponteiro_.segurado(e));
}

// --- painting ---------------------------------------------------------------

int DJM900::posicaoDe(const Entrada& e) const {
    const Valor v = valor(e.id, e.canal ? e.canal : 1);
    for (size_t i = 0; i < e.posicoes.size(); ++i)
        if (e.posicoes[i] == v) return static_cast<int>(i);
    return 0;
}

double DJM900::capaFaderY(int canal) const {
    return djm::kFaderTopo + (1 - numero("fader", canal)) * djm::kFaderCurso;
}
double DJM900::capaCrossfaderX() const {
    return djm::kXfEsq + numero("crossfader") * djm::kXfCurso;
}

// --- snapshot ---------------------------------------------------------------

EstadoDJM DJM900::estado() const {
    EstadoDJM s;
    s.fase = fases_.fase();
    s.ligado = ligado();
    for (int c = 1; c <= 4; ++c) {
        EstadoDoCanal& k = s.canais[static_cast<size_t>(c - 1)];
        k.canal = c;
        k.input = valores_.texto("input", c);
        k.trim = numero("trim", c);
        k.hi = numero("hi", c);
        k.mid = numero("mid", c);
        k.low = numero("low", c);
        k.cor = numero("cor", c);
        k.cue = valores_.ligado("cue", c);
        k.fader = numero("fader", c);
        k.assign = valores_.texto("assign", c);
    }
    s.crossfader = numero("crossfader");
    s.curvafader = numero("curvafader");
    s.curvacross = numero("curvacross");
    s.master = numero("master");
    s.booth = numero("booth");
    s.mastercue = valores_.ligado("mastercue");
    s.phones = numero("phones");
    s.mixing = numero("mixing");
    s.split = valores_.texto("split");
    s.mic = {numero("mic"), numero("mic2"), numero("michi"), numero("miclow"), valores_.texto("micon")};
    s.corfx = valores_.texto("corfx");
    s.parametro = numero("parametro");
    s.fx = beatAtual();
    s.cabos = cabos_.mapa();
    if (engine::djm::SomDjm* som = som_.som()) {
        // Meters read on the panel's clock, in seconds.
        const double agora = clock_.now() / 1000;
        for (int c = 1; c <= 4; ++c) {
            EstadoDoCanal& k = s.canais[static_cast<size_t>(c - 1)];
            k.soa = som->soa(c);
            k.nivel = som->nivel(c, agora);
            k.clip = som->clipou(c, agora);
            k.grave = som->grave(c, agora);
        }
        s.nivelMaster = som->nivelMaster(agora);
        s.clipMaster = som->clipouMaster(agora);
        s.graveMaster = som->graveMaster(agora);
        s.somouGrave = som->somouGrave(agora);
    }
    return s;
}

std::string DJM900::dicaEm(Ponto mm) const {
    const djm::Entrada* e = PonteiroDJM900::entradaEm(mm);
    if (!e) return {};
    std::string nome = e->rotulo.empty() ? e->id : e->rotulo;
    for (char& c : nome) {
        if (c == '\n') c = ' ';
        if (e->rotulo.empty()) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (e->canal > 0) nome += " (canal " + std::to_string(e->canal) + ")";
    const int canal = e->canal ? e->canal : 1;
    switch (e->tipo) {
        case djm::Tipo::knob:
        case djm::Tipo::fader:
        case djm::Tipo::crossfader: {
            const Valor agora = valor(e->id, canal);
            const double* v = comoNumero(agora);
            return v ? nome + ": " + std::to_string(static_cast<int>(std::lround(*v * 100))) + " %" : nome;
        }
        case djm::Tipo::seletor:
        case djm::Tipo::chave: {
            const int i = posicaoDe(*e);
            if (i >= 0 && i < static_cast<int>(e->nomes.size()) && !e->nomes[static_cast<std::size_t>(i)].empty())
                return nome + ": " + e->nomes[static_cast<std::size_t>(i)];
            return nome;
        }
        case djm::Tipo::botao:
        case djm::Tipo::botaoRedondo:
            return nome + (botaoAceso(*e) ? ": ligado" : ": desligado");
    }
    return nome;
}

}  // namespace zunda::devices
