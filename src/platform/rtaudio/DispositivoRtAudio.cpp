#include "platform/rtaudio/DispositivoRtAudio.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Threads.h"

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace zunda::platform {

namespace {

// Devices that mix or re-route in software: their channel count says nothing
// about the outputs of a card, so they are opened as stereo.
bool dispositivoVirtual(const std::string& nome) {
    for (const char* v : {"default", "pulse", "pipewire", "sysdefault", "dmix", "PulseAudio", "jack"})
        if (nome.find(v) != std::string::npos) return true;
    return false;
}

// Whether the kernel lists any ALSA card. Without one, ALSA's probing of its
// "default" device only prints errors, so it is not tried.
bool haPlacaAlsa() {
#ifdef __linux__
    std::ifstream cartas("/proc/asound/cards");
    if (!cartas) return false;
    std::string linha;
    while (std::getline(cartas, linha))
        if (linha.find("no soundcards") != std::string::npos) return false;
    return true;
#else
    return true;
#endif
}

std::vector<RtAudio::Api> interfaces(const std::string& escolhida) {
    const char* ambiente = std::getenv("ZUNDA_AUDIO_API");
    const std::string pedida = !escolhida.empty() ? escolhida : ambiente ? ambiente : "";
    if (!pedida.empty()) {
        const RtAudio::Api api = RtAudio::getCompiledApiByName(pedida);
        if (api != RtAudio::UNSPECIFIED) return {api};
    }
    std::vector<RtAudio::Api> compiladas;
    RtAudio::getCompiledApi(compiladas);
    std::vector<RtAudio::Api> ordem;
    for (RtAudio::Api api : {RtAudio::LINUX_ALSA, RtAudio::LINUX_PULSE, RtAudio::MACOSX_CORE, RtAudio::WINDOWS_WASAPI})
        for (RtAudio::Api c : compiladas)
            if (c == api && (api != RtAudio::LINUX_ALSA || haPlacaAlsa())) ordem.push_back(api);
    return ordem;
}

// The period asked for: the options', or ZUNDA_AUDIO_PERIODO when they keep
// the default; always within 64 to 1024 frames.
unsigned int periodo(const OpcoesDaPlaca& opcoes) {
    int p = opcoes.periodo;
    const char* ambiente = std::getenv("ZUNDA_AUDIO_PERIODO");
    if (p == OpcoesDaPlaca{}.periodo && ambiente && *ambiente) p = std::atoi(ambiente);
    return static_cast<unsigned int>(std::clamp(p, 64, 1024));
}

// The rate to build the sound at for a device that lists `taxas` (empty: it
// takes any) and prefers `preferida` (0: none).
unsigned int taxaParaODispositivo(const std::vector<unsigned int>& taxas, unsigned int preferida) {
    const auto aceita = [&taxas](unsigned int t) {
        return taxas.empty() || std::find(taxas.begin(), taxas.end(), t) != taxas.end();
    };
    if (preferida > 0 && aceita(preferida)) return preferida;
    for (unsigned int t : {48000U, 44100U})
        if (aceita(t)) return t;
    return taxas.front();
}

// Keeps the process's pages in memory, so the audio thread does not wait on a
// page fault: only where the limit cannot make later allocations fail.
void travarMemoria() {
#ifdef __linux__
    static const bool travada = [] {
        rlimit limite{};
        if (getrlimit(RLIMIT_MEMLOCK, &limite) != 0 || limite.rlim_cur != RLIM_INFINITY) return false;
        return mlockall(MCL_CURRENT | MCL_FUTURE) == 0;
    }();
    (void)travada;
#endif
}

}  // namespace

double DispositivoRtAudio::taxaPreferida(const OpcoesDaPlaca& o) {
    for (RtAudio::Api api : interfaces(o.interface)) {
        try {
            RtAudio rt(api);
            rt.showWarnings(false);
            if (rt.getDeviceCount() == 0) continue;
            const RtAudio::DeviceInfo info = rt.getDeviceInfo(rt.getDefaultOutputDevice());
            if (!info.probed || info.outputChannels == 0) continue;
            return taxaParaODispositivo(info.sampleRates, info.preferredSampleRate);
        } catch (const std::exception&) {
        }
    }
    return 0;
}

std::unique_ptr<DispositivoRtAudio> DispositivoRtAudio::abrir(double sampleRate, std::string& erro,
                                                              const OpcoesDaPlaca& o) {
    erro.clear();
    for (RtAudio::Api api : interfaces(o.interface)) {
        try {
            auto rt = std::make_unique<RtAudio>(api);
            rt->showWarnings(false);
            if (rt->getDeviceCount() == 0) {
                erro = "nenhuma placa de som";
                continue;
            }
            const unsigned int id = rt->getDefaultOutputDevice();
            const RtAudio::DeviceInfo info = rt->getDeviceInfo(id);
            if (!info.probed || info.outputChannels == 0) {
                erro = "a placa de som padrão não tem saídas";
                continue;
            }
            // A sound server runs at its own rate (JACK at 48 kHz, often) and
            // will not take ours; say so in the DJ's words, not the library's.
            const auto taxa = static_cast<unsigned int>(sampleRate);
            if (!info.sampleRates.empty() &&
                std::find(info.sampleRates.begin(), info.sampleRates.end(), taxa) == info.sampleRates.end()) {
                erro = info.name + " está a " +
                       std::to_string(taxaParaODispositivo(info.sampleRates, info.preferredSampleRate)) +
                       " Hz e o som do Zunda DJ foi montado a " + std::to_string(taxa) + " Hz ao abrir: ponha-a a " +
                       std::to_string(taxa) + " Hz, ou feche e abra o Zunda DJ de novo: a interface escolhida (" +
                       RtAudio::getApiDisplayName(api) + ") vale ao abrir, e o som se monta na taxa dela";
                continue;
            }
            std::unique_ptr<DispositivoRtAudio> d(new DispositivoRtAudio);
            d->channels_ = (info.outputChannels >= 4 && !dispositivoVirtual(info.name)) ? 4
                           : info.outputChannels >= 2                                   ? 2
                                                                                        : 1;
            d->sampleRate_ = sampleRate;
            d->name_ = info.name;
            RtAudio::StreamParameters saida;
            saida.deviceId = id;
            saida.nChannels = static_cast<unsigned int>(d->channels_);
            RtAudio::StreamOptions opcoes;
            opcoes.flags = RTAUDIO_SCHEDULE_REALTIME;
            // Above the window's frames (priority 1), where the system allows it.
            opcoes.priority = prioridadeDoSom();
            opcoes.streamName = "Zunda DJ";
            unsigned int frames = periodo(o);
            rt->openStream(&saida, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned int>(sampleRate), &frames,
                           &DispositivoRtAudio::callback, d.get(), &opcoes);
            d->bufferFrames_ = frames;
            d->rt_ = std::move(rt);
            return d;
        } catch (const std::exception& e) {
            erro = e.what();
        }
    }
    if (erro.empty()) erro = "nenhuma interface de áudio disponível";
    return nullptr;
}

DispositivoRtAudio::~DispositivoRtAudio() {
    stop();
    try {
        if (rt_ && rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
    }
}

bool DispositivoRtAudio::start(ChamadaDeAudio& callback) {
    callback_ = &callback;
    travarMemoria();
    try {
        if (!rt_->isStreamRunning()) {
            // A few periods rendered unheard first, so the first callbacks the
            // server times do not pay for cold pages and caches; what plays
            // moves on by them (a few milliseconds).
            std::vector<float> ensaio(static_cast<std::size_t>(bufferFrames_) * static_cast<std::size_t>(channels_));
            for (int i = 0; i < 4; ++i)
                callback.renderizarAudio(ensaio.data(), static_cast<int>(bufferFrames_), channels_);
            rt_->startStream();
        }
        return true;
    } catch (const std::exception& e) {
        erro_ = e.what();
        return false;
    }
}

void DispositivoRtAudio::stop() {
    try {
        if (rt_ && rt_->isStreamRunning()) rt_->stopStream();
    } catch (const std::exception&) {
    }
}

int DispositivoRtAudio::callback(void* output, void*, unsigned int frames, double, unsigned int status, void* self) {
    auto* d = static_cast<DispositivoRtAudio*>(self);
    if (status & RTAUDIO_OUTPUT_UNDERFLOW) d->falhas_.fetch_add(1, std::memory_order_relaxed);
    auto* out = static_cast<float*>(output);
    if (d->callback_) {
        const auto inicio = std::chrono::steady_clock::now();
        d->callback_->renderizarAudio(out, static_cast<int>(frames), d->channels_);
        const auto ns = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio).count());
        if (ns > d->maiorRenderNs_.load(std::memory_order_relaxed))
            d->maiorRenderNs_.store(ns, std::memory_order_relaxed);
    } else {
        std::memset(out, 0, sizeof(float) * frames * static_cast<unsigned int>(d->channels_));
    }
    return 0;
}

}  // namespace zunda::platform
