#include "engine/deck/DeckDecoder.h"

#include <algorithm>
#include <utility>

#include "platform/Threads.h"

namespace zunda::engine {

DeckDecoder::DeckDecoder(platform::Dispatcher& dispatcher, const platform::Decodificador& decodificador)
    : dispatcher_(dispatcher), decodificador_(decodificador) {}

DeckDecoder::~DeckDecoder() {
    vivo_.encerrar();
}

void DeckDecoder::decode(std::filesystem::path file, Done done) {
    worker_.enviar({std::move(file), std::move(done)});
}

DeckDecoder::Result DeckDecoder::prepare(const std::filesystem::path& file) const {
    platform::exigirForaDaThreadDaUi();  // decodes the whole file
    platform::AudioDecodificado d = decodificador_.decodificar(file);
    Result r;
    r.sr = d.taxa;
    if (!d.ok() || d.quadros() == 0) {
        r.erro = d.ok() ? "não consegui decodificar " + file.filename().string() + ": o arquivo não tem áudio" : d.erro;
        return r;
    }
    auto audio = std::make_shared<Track>();
    audio->sampleRate = d.taxa;
    const std::size_t keep = std::min<std::size_t>(2, d.canais.size());
    for (std::size_t c = 0; c < keep; ++c)
        audio->channels.push_back(std::move(d.canais[c]));
    const std::vector<float>& l = audio->channels.front();
    const std::vector<float>& rr = audio->channels.back();  // the first again for a mono file
    r.mono.resize(l.size());
    for (std::size_t i = 0; i < l.size(); ++i)
        r.mono[i] = (l[i] + rr[i]) * 0.5f;
    r.audio = std::move(audio);
    return r;
}

void DeckDecoder::run(Job& job) {
    auto result = std::make_shared<Result>(prepare(job.file));
    // The flag is read on the UI thread, where the destructor also runs.
    dispatcher_.post([vivo = vivo_.sinal(), done = std::move(job.done), result] {
        if (vivo) done(std::move(*result));
    });
}

}  // namespace zunda::engine
