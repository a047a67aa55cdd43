#pragma once
// A deck on a manual clock and dispatcher, rendered offline quantum by quantum:
// what the Deck tests stand on.

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "DeckRender.h"
#include "analysis/Analyzer.h"
#include "engine/AudioContext.h"
#include "engine/deck/Deck.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::testing {

using engine::Deck;
using engine::FaixaDoDeck;

// Records every job; the test answers them when it likes.
class AnalisadorFalso final : public analysis::TrackAnalyzer {
public:
    struct Job {
        std::vector<float> mono;
        double sr;
        std::optional<std::string> fileKey;
        Done done;
    };
    int analyze(std::vector<float> mono, double sr, std::optional<std::string> fileKey, Done done) override {
        jobs.push_back({std::move(mono), sr, std::move(fileKey), std::move(done)});
        return static_cast<int>(jobs.size());
    }
    std::deque<Job> jobs;
};

struct Mesa {
    engine::AudioContext ctx{44100};
    platform::ManualClock clock;
    platform::ManualDispatcher dispatcher;
    platform::DecodificadorFFmpeg decodificador{44100};
    Deck a{ctx, "A", clock, dispatcher, decodificador};
    Deck b{ctx, "B", clock, dispatcher, decodificador};
    std::vector<std::string> eventos;  // deck A's events, in order

    Mesa() {
        for (const char* e : {"load", "analyzed", "transport", "cue", "loop", "tempo", "ended"})
            a.on(e, [this, e] { eventos.push_back(e); });
    }

    // Renders both decks for `n` quanta and (unless told not to) lets the decks read their reports.
    void quanta(int n, bool ler = true) {
        for (int i = 0; i < n; ++i) {
            ctx.beginQuantum();
            const engine::Quantum q{ctx.quantumFrame(), ctx.quantumTime(), ctx.sampleRate()};
            a.out.render(q);
            b.out.render(q);
            ctx.endQuantum();
        }
        if (!ler) return;
        a.receberRelatorios();
        b.receberRelatorios();
    }

    // What the collection loader does: audio to the processor, a track object
    // with a grid. Without `audio` the track is a constant 0.25.
    static void carregar(Deck& d, std::int64_t frames, double bpm, double firstBeat, bool analyzed,
                         std::vector<float> audio = {}) {
        d.pause();
        if (audio.empty()) audio.assign(static_cast<std::size_t>(frames), 0.25f);
        d.carregarAudio(faixa(std::move(audio)));
        auto t = std::make_shared<FaixaDoDeck>();
        t->frames = frames;
        t->sr = 44100;
        t->duration = double(frames) / 44100;
        t->bpm = bpm;
        t->firstBeat = firstBeat;
        t->analyzed = analyzed;
        d.adotarFaixa(t, firstBeat, {});
        d.exitLoop();
        d.jump(firstBeat, false);
        d.applyTempo();
    }

    int conta(const std::string& e) const { return int(std::count(eventos.begin(), eventos.end(), e)); }
};

}  // namespace zunda::testing
