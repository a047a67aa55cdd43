#pragma once
// The booth as the program builds it, over an output that is never started:
// the test renders quanta itself through the output's own path, so the decks
// move only when it says so.

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "app/QtClock.h"
#include "app/QtDispatcher.h"
#include "app/cabine/Cabine.h"
#include "engine/AudioContext.h"
#include "engine/BlocoDeAudio.h"
#include "engine/SaidaDeSom.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/rtaudio/DispositivosDoSistema.h"

namespace zunda::testing {

struct CabineDeTeste {
    // The output the program opens, never started here.
    static platform::DispositivosDeSaida semPlaca() {
        platform::DispositivosDeSaida d = platform::dispositivosDoSistema();
        d.abrirPlaca = [](double, std::string& erro) {
            erro = "sem placa nos testes";
            return std::unique_ptr<platform::DispositivoDeAudio>();
        };
        d.abrirPlacaCom = nullptr;
        return d;
    }

    engine::AudioContext ctx;
    engine::SaidaDeSom saida{ctx, semPlaca()};
    QObject ancora;
    app::QtClock relogio{&ancora};
    app::QtDispatcher despachante{&ancora};
    platform::DecodificadorFFmpeg decodificador{44100};
    app::Cabine cabine{saida, relogio, despachante, decodificador};

    // Renders `segundos` of the master (left channel kept in `master`), then
    // lets the decks read their reports.
    void tocar(double segundos) {
        const int quanta = static_cast<int>(segundos * ctx.sampleRate() / engine::kQuantumFrames);
        engine::BlocoDeAudio m, f;
        for (int i = 0; i < quanta; ++i) {
            saida.engine().renderQuantum(m, f);
            master.insert(master.end(), m.data[0], m.data[0] + engine::kQuantumFrames);
        }
        cabine.A.receberRelatorios();
        cabine.B.receberRelatorios();
    }
    std::vector<float> master;

    // What the collection loader does: the audio to the processor, and a track with its grid.
    static void carregar(engine::Deck& d, std::vector<float> amostras, double bpm = 120) {
        auto audio = std::make_shared<engine::AudioDaFaixa>();
        audio->sampleRate = 44100;
        audio->channels = {amostras, amostras};
        auto t = std::make_shared<engine::FaixaDoDeck>();
        t->frames = static_cast<std::int64_t>(amostras.size());
        t->sr = 44100;
        t->duration = static_cast<double>(t->frames) / 44100;
        t->bpm = bpm;
        t->analyzed = bpm > 0;
        t->audio = audio;
        d.carregarAudio(audio);
        d.adotarFaixa(t);
        d.applyTempo();
    }
};

}  // namespace zunda::testing
