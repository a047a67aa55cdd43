// Deck: construction, reports, the live playhead, loading and the transport.
// Cues, loops and tempo/sync live in CuesDoDeck.cpp, LoopsDoDeck.cpp, SyncDoDeck.cpp.
#include "engine/deck/Deck.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Threads.h"

namespace zunda::engine {

Deck::Deck(AudioContext& context, std::string deckLetter, platform::Clock& clock, platform::Dispatcher& dispatcher,
           const platform::Decodificador& decodificador)
    : letter(std::move(deckLetter)),
      ctx(context),
      node_(context.sampleRate()),
      out(context, node_),
      clock_(clock),
      dispatcher_(dispatcher),
      decoder_(dispatcher, decodificador) {
    platform::exigirThreadDaUi();
    poll_ = clock_.setInterval(kReportPollMs, [this] { receberRelatorios(); });
}

Deck::~Deck() {
    vivo_.encerrar();
    clock_.cancel(poll_);
    pararVigia();
}

// ---- Derived values.

double Deck::livePos() const {
    if (!track_) return 0;
    const double dt = ctx.currentTime() - posAt_.value_or(0);
    double p = pos_ + curRate_ * dt * track_->sr;
    const double len = loop_.end - loop_.start;
    if (loop_.active && len > deck::PassoDaLeitura::kMinWrap) {
        if (p >= loop_.end || p < loop_.start)
            p = loop_.start + (p - loop_.start - std::floor((p - loop_.start) / len) * len);
    }
    return std::clamp(p, 0.0, std::max(0.0, static_cast<double>(track_->frames - 1)));
}

double Deck::bpm() const {
    return track_ ? track_->bpm * (1 + tempo_ / 100) : 0;
}

double Deck::beatLen() const {
    return track_ && track_->bpm > 0 ? (60 / track_->bpm) * track_->sr : 0;
}

double Deck::beatIndex(double p) const {
    const double len = beatLen();
    return len == 0 ? 0 : (p - track_->firstBeat) / len;
}

double Deck::beatPos(double idx) const {
    return (track_ ? track_->firstBeat : 0) + idx * beatLen();
}

double Deck::nearestBeat(double p) const {
    if (beatLen() == 0) return p;
    return beatPos(std::floor(beatIndex(p) + 0.5));  // halves to the later beat
}

double Deck::q(double p) const {
    return quantize_ && track_ && track_->analyzed ? nearestBeat(p) : p;
}

// ---- Commands and reports.

void Deck::send(ComandoDoDeck message) {
    platform::exigirThreadDaUi();
    message.seq = ++seq_;
    node_.post(std::move(message));
    ajustarSondagem();
}

void Deck::ajustarSondagem() {
    const bool rapido = playing_ || seqRespondido_ < seq_;
    if (rapido == pollRapido_) return;
    pollRapido_ = rapido;
    clock_.cancel(poll_);
    poll_ = clock_.setInterval(rapido ? kReportPollMs : kReportPollParadoMs, [this] { receberRelatorios(); });
}

void Deck::receberRelatorios() {
    platform::exigirThreadDaUi();
    while (auto r = node_.takeReport()) {
        if (r->type == RelatoDoDeck::Type::Pos) tratarRelatorio(*r);
        // A released track is simply dropped here, off the audio thread.
    }
    ajustarSondagem();
}

void Deck::tratarRelatorio(const RelatoDoDeck& r) {
    seqRespondido_ = std::max(seqRespondido_, r.seq);
    if (r.seq >= seq_) {
        pos_ = r.pos;
        posAt_ = r.t;
        playing_ = r.playing;
        curRate_ = r.rate;
        slipPos_ = r.slipPos;
    }
    if (r.ended) emit("ended");
}

// ---- Loading.

void Deck::carregarAudio(PonteiroDoAudio audio, bool parcial) {
    platform::exigirThreadDaUi();
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Load);
    c.track = std::move(audio);
    c.parcial = parcial;
    node_.post(std::move(c));  // not numbered: it changes no state the Deck mirrors by number
}

void Deck::estenderAudio(PonteiroDoAudio audio, bool parcial) {
    platform::exigirThreadDaUi();
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Estender);
    c.track = std::move(audio);
    c.parcial = parcial;
    node_.post(std::move(c));
}

// The track goes on the deck: the processor's load stops the platter at frame 0.
void Deck::tomar(std::shared_ptr<FaixaDoDeck> t, PonteiroDoAudio audio, bool parcial) {
    t->audio = audio;
    carregarAudio(std::move(audio), parcial);
    track_ = std::move(t);
    pos_ = 0;
    posAt_ = ctx.currentTime();
    curRate_ = 0;
    cuePoint_ = 0;
    hotCues_.fill(std::nullopt);
    loop_.active = false;
    adjust_ = AjusteDeLoop::Nenhum;
    playing_ = false;
    emit("load");
}

