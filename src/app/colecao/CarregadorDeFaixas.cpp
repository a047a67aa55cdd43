#include "app/colecao/CarregadorDeFaixas.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "devices/TelaNXS2.h"
#include "engine/djm/LeisDjm.h"

namespace zunda::app {

namespace {

// A record without a tempo still gets a grid to loop on.
constexpr double kBpmSemAnalise = 120;
// A moved hot cue keeps its section name while it stays this close.
constexpr double kMsDoMesmoNome = 60;

bool existe(const std::string& caminho) {
    std::error_code ec;
    return std::filesystem::is_regular_file(caminho, ec);
}

}  // namespace

struct CarregadorDeFaixas::Pedido {
    int n = 1;
    std::shared_ptr<library::Faixa> faixa;
    Feito feito;
    bool forcar = false;
    engine::PonteiroDoAudio audio;
    double sr = 44100;
    double bpm = kBpmSemAnalise;
    double primeiro = 0;  // frames
    std::vector<float> picos;
    // The peaks are for a track already on the deck whose record was just
    // analysed (`adotar`): its grid changes, nothing is loaded.
    bool adocao = false;
    std::weak_ptr<engine::FaixaDoDeck> adotar;
};

CarregadorDeFaixas::CarregadorDeFaixas(Cabine& cabine, library::Biblioteca& biblioteca, platform::Dispatcher& ui,
                                       const platform::Decodificador& decodificador)
    : cabine_(cabine), biblioteca_(biblioteca), ui_(ui), taxa_(decodificador.taxa()) {
    for (int n = 1; n <= 2; ++n)
        cues_[static_cast<std::size_t>(n - 1)] = cabine_.decks(n)->deck->on("cue", [this, n] { escreverCues(n); });
    analisada_ = biblioteca_.on("analisada", [this] { adotarAnalise(); });
}

CarregadorDeFaixas::~CarregadorDeFaixas() {
    vivo_.encerrar();
    for (int n = 1; n <= 2; ++n)
        cabine_.decks(n)->deck->off(cues_[static_cast<std::size_t>(n - 1)]);
    biblioteca_.off(analisada_);
}

std::string CarregadorDeFaixas::camelotDe(const library::Faixa& f) {
    return f.tom ? f.tom->camelot : std::string();
}

std::string CarregadorDeFaixas::tituloDoPlayer(const library::Faixa& f) {
    const std::string camelot = camelotDe(f);
    return camelot.empty() ? f.titulo : f.titulo + " · " + camelot;
}

void CarregadorDeFaixas::carregar(int n, std::shared_ptr<library::Faixa> f, Feito feito, bool forcar) {
    if (!f || !cabine_.decks(n)) return;
    // There is no sound to unlock natively: the output runs from the start.
    auto p = std::make_shared<Pedido>();
    p->n = n;
    p->faixa = std::move(f);
    p->feito = std::move(feito);
    p->forcar = forcar;
    ++pendentes_;
    if (recusar(*p)) return;
    ultimo_ = n;
    if (p->faixa->faltando) {
        falhar(*p, textoDeFaltando(*p));
        return;
    }
    // The record's grid goes on the deck with the first decoded seconds: no
    // analysis runs for a load.
    const library::Faixa& r = *p->faixa;
    p->sr = taxa_;
    p->bpm = r.bpm > 0 ? r.bpm : kBpmSemAnalise;
    p->primeiro = r.primeiroMs / 1000 * p->sr;
    auto t = std::make_shared<engine::FaixaDoDeck>();
    t->name = r.titulo;
    t->artist = r.artista;
    t->bpm = p->bpm;
    t->firstBeat = p->primeiro;
    t->analyzed = r.bpm > 0;
    t->faixa = r.chave;
    t->file = r.caminho;
    engine::Deck& d = *cabine_.decks(n)->deck;
    const platform::Vivo::Sinal vivo = vivo_.sinal();
    d.carregarConhecida(
        r.caminho, t,
        [this, vivo, p](const std::string& erro) {
            if (!vivo) return;
            if (!erro.empty()) {
                // Whether the file is still there is asked off this thread: a
                // stick pulled out or a sleeping network drive can take seconds to say.
                picos_.enviar({p, {}, erro, p->faixa->caminho});
            } else {
                aplicar(*p);
            }
        },
        [this, vivo, p, t](const std::string& erro) {
            if (!vivo) return;
            if (!erro.empty()) avisar("CDJ " + std::to_string(p->n) + ": " + erro);
            // The player's screen walks the beat-aligned peaks of the whole file.
            auto q = std::make_shared<Pedido>();
            q->n = p->n;
            q->faixa = p->faixa;
            q->audio = t->audio;
            q->sr = t->sr;
            q->bpm = t->bpm;
            q->primeiro = t->firstBeat;
            q->adotar = t;
            picos_.enviar({std::move(q), {}});
        });
}

std::string CarregadorDeFaixas::textoDeFaltando(const Pedido& p) {
    return "CDJ " + std::to_string(p.n) + ": o arquivo de \"" + p.faixa->titulo + "\" não está mais em " +
           p.faixa->caminho + ". Se ele mudou de lugar, importe-o de novo.";
}

void CarregadorDeFaixas::decodificacaoFalhou(Pedido& p, const std::string& erro, bool existe) {
    // Files move: say so rather than what the decoder makes of a missing file.
    if (!existe) {
        p.faixa->faltando = true;
        falhar(p, textoDeFaltando(p));
    } else {
        falhar(p, "CDJ " + std::to_string(p.n) + ": " + erro);
    }
}

// Worker: the screen's beat-aligned peaks, or whether a failed load's file is still there.
void CarregadorDeFaixas::lerPicos(Picos& t) {
    if (t.falha) {
        ui_.post([this, vivo = vivo_.sinal(), pedido = std::move(t.pedido), erro = std::move(*t.falha),
                  ha = existe(t.caminho)] {
            if (vivo) decodificacaoFalhou(*pedido, erro, ha);
        });
        return;
    }
    Pedido& p = *t.pedido;
    p.picos = devices::picosAlinhados(p.audio->channels.front(), p.sr, p.bpm, p.primeiro);
    ui_.post([this, vivo = vivo_.sinal(), pedido = std::move(t.pedido)] {
        if (vivo) adotar(*pedido);
    });
}

// Peaks for the track on a deck: after its load, or its record's new analysis.
void CarregadorDeFaixas::adotar(Pedido& p) {
    const Cabine::EntradaDeDeck& e = *cabine_.decks(p.n);
    engine::Deck& d = *e.deck;
    const auto alvo = p.adotar.lock();
    if (!alvo || alvo != d.track()) return;  // another track came meanwhile
    if (!p.adocao) {
        // The peaks of a load: only while the grid they walk still stands.
        if (alvo->bpm == p.bpm && alvo->firstBeat == p.primeiro) alvo->picos = std::move(p.picos);
        return;
    }
    alvo->bpm = p.bpm;
    alvo->firstBeat = p.primeiro;
    alvo->analyzed = true;
    alvo->picos = std::move(p.picos);
    d.applyTempo();
    e.painel->definirTitulo(tituloDoPlayer(*p.faixa));
}

void CarregadorDeFaixas::aplicar(Pedido& p) {
    const Cabine::EntradaDeDeck& e = *cabine_.decks(p.n);
    engine::Deck& d = *e.deck;
    const library::Faixa& f = *p.faixa;

    d.pause();
    const std::shared_ptr<engine::FaixaDoDeck> t = d.track();  // put there by the deck's load
    carregadas_[static_cast<std::size_t>(p.n - 1)] = t;
    std::array<std::optional<double>, engine::Deck::kHotCues> cues;
    for (const library::HotCue& h : f.hotCues) {
        if (h.hot >= 1 && h.hot <= engine::Deck::kHotCues)
            cues[static_cast<std::size_t>(h.hot - 1)] = h.ms / 1000 * p.sr;
    }
    // The record's memory cue is not read: CUE starts at the first beat.
    d.adotarFaixa(t, p.primeiro, cues);
    d.exitLoop();
    d.jump(p.primeiro, false);
    d.applyTempo();  // the tempo fader carries over from the previous track
    if (ganhoAutomatico_ && f.loudness) {
        // On the mixer's TRIM, so the DJ sees it and can take it from there.
        cabine_.djm.definir("trim", engine::djm::trimAutomatico(*f.loudness, referenciaLufs_), p.n);
    }

    e.painel->definirTitulo(tituloDoPlayer(f));
    tirarFoto(p.n, p.faixa);
    --pendentes_;
    if (!aviso.empty()) avisar({});  // a load that worked clears the notice of one that did not
    if (p.feito) p.feito("");
    emit("carregou");
}

void CarregadorDeFaixas::falhar(Pedido& p, std::string texto) {
    --pendentes_;
    avisar(texto);
    if (p.feito) p.feito(texto);
    emit("carregou");
}

bool CarregadorDeFaixas::recusar(Pedido& p) {
    if (p.forcar || emDeckTocando_ || !cabine_.decks(p.n)->deck->playing()) return false;
    recusada_ = p.faixa;
    deckRecusado_ = p.n;
    falhar(p, "CDJ " + std::to_string(p.n) + " está tocando: \"" + p.faixa->titulo +
                  "\" não foi carregada. Pause o deck, ou segure Shift para carregar mesmo assim.");
    emit("recusou");
    return true;
}

void CarregadorDeFaixas::avisar(std::string texto) {
    aviso = std::move(texto);
    emit("aviso");
}

std::shared_ptr<library::Faixa> CarregadorDeFaixas::naMesa(int n) const {
    const Cabine::EntradaDeDeck* e = cabine_.decks(n);
    if (!e) return nullptr;
    const auto carregada = carregadas_[static_cast<std::size_t>(n - 1)].lock();
    if (!carregada || carregada != e->deck->track()) return nullptr;
    return ondas_[static_cast<std::size_t>(n - 1)].faixa;
}

std::shared_ptr<library::Faixa> CarregadorDeFaixas::faixaRef() const {
    if (cabine_.A.playing()) return naMesa(1);
    if (cabine_.B.playing()) return naMesa(2);
    return naMesa(ultimo_);
}

const OndaDoDeck& CarregadorDeFaixas::onda(int n) const {
    static const OndaDoDeck vazia;
    if (n < 1 || n > 2 || !naMesa(n)) return vazia;
    return ondas_[static_cast<std::size_t>(n - 1)];
}

void CarregadorDeFaixas::tirarFoto(int n, std::shared_ptr<library::Faixa> f) {
    OndaDoDeck& o = ondas_[static_cast<std::size_t>(n - 1)];
    o.ondas = f->ondas;  // in memory, or null until the store's thread has read them
    o.bpm = f->bpm;
    o.primeiroMs = f->primeiroMs;
    o.compassoMs = f->compasso();
    o.camelot = camelotDe(*f);
    o.titulo = f->titulo;
    o.faixa = f;
    if (o.ondas || !f->temOndas) return;
    // The one read of the waveforms for this load, off the UI thread; the
    // strip shows them when they come, if the deck still holds the record.
    const library::Faixa& faixa = *f;
    biblioteca_.ondas(
        faixa, [this, vivo = vivo_.sinal(), n, f = std::move(f)](std::shared_ptr<const library::OndasCdj> lidas) {
            if (!vivo || naMesa(n) != f || !lidas) return;
            ondas_[static_cast<std::size_t>(n - 1)].ondas = std::move(lidas);
            emit("ondas");
        });
}

void CarregadorDeFaixas::escreverCues(int n) {
    const std::shared_ptr<library::Faixa> f = naMesa(n);
    if (!f) return;
    const engine::Deck& d = *cabine_.decks(n)->deck;
    const double sr = d.track()->sr;
    auto ms = [sr](double pos) { return pos / sr * 1000; };
    std::vector<library::HotCue> novas;
    for (int slot = 0; slot < engine::Deck::kHotCues; ++slot) {
        const auto& pos = d.hotCues()[static_cast<std::size_t>(slot)];
        if (!pos) continue;
        library::HotCue h{slot + 1, ms(*pos), {}};
        for (const library::HotCue& antes : f->hotCues) {
            // Whole microseconds: a cue moved by exactly 60 ms must not pass for 59.999…
            if (antes.hot == h.hot && std::llround(std::abs(antes.ms - h.ms) * 1000) < kMsDoMesmoNome * 1000) {
                h.nome = antes.nome;
                h.cor = antes.cor;
            }
        }
        novas.push_back(std::move(h));
    }
    f->hotCues = std::move(novas);
    f->cuesAuto = false;  // set by hand: a later analysis keeps them
    f->memoria = {library::MemoriaCue{ms(d.cuePoint())}};
    biblioteca_.guardar(*f);
    emit("cues");
}

void CarregadorDeFaixas::gradeMudou(const std::shared_ptr<library::Faixa>& f) {
    for (int n = 1; n <= 2; ++n) {
        if (!f || naMesa(n) != f) continue;
        engine::Deck& d = *cabine_.decks(n)->deck;
        OndaDoDeck& o = ondas_[static_cast<std::size_t>(n - 1)];
        o.bpm = f->bpm;
        o.primeiroMs = f->primeiroMs;
        o.compassoMs = f->compasso();
        d.track()->bpm = f->bpm > 0 ? f->bpm : kBpmSemAnalise;
        d.track()->firstBeat = f->primeiroMs / 1000 * d.track()->sr;
        d.track()->analyzed = f->bpm > 0;
        d.applyTempo();
        emit("ondas");
        if (!d.track()->audio) continue;
        auto p = std::make_shared<Pedido>();
        p->n = n;
        p->faixa = f;
        p->audio = d.track()->audio;
        p->sr = d.track()->sr;
        p->bpm = d.track()->bpm;
        p->primeiro = d.track()->firstBeat;
        p->adotar = d.track();
        picos_.enviar({std::move(p), {}});
    }
}

void CarregadorDeFaixas::adotarAnalise() {
    const std::shared_ptr<library::Faixa> f = biblioteca_.ultimaAnalisada;
    if (!f) return;
    for (int n = 1; n <= 2; ++n) {
        if (naMesa(n) != f) continue;
        const engine::Deck& d = *cabine_.decks(n)->deck;
        tirarFoto(n, f);
        emit("ondas");
        if (!f->pronta() || !(f->bpm > 0) || d.track()->analyzed || !d.track()->audio) continue;
        auto p = std::make_shared<Pedido>();
        p->n = n;
        p->faixa = f;
        p->audio = d.track()->audio;
        p->sr = d.track()->sr;
        p->bpm = f->bpm;
        p->primeiro = f->primeiroMs / 1000 * p->sr;
        p->adocao = true;
        p->adotar = d.track();
        picos_.enviar({std::move(p), {}});
    }
}

}  // namespace zunda::app
