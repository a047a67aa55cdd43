#pragma once
// Decoding for deck loads, off the UI thread: one worker thread decodes files in order and posts each result back to
// the UI thread. A five-minute MP3 takes a fraction of a second; the UI never waits. A load that can play as it
// decodes gets the first seconds first (decodificarEmFluxo), a few milliseconds after it asked.
//
// Thread rules: construction, decode() and destruction on the UI thread; the
// callbacks run on the UI thread through the dispatcher, never after destruction.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/deck/AudioDaFaixa.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/Vivo.h"

namespace zunda::engine {

class DecodificadorDoDeck {
public:
    // A decoded file ready for a deck: the processor's channels (the first two)
    // and the mono mix for the analysis, both made on the worker.
    struct Result {
        PonteiroDoAudio audio;
        std::vector<float> mono;  // (L + R) / 2 per frame
        double sr = 44100;
        std::string erro;  // empty on success
    };
    using Done = std::function<void(Result)>;

    // The first seconds handed over while the file decodes on: a deck can play
    // them long before the whole file is there.
    static constexpr double kSegundosDoInicio = 10;
    // The start of a file decoding on: the first kSegundosDoInicio seconds
    // (both channels, a mono file doubled) and the length the file announces.
    struct Inicio {
        PonteiroDoAudio audio;
        double sr = 44100;
        std::size_t quadrosPrevistos = 0;  // 0: unknown
        bool completo = false;             // the whole file: no more will come
    };
    using Comecou = std::function<void(Inicio)>;

    // `decodificador` outlives the DecodificadorDoDeck; its rate should be the context's.
    DecodificadorDoDeck(platform::Dispatcher& dispatcher, const platform::Decodificador& decodificador);
    // Lets the file in progress finish, drops the queued ones, joins the worker.
    ~DecodificadorDoDeck();
    DecodificadorDoDeck(const DecodificadorDoDeck&) = delete;
    DecodificadorDoDeck& operator=(const DecodificadorDoDeck&) = delete;

    void decode(std::filesystem::path file, Done done);
    // Decodes block by block for a deck that plays as it decodes: `comecou`
    // gets the first seconds (or the whole of a shorter file), then `done` the
    // whole file, two channels, without the mono mix. A failure before the
    // start reaches only `done`; one after it hands `done` what decoded, with
    // the error.
    void decodificarEmFluxo(std::filesystem::path file, Comecou comecou, Done done);

private:
    struct Job {
        std::filesystem::path file;
        Done done;
        Comecou comecou;  // set: decoded in blocks (decodificarEmFluxo)
    };
    void run(Job& job);
    Result prepare(const std::filesystem::path& file) const;
    Result emFluxo(const std::filesystem::path& file, const Comecou& comecou) const;

    platform::Dispatcher& dispatcher_;
    const platform::Decodificador& decodificador_;
    platform::Vivo vivo_;  // UI thread only: false once destroyed

    platform::FilaDeTrabalho<Job> worker_{[this](Job& job) { run(job); }};
};

}  // namespace zunda::engine