void Deck::carregarConhecida(const std::filesystem::path& file, std::shared_ptr<FaixaDoDeck> t,
                             std::function<void(const std::string& erro)> tocavel,
                             std::function<void(const std::string& erro)> completa) {
    platform::exigirThreadDaUi();
    auto comecou = std::make_shared<bool>(false);
    auto inteiro = std::make_shared<bool>(false);  // the start was the whole file
    std::weak_ptr<FaixaDoDeck> nossa = t;
    decoder_.decodificarEmFluxo(
        file,
        [this, t, tocavel, comecou, inteiro](DecodificadorDoDeck::Inicio i) {
            *comecou = true;
            *inteiro = i.completo;
            t->sr = i.sr;
            t->frames = static_cast<std::int64_t>(std::max(i.audio->length(), i.completo ? 0 : i.quadrosPrevistos));
            t->duration = static_cast<double>(t->frames) / i.sr;
            tomar(t, std::move(i.audio), !i.completo);
            if (tocavel) tocavel("");
        },
        [this, nossa, tocavel, completa, comecou, inteiro](DecodificadorDoDeck::Result r) {
            if (!*comecou) {
                if (tocavel) tocavel(r.erro.empty() ? "o arquivo não tem áudio" : r.erro);
                return;
            }
            const auto ainda = nossa.lock();
            if (!ainda || ainda != track_ || !r.audio) return;  // another track came meanwhile
            if (!*inteiro) {
                ainda->frames = static_cast<std::int64_t>(r.audio->length());
                ainda->duration = static_cast<double>(ainda->frames) / r.sr;
                ainda->audio = r.audio;
                estenderAudio(std::move(r.audio));
            }
            if (completa) completa(r.erro);
        });
}

void Deck::load(const std::filesystem::path& file, analysis::TrackAnalyzer& analyzer,
                std::function<void(const std::string& erro)> done) {
    platform::exigirThreadDaUi();
    decoder_.decode(file, [this, file, &analyzer, done = std::move(done)](DecodificadorDoDeck::Result result) {
        aoDecodificar(file, std::move(result), analyzer, done);
    });
}

void Deck::aoDecodificar(const std::filesystem::path& file, DecodificadorDoDeck::Result result,
                         analysis::TrackAnalyzer& analyzer, const std::function<void(const std::string&)>& done) {
    platform::exigirThreadDaUi();
    if (!result.erro.empty()) {
        if (done) done(result.erro);
        return;
    }
    auto t = std::make_shared<FaixaDoDeck>();
    const NomeDaFaixa nome = parseName(file.filename().string());
    t->name = nome.name;
    t->artist = nome.artist;
    t->file = file;
    t->frames = static_cast<std::int64_t>(result.audio->length());
    t->sr = result.sr;
    t->duration = static_cast<double>(t->frames) / result.sr;
    tomar(t, std::move(result.audio), false);

    const platform::Vivo::Sinal vivo = vivo_.sinal();
    std::weak_ptr<FaixaDoDeck> loaded = t;
    analyzer.analyze(std::move(result.mono), result.sr, analysis::Analyzer::key(file),
                     [this, vivo, loaded](analysis::AnalysisResult r) {
                         const auto still = loaded.lock();
                         if (!vivo || !still || still != track_) return;
                         if (r.erro) return;  // the analysis failed: the track stays unanalysed
                         still->bpm = r.bpm;
                         still->firstBeat = r.firstBeat;
                         still->confidence = r.confidence;
                         still->bucket = r.bucket;
                         still->n = r.n;
                         still->peaks = std::move(r.peaks);
                         still->bands = std::move(r.bands);
                         still->analyzed = true;
                         applyTempo();
                         emit("analyzed");
                     });
    if (done) done("");
}

// ---- Transport.

void Deck::play() {
    if (!track_) return;
    pos_ = livePos();
    posAt_ = ctx.currentTime();
    send(ComandoDoDeck::of(ComandoDoDeck::Type::Play));
    playing_ = true;
    emit("transport");
}

void Deck::pause() {
    pos_ = livePos();
    posAt_ = ctx.currentTime();
    send(ComandoDoDeck::of(ComandoDoDeck::Type::Pause));
    playing_ = false;
    emit("transport");
}

void Deck::togglePlay() {
    if (playing_) {
        pause();
    } else {
        play();
    }
}

void Deck::jump(double p, std::optional<bool> play) {
    const double last = static_cast<double>((track_ ? track_->frames : 1) - 1);
    pos_ = std::max(0.0, std::min(p, last));
    // A jump out of a playing loop leaves it (RELOOP brings it back); kept, the loop would pull the playhead in.
    if (loop_.active && (pos_ < loop_.start || pos_ >= loop_.end)) exitLoop();
    posAt_ = ctx.currentTime();
    auto c = ComandoDoDeck::of(ComandoDoDeck::Type::Jump);
    c.pos = pos_;
    c.play = !play ? PedidoDePlay::Manter : *play ? PedidoDePlay::Play : PedidoDePlay::Pause;
    send(std::move(c));
    if (play) playing_ = *play;
    if (play == false) curRate_ = 0;  // a paused jump stops the platter at once; no need to wait for a report
    emit("transport");
}

}  // namespace zunda::engine
