#pragma once
// Decoding for deck loads, off the UI thread: one worker thread decodes files in order and posts each result back to
// the UI thread. A five-minute MP3 takes a fraction of a second; the UI never waits.
//
// Thread rules: construction, decode() and destruction on the UI thread; the
// callbacks run on the UI thread through the dispatcher, never after destruction.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/deck/Track.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/Vivo.h"

namespace zunda::engine {

class DeckDecoder {
public:
    // A decoded file ready for a deck: the processor's channels (the first two)
    // and the mono mix for the analysis, both made on the worker.
    struct Result {
        TrackPtr audio;
        std::vector<float> mono;  // (L + R) / 2 per frame
        double sr = 44100;
        std::string erro;  // empty on success
    };
    using Done = std::function<void(Result)>;

    // `decodificador` outlives the DeckDecoder; its rate should be the context's.
    DeckDecoder(platform::Dispatcher& dispatcher, const platform::Decodificador& decodificador);
    // Lets the file in progress finish, drops the queued ones, joins the worker.
    ~DeckDecoder();
    DeckDecoder(const DeckDecoder&) = delete;
    DeckDecoder& operator=(const DeckDecoder&) = delete;

    void decode(std::filesystem::path file, Done done);

private:
    struct Job {
        std::filesystem::path file;
        Done done;
    };
    void run(Job& job);
    Result prepare(const std::filesystem::path& file) const;

    platform::Dispatcher& dispatcher_;
    const platform::Decodificador& decodificador_;
    platform::Vivo vivo_;  // UI thread only: false once destroyed

    platform::FilaDeTrabalho<Job> worker_{[this](Job& job) { run(job); }};
};

}  // namespace zunda::engine
