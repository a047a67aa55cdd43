#pragma once
// Records the master to a 16-bit stereo PCM WAV file (--gravar). The audio
// thread only copies blocks into a lock-free ring; a writer thread converts and
// writes them, and rewrites the header's sizes about once a second so that a
// recording cut short by a crash still opens. Blocks that find the ring full
// are counted, never waited for.
//
// Thread rules: abrir(), fechar() and the destructor on the UI thread;
// capturarAudio() on the audio thread only; the counters from any thread.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/DispositivoDeAudio.h"
#include "platform/FilaUmParaUm.h"

namespace zunda::platform {

class GravadorWav final : public GravadorDeAudio {
public:
    // Creates the file; nullptr and `erro` (Portuguese) when it cannot.
    static std::unique_ptr<GravadorWav> abrir(const std::string& caminho, int sampleRate, std::string& erro);
    ~GravadorWav() override;

    void capturarAudio(const float* left, const float* right, int frames) noexcept override;

    // Writes what is left, completes the header and closes the file.
    void fechar() override;

    std::uint64_t framesGravados() const noexcept override { return gravados_.load(std::memory_order_relaxed); }
    std::uint64_t framesPerdidos() const noexcept override { return perdidos_.load(std::memory_order_relaxed); }
    const std::string& caminho() const noexcept { return caminho_; }

private:
    static constexpr int kBloco = 128;
    struct Bloco {
        int frames = 0;
        float l[kBloco];
        float r[kBloco];
    };

    GravadorWav(std::FILE* arquivo, std::string caminho, int sampleRate);
    void escrever();
    void atualizarCabecalho();

    std::FILE* arquivo_;
    std::string caminho_;
    const int sampleRate_;
    FilaUmParaUm<Bloco> fila_;
    std::thread escritor_;
    std::atomic<bool> ativo_{true};
    std::uint32_t bytesDeDados_ = 0;  // writer thread
    std::atomic<std::uint64_t> gravados_{0};
    std::atomic<std::uint64_t> perdidos_{0};
};

}  // namespace zunda::platform
