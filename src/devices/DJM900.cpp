#include "devices/DJM900.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/djm/SomDjm.h"
#include "platform/Texto.h"

namespace zunda::devices {

using djm::Entrada;
using djm::Tipo;

namespace {

double arredondar3(double v) {
    return std::round(v * 1000) / 1000;
}

enum class Forma { unidade, curva, ligado, escolha, corfx, bandas, bpm, fxbeat };

struct Especie {
    Forma forma;
    bool porCanal;
};

// How each id's value is shaped. Ids with a phase but no value (meters, jacks,
// the BEAT FX screen) are absent.
const std::map<std::string, Especie, std::less<>>& especies() {
    static const std::map<std::string, Especie, std::less<>> m = {
        {"input", {Forma::escolha, true}},      {"trim", {Forma::unidade, true}},
        {"hi", {Forma::unidade, true}},         {"mid", {Forma::unidade, true}},
        {"low", {Forma::unidade, true}},        {"cor", {Forma::unidade, true}},
        {"cue", {Forma::ligado, true}},         {"fader", {Forma::unidade, true}},
        {"assign", {Forma::escolha, true}},     {"crossfader", {Forma::unidade, false}},
        {"curvafader", {Forma::curva, false}},  {"curvacross", {Forma::curva, false}},
        {"master", {Forma::unidade, false}},    {"booth", {Forma::unidade, false}},
        {"mastercue", {Forma::ligado, false}},  {"phones", {Forma::unidade, false}},
        {"mixing", {Forma::unidade, false}},    {"split", {Forma::escolha, false}},
        {"mic", {Forma::unidade, false}},       {"mic2", {Forma::unidade, false}},
        {"michi", {Forma::unidade, false}},     {"miclow", {Forma::unidade, false}},
        {"micon", {Forma::escolha, false}},     {"corfx", {Forma::corfx, false}},
        {"parametro", {Forma::unidade, false}}, {"beatfx", {Forma::escolha, false}},
        {"fxbeat", {Forma::fxbeat, false}},     {"fxnivel", {Forma::unidade, false}},
        {"fxon", {Forma::ligado, false}},       {"fxcanal", {Forma::escolha, false}},
        {"fxfreq", {Forma::bandas, false}},     {"autotap", {Forma::escolha, false}},
        {"tap", {Forma::bpm, false}},
    };
    return m;
}

const Especie* especieDe(std::string_view id) {
    auto it = especies().find(id);
    return it == especies().end() ? nullptr : &it->second;
}

// The positions a text-valued control accepts.
std::vector<std::string> escolhasDe(std::string_view id, int canal) {
    std::vector<std::string> r;
    if (id == "input") {
        for (auto s : djm::ENTRADAS(canal))
            r.emplace_back(s);
    } else if (id == "assign") {
        r = {"A", "THRU", "B"};
    } else if (id == "split") {
        r = {"MONO SPLIT", "STEREO"};
    } else if (id == "micon") {
        r = {"OFF", "ON", "TALK OVER"};
    } else if (id == "autotap") {
        r = {"AUTO", "TAP"};
    } else if (id == "fxcanal") {
        for (auto s : djm::FX_CANAIS)
            r.emplace_back(s);
    } else if (id == "beatfx") {
        for (const EfeitoBeat& e : EFEITOS_BEAT())
            r.emplace_back(e.id);
    }
    return r;
}

void semearValor(std::map<std::string, std::array<Valor, 4>, std::less<>>& porCanal,
                 std::map<std::string, Valor, std::less<>>& globais, const std::string& id, Valor v) {
    if (especieDe(id)->porCanal) {
        porCanal[id].fill(v);
    } else {
        globais[id] = std::move(v);
    }
}

}  // namespace

DJM900::DJM900(platform::Clock& clock, OpcoesDJM900 opcoes)
    : clock_(clock),
      opcoes_(std::move(opcoes)),
      fases_(djm::FASE_DO_CONTROLE(), opcoes_.fase),
      inicioFaseMs_(clock.now()) {
    for (std::string& l : opcoes_.ligacao)
        l = platform::maiusculas(l);
    // Defaults.
    for (const auto& [id, esp] : especies()) {
        switch (esp.forma) {
            case Forma::unidade:
                semearValor(porCanal_, globais_, id, 0.5);
                break;
            case Forma::curva:
                semearValor(porCanal_, globais_, id, 1.0);
                break;
            case Forma::ligado:
                semearValor(porCanal_, globais_, id, false);
                break;
            default:
                break;
        }
    }
    for (int c = 0; c < 4; ++c) {
        porCanal_["input"][static_cast<size_t>(c)] = opcoes_.ligacao[static_cast<size_t>(c)];
        porCanal_["fader"][static_cast<size_t>(c)] = 0.0;
        porCanal_["assign"][static_cast<size_t>(c)] = std::string("THRU");
    }
    globais_["master"] = 0.8;
    globais_["split"] = std::string("STEREO");
    globais_["mic"] = 0.0;
    globais_["mic2"] = 0.0;
    globais_["micon"] = std::string("OFF");
    globais_["corfx"] = std::monostate{};
    globais_["beatfx"] = std::string("echo");
    globais_["fxcanal"] = std::string("MASTER");
    globais_["fxfreq"] = Bandas{};
    globais_["autotap"] = std::string("AUTO");
    globais_["tap"] = 0.0;
    for (const EfeitoBeat& e : EFEITOS_BEAT())
        passoFx_.push_back(e.inicial);

    // Cables: power and master plugged; booth and microphones when they exist;
    // of each channel's jacks, the one its source is plugged into.
    cabos_ = {{"ac", true},
              {"power", true},
              {"master1", true},
              {"master2", false},
              {"booth", opcoes_.temBooth},
              {"rec", false},
              {"digout", false},
              {"send", false},
              {"return", false},
              {"mic1", opcoes_.temMic},
              {"mic2", opcoes_.temMic2},
              {"gnd", false},
              {"link", false},
              {"usb", false}};
    for (int c = 1; c <= 4; ++c) {
        const std::string base = "ch" + std::to_string(c) + "-";
        const std::string analogica = (c == 2 || c == 3) ? "phono" : "line";
        for (const std::string& j : {std::string("digital"), std::string("cd"), analogica}) {
            cabos_[base + j] = platform::minusculas(opcoes_.ligacao[static_cast<size_t>(c - 1)]) == j;
        }
    }

    // Starting values over the defaults; `fxbeat` is not set this way.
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
    if (opcoes_.vista != "traseira" && opcoes_.vista != "ambas") opcoes_.vista = "topo";
}

// --- values -----------------------------------------------------------------

Valor DJM900::valor(std::string_view controle, int canal) const {
    if (controle == "fxbeat") return rotuloPasso(efeitoAtual(), passoAtual());
    if (auto it = porCanal_.find(controle); it != porCanal_.end()) {
        const int c = (canal >= 1 && canal <= 4) ? canal : 1;
        return it->second[static_cast<size_t>(c - 1)];
    }
    if (auto it = globais_.find(controle); it != globais_.end()) return it->second;
    return {};
}

double DJM900::numero(std::string_view controle, int canal) const {
    const Valor v = valor(controle, canal);
    const double* d = comoNumero(v);
    return d ? *d : 0;
}

std::string DJM900::texto(std::string_view controle, int canal) const {
    const Valor v = valor(controle, canal);
    const std::string* s = comoTexto(v);
    return s ? *s : std::string();
}

std::optional<Valor> DJM900::normalizar(std::string_view controle, const Valor& v, int canal) const {
    const Especie* esp = especieDe(controle);
    if (!esp) return std::nullopt;
    const double* d = comoNumero(v);
    const std::string* s = comoTexto(v);
    switch (esp->forma) {
        case Forma::unidade:
            if (!d || !std::isfinite(*d)) return std::nullopt;
            return limitar(*d, 0, 1);
        case Forma::curva:
            if (!d || (*d != 0 && *d != 1 && *d != 2)) return std::nullopt;
            return *d;
        case Forma::ligado:
            if (const bool* b = std::get_if<bool>(&v)) return *b;
            if (d) return *d != 0;
            return std::nullopt;
        case Forma::bpm:
            if (!d || !std::isfinite(*d) || *d < 0) return std::nullopt;
            return *d;
        case Forma::bandas:
            if (!std::holds_alternative<Bandas>(v)) return std::nullopt;
            return v;
        case Forma::corfx:
            if (std::holds_alternative<std::monostate>(v) || (s && s->empty())) return Valor{};
            if (!s) return std::nullopt;
            for (const auto& e : djm::EFEITOS_COR)
                if (e.id == *s) return v;
            return std::nullopt;
        case Forma::escolha: {
            if (!s) return std::nullopt;
            const std::string t = controle == "input" ? platform::maiusculas(*s) : *s;
            // Without a channel, INPUT SELECT must fit every channel it is set on.
            for (int c = (canal ? canal : 1); c <= (canal ? canal : 4); ++c) {
                const auto opcoes = escolhasDe(controle, c);
                if (std::find(opcoes.begin(), opcoes.end(), t) == opcoes.end()) return std::nullopt;
            }
            return t;
        }
        case Forma::fxbeat:
            return std::nullopt;  // handled by `definir`
    }
    return std::nullopt;
}

bool DJM900::definir(std::string_view controle, const Valor& v, int canal, bool avisar) {
    const Especie* esp = especieDe(controle);
    if (!esp) return false;
    if (canal < 0 || canal > 4) return false;
    if (!esp->porCanal) canal = 0;
    Valor novo;
    if (esp->forma == Forma::fxbeat) {
        const auto indice = indicePasso(efeitoAtual(), v);
        if (!indice) return false;
        passoAtual() = *indice;
        novo = rotuloPasso(efeitoAtual(), *indice);
    } else {
        auto n = normalizar(controle, v, canal);
        if (!n) return false;
        novo = std::move(*n);
        if (esp->porCanal) {
            auto& canais = porCanal_[std::string(controle)];
            if (canal) {
                canais[static_cast<size_t>(canal - 1)] = novo;
            } else {
                canais.fill(novo);
            }
        } else {
            globais_[std::string(controle)] = novo;
        }
    }
    aplicarNoSom(controle, canal);
    if (avisar) {
        if (opcoes_.aoMexer) opcoes_.aoMexer(std::string(controle), novo, canal);
        ultimaMexida = {std::string(controle), novo, canal};
        emit("mexer");
    }
    return true;
}

// --- BEAT FX ----------------------------------------------------------------

const EfeitoBeat& DJM900::efeitoAtual() const {
    const auto it = globais_.find("beatfx");
    const std::string* id = it == globais_.end() ? nullptr : comoTexto(it->second);
    const EfeitoBeat* e = id ? efeitoBeat(*id) : nullptr;
    return e ? *e : EFEITOS_BEAT()[1];
}

int& DJM900::passoAtual() {
    return passoFx_[static_cast<size_t>(&efeitoAtual() - EFEITOS_BEAT().data())];
}
int DJM900::passoAtual() const {
    return passoFx_[static_cast<size_t>(&efeitoAtual() - EFEITOS_BEAT().data())];
}

void DJM900::setBpm(double bpm) {
    bpmAuto_ = bpm > 0 ? bpm : 0;
    aplicarFx();
}

double DJM900::bpmFx() const {
    if (texto("autotap") == "TAP" && numero("tap") > 0) return numero("tap");
    double bpm = bpmAuto_;
    if (opcoes_.bpmDe) {
        const double daMusica = opcoes_.bpmDe(texto("fxcanal"));
        if (daMusica != 0) bpm = daMusica;
    }
    return bpm > 0 ? bpm : kBpmFxPadrao;
}

BeatAtual DJM900::beatAtual() const {
    const EfeitoBeat& e = efeitoAtual();
    BeatAtual b;
    b.efeito = std::string(e.id);
    b.nome = std::string(e.nome);
    b.beat = rotuloPasso(e, passoAtual());
    b.fracao = fracaoPasso(e, passoAtual());
    b.bpm = bpmFx();
    if (b.fracao) b.ms = std::round(60000 / b.bpm * *b.fracao);
    b.canal = texto("fxcanal");
    b.ligado = fxLigado();
    b.nivel = numero("fxnivel");
    b.modo = texto("autotap");
    if (const Bandas* f = std::get_if<Bandas>(&globais_.at("fxfreq"))) b.freq = *f;
    return b;
}

void DJM900::baterTap() {
    const double agora = clock_.now();
    while (!taps_.empty() && agora - taps_.front() > kTapJanelaMs)
        taps_.pop_front();
    taps_.push_back(agora);
    while (taps_.size() > 5)
        taps_.pop_front();
    if (taps_.size() >= 2) {
        const double media = (taps_.back() - taps_.front()) / static_cast<double>(taps_.size() - 1);
        tapBpm_ = std::round(60000 / media * 10) / 10;
    }
    ultimoTapMs_ = agora;
    if (texto("autotap") != "TAP") definir("autotap", std::string("TAP"));
    mexer("tap", tapBpm_);
}

TelaFx DJM900::telaFx() const {
    TelaFx t;
    if (!ligado()) return t;  // without power every field is empty
    const BeatAtual b = beatAtual();
    t.efeito = b.nome;
    t.efeitoAceso = b.ligado;
    t.canal = b.canal == "MASTER" ? "MST" : b.canal;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", b.bpm);
    t.bpm = buf;
    t.modo = b.modo;
    if (const double* pct = comoNumero(b.beat)) {
        std::snprintf(buf, sizeof buf, "%s%g%%", *pct > 0 ? "+" : "", *pct);
        t.passo = buf;
        std::snprintf(buf, sizeof buf, "LEVEL %.0f", std::round(b.nivel * 100));
        t.parametro = buf;
    } else {
        t.passo = *comoTexto(b.beat);
        std::snprintf(buf, sizeof buf, "%.0f ms", b.ms.value_or(0));
        t.parametro = buf;
    }
    return t;
}

double DJM900::faseDaBatida() const {
    const double periodo = 60000 / bpmFx();
    return std::fmod(clock_.now(), periodo) / periodo;
}

// --- cables -----------------------------------------------------------------

bool DJM900::plugar(const std::string& jack, bool sim, bool avisar) {
    auto it = cabos_.find(jack);
    if (it == cabos_.end()) return false;
    it->second = sim;
    aplicarCaboNoSom(jack);
    if (jack == "ac" || jack == "power") aplicarFx();  // ON counts only with power
    if (avisar) {
        // Told as the rear panel, with the jack and its state.
        const Valor v = Cabo{jack, sim};
        if (opcoes_.aoMexer) opcoes_.aoMexer("traseiro", v, 0);
        ultimaMexida = {"traseiro", v, 0};
        emit("mexer");
    }
    return true;
}

void DJM900::pointerDownTraseiro(const Ponteiro& p) {
    if (opcoes_.travado || fases_.fechado("traseiro")) return;
    for (const djm::Jack& j : djm::JACKS()) {
        if (j.toque().contem(p.ponto())) {
            plugar(j.id, !cabos_.at(j.id), true);
            return;
        }
    }
}

void DJM900::vista(const std::string& v) {
    if (v == "topo" || v == "traseira" || v == "ambas") opcoes_.vista = v;
}

bool DJM900::ligado() const {
    return cabos_.at("ac") && cabos_.at("power");
}

// --- phases and looks -------------------------------------------------------

void DJM900::definirFase(int f) {
    fases_.definir(f);
    inicioFaseMs_ = clock_.now();
}

Aparencia DJM900::aparenciaDe(std::string_view id, Elemento e) const {
    bool seguro = false;
    for (const auto& [_, g] : gestos_)
        seguro = seguro || (g.entrada && g.entrada->id == id);
    return aparencia(Dispositivo::mixer, e, fases_.estado(id), clock_.now() - inicioFaseMs_, seguro);
}

bool DJM900::segurado(const Entrada& e) const {
    for (const auto& [_, g] : gestos_)
        if (g.entrada == &e) return true;
    return false;
}

// --- lamps ------------------------------------------------------------------

bool DJM900::botaoAceso(const Entrada& e) const {
    if (!ligado()) return false;
    if (e.id == "cue") return ligadoDe(valor("cue", e.canal));
    if (e.id == "mastercue") return ligadoDe(valor("mastercue"));
    if (e.id == "corfx") return valor("corfx") == e.valorDoBotao;
    if (e.id == "fxfreq") {
        const Bandas b = std::get<Bandas>(globais_.at("fxfreq"));
        const std::string* banda = comoTexto(e.valorDoBotao);
        if (!banda) return false;
        return *banda == "LOW" ? b.low : (*banda == "MID" ? b.mid : b.hi);
    }
    if (e.id == "autotap") return texto("autotap") == "AUTO";
    if (e.id == "fxbeat") return e.seta == 0 && valor("fxbeat") == e.valorDoBotao;
    if (e.id == "tap") return faseDaBatida() < 0.18 || (ultimoTapMs_ && clock_.now() - *ultimoTapMs_ <= 90);
    if (e.id == "fxon") return fxLigado() && faseDaBatida() < 0.75;
    return false;
}

bool DJM900::lampadaMicAcesa() const {
    if (!ligado()) return false;
    const std::string m = texto("micon");
    return m == "ON" || (m == "TALK OVER" && faseDaBatida() < 0.5);
}

double DJM900::brilhoDoBotao(const Entrada& e) const {
    auto it = recusaMs_.find(&e);
    if (it == recusaMs_.end()) return 1;
    const double t = (clock_.now() - it->second) / kRecusaMs;
    if (t < 0 || t >= 1) return 1;
    return 1 - 0.5 * std::sin(std::numbers::pi * t);
}

// --- painting ---------------------------------------------------------------

int DJM900::posicaoDe(const Entrada& e) const {
    const Valor v = valor(e.id, e.canal ? e.canal : 1);
    for (size_t i = 0; i < e.posicoes.size(); ++i)
        if (e.posicoes[i] == v) return static_cast<int>(i);
    return 0;
}

double DJM900::capaFaderY(int canal) const {
    return djm::FADER_TOPO + (1 - numero("fader", canal)) * djm::FADER_CURSO;
}
double DJM900::capaCrossfaderX() const {
    return djm::XF_ESQ + numero("crossfader") * djm::XF_CURSO;
}

// --- pointer ----------------------------------------------------------------

const Entrada* DJM900::entradaEm(Ponto p) const {
    for (const Entrada& e : djm::REGISTRO())
        if (e.contem(p)) return &e;
    return nullptr;
}

void DJM900::pointerDown(const Ponteiro& p) {
    gestos_.erase(p.id);
    if (opcoes_.travado) return;
    const Entrada* e = entradaEm(p.ponto());
    // Handlers test "open" at the moment of the press.
    if (!e || fases_.fechado(e->id)) return;
    const int canal = e->canal;
    switch (e->tipo) {
        case Tipo::knob: {
            const double agora = clock_.now();
            const auto anterior = ultimoToqueMs_.find(e);
            const bool duplo =
                p.duplo || (anterior != ultimoToqueMs_.end() && agora - anterior->second <= kDuploToqueMs);
            ultimoToqueMs_[e] = agora;
            // A double press centres the knob and starts no drag.
            if (duplo) {
                mexer(e->id, 0.5, canal);
                return;
            }
            gestos_[p.id] = Gesto{e, p.y, numero(e->id, canal ? canal : 1)};
            return;
        }
        case Tipo::seletor:
            gestos_[p.id] = Gesto{e, p.y, 0, posicaoDe(*e)};
            return;
        case Tipo::botao:
        case Tipo::botaoRedondo:
            gestos_[p.id] = Gesto{e};
            apertarBotao(*e);
            return;
        case Tipo::chave:
            gestos_[p.id] = Gesto{e};
            tocarChave(*e, p.x);
            return;
        case Tipo::fader:
        case Tipo::crossfader:
            gestos_[p.id] = Gesto{e};
            moverFader(*e, p.ponto());
            return;
    }
}

void DJM900::pointerMove(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    Gesto& gesto = it->second;
    const Entrada* e = gesto.entrada;
    const double px = (gesto.yInicial - p.y) * p.pxPorUnidade;
    if (e->tipo == Tipo::knob) {
        const double v =
            arredondar3(limitar(gesto.valorInicial + px / (p.shift ? kPxKnobMixerShift : kPxKnobMixer), 0, 1));
        if (std::abs(v - numero(e->id, e->canal ? e->canal : 1)) >= 0.0001) mexer(e->id, v, e->canal);
    } else if (e->tipo == Tipo::seletor) {
        // Halves round upwards, the same way in both directions of the drag.
        const int passos = static_cast<int>(std::floor(px / kPxPorPassoSeletor + 0.5));
        if (passos != 0) gesto.passou = true;
        const int n = static_cast<int>(e->posicoes.size());
        const int pos = std::clamp(gesto.posicaoInicial + passos, 0, n - 1);
        if (pos != posicaoDe(*e)) mexer(e->id, e->posicoes[static_cast<size_t>(pos)], e->canal);
    } else if (e->tipo == Tipo::fader || e->tipo == Tipo::crossfader) {
        moverFader(*e, p.ponto());
    }
}

void DJM900::pointerUp(const Ponteiro& p) {
    auto it = gestos_.find(p.id);
    if (it == gestos_.end()) return;
    const Gesto g = it->second;
    gestos_.erase(it);
    // A press and release with no step moves a selector on, from the last to the first.
    if (g.entrada && g.entrada->tipo == Tipo::seletor && !g.passou) {
        const Entrada& e = *g.entrada;
        const int n = static_cast<int>(e.posicoes.size());
        mexer(e.id, e.posicoes[static_cast<size_t>((posicaoDe(e) + 1) % n)], e.canal);
    }
}

void DJM900::pointerCancel(int id) {
    gestos_.erase(id);
}

void DJM900::moverFader(const Entrada& e, Ponto p) {
    const double v =
        e.tipo == Tipo::fader ? 1 - (p.y - djm::FADER_TOPO) / djm::FADER_CURSO : (p.x - djm::XF_ESQ) / djm::XF_CURSO;
    const double novo = arredondar3(limitar(v, 0, 1));
    if (novo != numero(e.id, e.canal ? e.canal : 1)) mexer(e.id, novo, e.canal);
}

void DJM900::tocarChave(const Entrada& e, double x) {
    size_t maisPerto = 0;
    for (size_t i = 1; i < e.xs.size(); ++i)
        if (std::abs(e.xs[i] - x) < std::abs(e.xs[maisPerto] - x)) maisPerto = i;
    const size_t atual = static_cast<size_t>(posicaoDe(e));
    // Touching the current position moves it one on; from the last, one back.
    if (maisPerto == atual) maisPerto = atual + 1 < e.xs.size() ? atual + 1 : atual - 1;
    mexer(e.id, e.posicoes[maisPerto], e.canal);
}

void DJM900::apertarBotao(const Entrada& e) {
    if (e.id == "cue" || e.id == "mastercue" || e.id == "fxon") {
        mexer(e.id, !ligadoDe(valor(e.id, e.canal ? e.canal : 1)), e.canal);
    } else if (e.id == "corfx") {
        // The lit effect pressed again switches COLOR FX off.
        mexer("corfx", valor("corfx") == e.valorDoBotao ? Valor{} : e.valorDoBotao);
    } else if (e.id == "fxfreq") {
        Bandas b = std::get<Bandas>(globais_.at("fxfreq"));
        const std::string banda = *comoTexto(e.valorDoBotao);
        bool& flag = banda == "LOW" ? b.low : (banda == "MID" ? b.mid : b.hi);
        flag = !flag;
        mexer("fxfreq", b);
    } else if (e.id == "autotap") {
        mexer("autotap", std::string(texto("autotap") == "AUTO" ? "TAP" : "AUTO"));
    } else if (e.id == "tap") {
        baterTap();
    } else if (e.id == "fxbeat") {
        const EfeitoBeat& fx = efeitoAtual();
        if (e.seta != 0) {
            // The arrows stop at the ends of the effect's steps.
            mexer("fxbeat", rotuloPasso(fx, passoAtual() + e.seta));
        } else if (fx.porcentagem()) {
            recusaMs_[&e] = clock_.now();
        } else {
            mexer("fxbeat", e.valorDoBotao);
        }
    }
}

// --- snapshot ---------------------------------------------------------------

EstadoDJM DJM900::estado() const {
    EstadoDJM s;
    s.fase = fases_.fase();
    s.ligado = ligado();
    for (int c = 1; c <= 4; ++c) {
        EstadoDoCanal& k = s.canais[static_cast<size_t>(c - 1)];
        k.canal = c;
        k.input = texto("input", c);
        k.trim = numero("trim", c);
        k.hi = numero("hi", c);
        k.mid = numero("mid", c);
        k.low = numero("low", c);
        k.cor = numero("cor", c);
        k.cue = ligadoDe(valor("cue", c));
        k.fader = numero("fader", c);
        k.assign = texto("assign", c);
    }
    s.crossfader = numero("crossfader");
    s.curvafader = numero("curvafader");
    s.curvacross = numero("curvacross");
    s.master = numero("master");
    s.booth = numero("booth");
    s.mastercue = ligadoDe(valor("mastercue"));
    s.phones = numero("phones");
    s.mixing = numero("mixing");
    s.split = texto("split");
    s.mic = {numero("mic"), numero("mic2"), numero("michi"), numero("miclow"), texto("micon")};
    s.corfx = texto("corfx");
    s.parametro = numero("parametro");
    s.fx = beatAtual();
    s.cabos = cabos_;
    if (som_) {
        // Meters read on the panel's clock, in seconds.
        const double agora = clock_.now() / 1000;
        for (int c = 1; c <= 4; ++c) {
            EstadoDoCanal& k = s.canais[static_cast<size_t>(c - 1)];
            k.soa = som_->soa(c);
            k.nivel = som_->nivel(c, agora);
            k.clip = som_->clipou(c, agora);
            k.grave = som_->grave(c, agora);
        }
        s.nivelMaster = som_->nivelMaster(agora);
        s.clipMaster = som_->clipouMaster(agora);
        s.graveMaster = som_->graveMaster(agora);
        s.somouGrave = som_->somouGrave(agora);
    }
    return s;
}

}  // namespace zunda::devices
