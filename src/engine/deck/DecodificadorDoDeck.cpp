#include "engine/deck/DecodificadorDoDeck.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/Threads.h"

namespace zunda::engine {

DecodificadorDoDeck::DecodificadorDoDeck(platform::Dispatcher& dispatcher, const platform::Decodificador& decodificador)
    : dispatcher_(dispatcher), decodificador_(decodificador) {}

DecodificadorDoDeck::~DecodificadorDoDeck() {
    vivo_.encerrar();
}

void DecodificadorDoDeck::decode(std::filesystem::path file, Done done) {
    worker_.enviar({std::move(file), std::move(done), {}});
}

void DecodificadorDoDeck::decodificarEmFluxo(std::filesystem::path file, Comecou comecou, Done done) {
    worker_.enviar({std::move(file), std::move(done), std::move(comecou)});
}

namespace {

// Gathers the blocks into two channels and hands the first seconds over once.
class Juntar final : public platform::ReceptorDeBlocos {
public:
    explicit Juntar(std::function<void(DecodificadorDoDeck::Inicio)> entregar) : entregar_(std::move(entregar)) {}

    void inicio(int taxa, int canais, std::size_t quadrosPrevistos) override {
        (void)canais;
        taxa_ = taxa;
        previstos_ = quadrosPrevistos;
        inicio_ = static_cast<std::size_t>(DecodificadorDoDeck::kSegundosDoInicio * taxa);
        // A little over the announced length: most files need no reallocation.
        const std::size_t reserva = quadrosPrevistos + quadrosPrevistos / 50 + static_cast<std::size_t>(taxa);
        for (auto& c : canais_)
            c.reserve(reserva);
    }

    bool bloco(std::span<const float* const> canais, std::size_t n) override {
        const float* l = canais.front();
        const float* r = canais.size() > 1 ? canais[1] : l;
        canais_[0].insert(canais_[0].end(), l, l + n);
        canais_[1].insert(canais_[1].end(), r, r + n);
        if (!entregue_ && canais_[0].size() >= inicio_) entregar(inicio_);
        return true;
    }

    // Hands the first `quadros` over (a copy: the worker goes on appending).
    void entregar(std::size_t quadros, bool completo = false) {
        entregue_ = true;
        auto t = std::make_shared<AudioDaFaixa>();
        t->sampleRate = taxa_;
        for (const auto& c : canais_)
            t->channels.emplace_back(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(quadros));
        entregar_({std::move(t), static_cast<double>(taxa_), previstos_, completo});
    }

    bool entregue() const { return entregue_; }
    std::array<std::vector<float>, 2>& canais() { return canais_; }

private:
    std::function<void(DecodificadorDoDeck::Inicio)> entregar_;
    std::array<std::vector<float>, 2> canais_;
    int taxa_ = 44100;
    std::size_t previstos_ = 0;
    std::size_t inicio_ = 0;
    bool entregue_ = false;
};

}  // namespace

DecodificadorDoDeck::Result DecodificadorDoDeck::emFluxo(const std::filesystem::path& file,
                                                         const Comecou& comecou) const {
    platform::exigirForaDaThreadDaUi();  // decodes the whole file
    Juntar juntar([&](Inicio i) {
        dispatcher_.post([vivo = vivo_.sinal(), comecou, i = std::make_shared<Inicio>(std::move(i))] {
            if (vivo) comecou(std::move(*i));
        });
    });
    const platform::FimDaDecodificacao fim = decodificador_.decodificarEmBlocos(file, juntar);
    Result r;
    r.sr = fim.taxa;
    const std::size_t quadros = juntar.canais()[0].size();
    if (!fim.ok() && (!juntar.entregue() || quadros == 0)) {
        r.erro = fim.erro;
        return r;
    }
    if (fim.ok() && quadros == 0) {
        r.erro = "não consegui decodificar " + file.filename().string() + ": o arquivo não tem áudio";
        return r;
    }
    if (!juntar.entregue()) juntar.entregar(quadros, true);  // shorter than the start: the whole is the start
    if (!fim.ok()) r.erro = fim.erro;
    auto audio = std::make_shared<AudioDaFaixa>();
    audio->sampleRate = fim.taxa;
    for (auto& c : juntar.canais())
        audio->channels.push_back(std::move(c));
    r.audio = std::move(audio);
    return r;
}

DecodificadorDoDeck::Result DecodificadorDoDeck::prepare(const std::filesystem::path& file) const {
    platform::exigirForaDaThreadDaUi();  // decodes the whole file
    platform::AudioDecodificado d = decodificador_.decodificar(file);
    Result r;
    r.sr = d.taxa;
    if (!d.ok() || d.quadros() == 0) {
        r.erro = d.ok() ? "não consegui decodificar " + file.filename().string() + ": o arquivo não tem áudio" : d.erro;
        return r;
    }
    auto audio = std::make_shared<AudioDaFaixa>();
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

void DecodificadorDoDeck::run(Job& job) {
    auto result = std::make_shared<Result>(job.comecou ? emFluxo(job.file, job.comecou) : prepare(job.file));
    // The flag is read on the UI thread, where the destructor also runs.
    dispatcher_.post([vivo = vivo_.sinal(), done = std::move(job.done), result] {
        if (vivo) done(std::move(*result));
    });
}

}  // namespace zunda::engine
