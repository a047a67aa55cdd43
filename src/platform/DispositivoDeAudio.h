#pragma once
// The common face of every audio output: a real sound card (RtAudio), the null
// device that keeps real-time pace without sound, and whatever tests plug in.
// A device pulls interleaved float frames from one callback on its own thread.
//
// Thread rules: start(), stop() and the queries on the UI thread;
// ChamadaDeAudio::renderizarAudio() on the device's thread, which must not lock,
// allocate, free or do I/O.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zunda::platform {

class ChamadaDeAudio {
public:
    virtual ~ChamadaDeAudio() = default;
    // Fills `frames` frames of `channels` interleaved channels.
    virtual void renderizarAudio(float* interleaved, int frames, int channels) noexcept = 0;
};

class DispositivoDeAudio {
public:
    virtual ~DispositivoDeAudio() = default;
    // Starts pulling from `callback`; false (and erro()) when it cannot.
    virtual bool start(ChamadaDeAudio& callback) = 0;
    // Stops; once it returns the callback is no longer called.
    virtual void stop() = 0;
    virtual int channels() const = 0;
    virtual double sampleRate() const = 0;
    virtual int bufferFrames() const = 0;
    virtual std::string name() const = 0;
    virtual std::string erro() const = 0;
    // Buffers the device had to play late (xruns) since it started, where it
    // can tell (contaFalhas()); any thread.
    virtual bool contaFalhas() const { return false; }
    virtual std::uint64_t falhas() const { return 0; }
    // The longest a callback took to render since the device started, in
    // nanoseconds (0 where it is not measured): set against the period, it
    // tells a render too slow from a thread woken too late. Any thread.
    virtual std::uint64_t maiorRenderNs() const { return 0; }
};

// How to open the sound card: through which of the system's audio interfaces
// ("" lets the program choose: ALSA, then PulseAudio; "alsa", "pulse",
// "jack") and with which period (frames per buffer, 64 to 1024).
struct OpcoesDaPlaca {
    std::string interface;
    int periodo = 512;
    bool operator==(const OpcoesDaPlaca&) const = default;
};

// Receives a copy of the master as it is rendered (a recorder).
class CopiaDoMaster {
public:
    virtual ~CopiaDoMaster() = default;
    // Device thread: `frames` frames of the left and right channels.
    virtual void capturarAudio(const float* left, const float* right, int frames) noexcept = 0;
};

// A tap that writes what it receives somewhere (the --gravar WAV file).
class GravadorDeAudio : public CopiaDoMaster {
public:
    // UI thread: writes what is left and closes; later blocks are dropped.
    virtual void fechar() = 0;
    // Any thread.
    virtual std::uint64_t framesGravados() const noexcept = 0;
    virtual std::uint64_t framesPerdidos() const noexcept = 0;
};

// How the sound output reaches the machine; the program's composition root
// fills it with the real devices, tests with fakes. UI thread only.
struct DispositivosDeSaida {
    // The sound card at a sample rate; nullptr and a reason when there is none.
    std::function<std::unique_ptr<DispositivoDeAudio>(double sampleRate, std::string& erro)> abrirPlaca;
    // The same with a chosen interface and period; when absent, abrirPlaca.
    std::function<std::unique_ptr<DispositivoDeAudio>(double sampleRate, const OpcoesDaPlaca& opcoes,
                                                      std::string& erro)>
        abrirPlacaCom;
    // The rate the card with these options runs at or prefers (the sound is
    // built at it); 0 or absent: not known.
    std::function<double(const OpcoesDaPlaca& opcoes)> taxaDaPlaca;
    // A device that keeps real-time pace without sound.
    std::function<std::unique_ptr<DispositivoDeAudio>(int canais, double sampleRate)> abrirNulo;
    // A recording file; nullptr and a reason (Portuguese) when it cannot be created.
    std::function<std::unique_ptr<GravadorDeAudio>(const std::string& caminho, int sampleRate, std::string& erro)>
        abrirGravador;
};

}  // namespace zunda::platform
