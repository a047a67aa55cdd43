/*
 * Measures what the decks cost and how long a track takes to load. The scenarios render a groove
 * or a given track through real processors and deck outputs, timed in the thread's CPU time. The
 * load measurements use the wall clock instead, since workers share the job and the wait itself is
 * the result. In those, the calling thread must run the UI queue by hand, or the callbacks they
 * wait for would not arrive.
 */
#include "engine/deck/BenchDoDeck.h"

#include <time.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>

#include "engine/AudioContext.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"
#include "engine/OfflineRenderer.h"
#include "engine/deck/ProcessadorDoDeck.h"
#include "engine/deck/SaidaDoDeck.h"
#include "platform/Decodificador.h"

namespace zunda::engine {

namespace {

using Relogio = std::chrono::steady_clock;

double msDesde(Relogio::time_point t0) {
    return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

// CPU time of the calling thread: on a busy or shared machine the wall clock
// would also count other programs' turns, and the render runs on this thread alone.
double cpuDaThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Deterministic noise for the hats.
struct Ruido {
    // The state must not be 0: shifts and xors would then yield 0 for good.
    std::uint32_t s = 0x2545F491u;
    float operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 gives 0 to 2, so the result lies between -1 and 1.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

}  // namespace

// The first entry must stay the warm-up, because bench() runs it and drops its result. Where the
// rate is 0.94, the second deck plays at 2 - 0.94 = 1.06, so both decks are off their normal
// speed.
const std::vector<Cenario>& cenariosDoBench() {
    static const std::vector<Cenario> lista = {
        {"aquecimento", 1, false, 1},
        {"1 deck, sem keylock", 1, false, 1},
        {"2 decks, sem keylock", 2, false, 1},
        {"2 decks + KEYLOCK (pior caso)", 2, true, 0.94, KeylockQualidade::Alta},
        {"2 decks + KEYLOCK rápido", 2, true, 0.94, KeylockQualidade::Rapido},
    };
    return lista;
}

PonteiroDoAudio grooveDeTeste(double sr, double segundos) {
    const auto n = static_cast<std::size_t>(segundos * sr);
    auto t = std::make_shared<AudioDaFaixa>(2, n, sr);
    auto& l = t->channels[0];
    auto& r = t->channels[1];
    // Frames per beat: 22500 at 48000 Hz.
    const double beat = 60.0 / 128 * sr;
    const double pi2 = 2 * std::numbers::pi;
    Ruido ruido;
    // A bass line of sixteenths over four bars, A minor.
    static constexpr double kNotas[] = {55.0, 55.0, 65.41, 55.0, 73.42, 55.0, 82.41, 73.42};
    for (std::size_t i = 0; i < n; ++i) {
        const double pos = static_cast<double>(i) / beat;  // in beats
        const double fase = pos - std::floor(pos);
        const double tb = fase * 60.0 / 128;  // seconds since the beat
        // Kick: a falling sine on every beat.
        const double kick =
            0.8 * std::exp(-tb / 0.09) * std::sin(pi2 * (50 * tb + 90 * 0.03 * (1 - std::exp(-tb / 0.03))));
        // Hats: a noise burst on the off-beat, a little to the right.
        const double off = fase >= 0.5 ? (fase - 0.5) * 60.0 / 128 : 1.0;
        // In the first half of a beat `off` is a whole second, which takes the envelope down to
        // about e^-83. The noise still advances on each frame, so the sequence depends only on the
        // frame number.
        const double hat = 0.25 * std::exp(-off / 0.012) * ruido();
        // Bass: a sixteenth-note line, silent under the kick.
        const auto dezesseis = static_cast<std::int64_t>(pos * 4);
        // Seconds since the sixteenth began; one lasts 15/128 s. At pos = 1.3, pos * 4 is 5.2:
        // sixteenth 5, about 0.023 s into it.
        const double t16 = (pos * 4 - std::floor(pos * 4)) * 15.0 / 128;
        const double f = kNotas[dezesseis % 8];
        const double bass = (dezesseis % 4 == 0 ? 0.0 : 0.3) * std::exp(-t16 / 0.08) * std::sin(pi2 * f * t16) +
                            (dezesseis % 4 == 0 ? 0.0 : 0.1) * std::sin(pi2 * 2 * f * t16);
        l[i] = static_cast<float>(kick + bass + 0.7 * hat);
        r[i] = static_cast<float>(kick + bass + 1.0 * hat);
    }
    return t;
}

namespace {

// The scenario's graph: every deck's output into one gain of 1 / decks on the master bus.
class Palco final : public FonteDeSom {
public:
    // The max keeps the division defined for a scenario with no decks.
    Palco(AudioContext& ctx, int decks) : master_(ctx, 1.0f / static_cast<float>(std::max(1, decks))) {}

    // Each output refers to its processor. Holding them by pointer keeps those addresses fixed
    // while the vector grows, and declaring `outs` second destroys the outputs first.
    std::vector<std::unique_ptr<ProcessadorDoDeck>> nodes;
    std::vector<std::unique_ptr<SaidaDoDeck>> outs;

    void render(const Quantum& q, BlocoDeAudio& master, BlocoDeAudio&) noexcept override {
        // mixFrom() adds to the block, so without this clear the previous quantum would remain in
        // the mix.
        mix_.clear(2);
        for (auto& out : outs)
            mix_.mixFrom(out->render(q));
        master_.process(mix_, saida_);
        master.mixFrom(saida_);
    }

private:
    Gain master_;
    BlocoDeAudio mix_;
    BlocoDeAudio saida_;
};

}  // namespace

ResultadoCenario rodarCenario(const Cenario& c, const PonteiroDoAudio& track) {
    const double sr = track->sampleRate;
    AudioContext ctx(sr);
    OfflineRenderer renderer(ctx);
    Palco palco(ctx, c.decks);
    // Everything given at construction: a command posted now would not be
    // applied before the first quantum of an offline render.
    for (int d = 0; d < c.decks; ++d) {
        auto chans = std::make_shared<AudioDaFaixa>();
        chans->sampleRate = sr;
        // A mono track feeds both sides, since ch % 1 is 0 for either channel.
        for (std::size_t ch = 0; ch < 2; ++ch)
            chans->channels.push_back(track->channels[ch % track->channels.size()]);
        OpcoesDoProcessador o;
        o.chans = std::move(chans);
        o.keylock = c.keylock;
        o.keylockQualidade = c.qualidade;
        o.play = true;
        // Deck 0 takes the scenario's rate and the others its mirror around 1.
        o.rate = d == 0 ? c.rate : 2 - c.rate;
        palco.nodes.push_back(std::make_unique<ProcessadorDoDeck>(sr, std::move(o)));
        palco.outs.push_back(std::make_unique<SaidaDoDeck>(ctx, *palco.nodes.back()));
    }

    // Rendered a second at a time: the output buffers are reused rather than
    // one 20-second buffer faulted in page by page during the measurement.
    const auto total = static_cast<std::size_t>(kSegundosPorCenario * sr);
    // One second of frames. At 48000 Hz the 960000 frames are rendered in 20 pieces.
    const auto trecho = static_cast<std::size_t>(sr);
    double soma = 0;
    std::size_t contados = 0;
    double ms = 0;
    for (std::size_t feito = 0; feito < total; feito += trecho) {
        const std::size_t n = std::min(trecho, total - feito);
        const double t0 = cpuDaThreadMs();
        const OfflineRenderer::Result r = renderer.render(palco, n);
        // Only the render lies between the two clock readings; the level sum and the report
        // draining below are not counted.
        ms += cpuDaThreadMs() - t0;
        // The sampling grid carries on across pieces: the second piece at 48000 Hz starts at i =
        // 15, as 48015 is the next multiple of 97.
        const auto& left = r.master.channels[0];
        // Every 97th sample of the whole render.
        for (std::size_t i = (97 - feito % 97) % 97; i < n; i += 97) {
            soma += static_cast<double>(left[i]) * left[i];
            ++contados;
        }
        // No Deck owns these processors, so their reports are taken and dropped here between
        // pieces.
        for (auto& node : palco.nodes)
            while (node->takeReport()) {
            }
    }

    ResultadoCenario r;
    r.cenario = c.cenario;
    r.ms = ms;
    // 200 ms for 20 s of audio gives 100 times real time and 1 percent of a core. The floor avoids
    // dividing by a measured 0.
    r.xTempoReal = kSegundosPorCenario * 1000 / std::max(ms, 1e-6);
    r.cpu = 100 * ms / (kSegundosPorCenario * 1000);
    r.rms = contados ? std::sqrt(soma / static_cast<double>(contados)) : 0;
    r.vale = r.rms > 0.01;
    return r;
}

std::vector<ResultadoCenario> bench(const PonteiroDoAudio& track) {
    std::vector<ResultadoCenario> resultados;
    const auto& lista = cenariosDoBench();
    rodarCenario(lista.front(), track);  // warm-up: caches, page faults, frequency scaling
    for (std::size_t i = 1; i < lista.size(); ++i)
        resultados.push_back(rodarCenario(lista[i], track));
    return resultados;
}

ResultadoCarregamento benchCarregamento(Deck& deck, const platform::Decodificador& decodificador,
                                        analysis::TrackAnalyzer& analyzer, platform::KeyValueStore& store,
                                        platform::ManualDispatcher& ui, const std::filesystem::path& file) {
    ResultadoCarregamento r;
    (void)store.remove(analysis::Analyzer::kCacheKey);  // an error is ignored

    const auto t0 = Relogio::now();
    // This decode is only for the timing. The load below decodes the file again, so analiseMs
    // includes a decode as well.
    const platform::AudioDecodificado d = decodificador.decodificar(file);
    r.decodeMs = msDesde(t0);
    if (!d.ok()) {
        r.erro = d.erro;
        return r;
    }
    r.duracao = d.duracao();

    const auto t1 = Relogio::now();
    // Three states: no value while loading, an empty text once loaded, any other text is the
    // error.
    std::optional<std::string> carregou;
    deck.load(file, analyzer, [&](const std::string& erro) { carregou = erro; });
    for (int i = 0; i < 400; ++i) {
        ui.runPending();
        if (carregou && !carregou->empty()) {
            r.erro = *carregou;
            return r;
        }
        // Both are required: the analysed track must be on the deck and the load callback must
        // have run.
        if (deck.track() && deck.track()->analyzed && carregou) {
            r.analisou = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // If the wait ran out, `analisou` stays false and this is only the time waited.
    r.analiseMs = msDesde(t1);
    // A 240 s track gives 300 / 240 = 1.25, so 400 ms of decoding becomes 500 ms. An unknown
    // duration gives 0.
    const double escala = r.duracao > 0 ? 300 / r.duracao : 0;
    r.decode5min = r.decodeMs * escala;
    r.analise5min = r.analiseMs * escala;
    return r;
}

ResultadoTocavel benchTocavel(Deck& deck, platform::ManualDispatcher& ui, const std::filesystem::path& file,
                              std::shared_ptr<FaixaDoDeck> t, const std::function<void()>& naUi) {
    ResultadoTocavel r;
    int analisadas = 0;
    const auto token = deck.on("analyzed", [&] { ++analisadas; });
    AudioContext& ctx = deck.ctx;
    // Plays the audio callback's part on this thread, with the deck's output rendered between
    // beginQuantum() and endQuantum().
    auto quantum = [&] {
        ctx.beginQuantum();
        deck.out.render(Quantum{ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()});
        ctx.endQuantum();
    };
    std::optional<std::string> tocavel, completa;
    // Read now, because `t` is moved into the call below.
    const double inicio = t->firstBeat;
    const auto t0 = Relogio::now();
    deck.carregarConhecida(
        file, std::move(t),
        [&](const std::string& erro) {
            tocavel = erro;
            if (!erro.empty()) return;
            naUi();
            // The jump also starts playback. naUi() runs before it, so its time counts in
            // tocavelMs.
            deck.jump(inicio, true);
        },
        [&](const std::string& erro) {
            completa = erro;
            r.completoMs = msDesde(t0);
        });
    bool tocou = false;
    // Ends once the deck has played and the whole file has arrived, in either order.
    for (int i = 0; i < 10000 && !(tocou && completa); ++i) {
        ui.runPending();
        if (tocavel && !tocavel->empty()) {
            r.erro = *tocavel;
            break;
        }
        if (tocavel && !tocou) {
            // The audio thread's turn: the load, the jump and PLAY, then one more quantum.
            quantum();
            quantum();
            // Being marked as playing is not enough: the playhead must have moved past the point
            // it was sent to.
            if (deck.processador().state().playing && deck.processador().state().pos > inicio) {
                tocou = true;
                r.tocavelMs = msDesde(t0);
            }
            // Skips the sleep, so a deck about to start is not charged an extra millisecond per
            // look.
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (r.erro.empty() && !tocou) r.erro = "a faixa não tocou em 10 s";
    if (r.erro.empty() && completa && !completa->empty()) r.erro = *completa;
    // The grid came with the track, so a single "analyzed" event means the deck analysed it
    // itself.
    r.analisouNoDeck = analisadas > 0;
    // The listener refers to a local counter and must go before this function returns.
    deck.off(token);
    return r;
}

}  // namespace zunda::engine
