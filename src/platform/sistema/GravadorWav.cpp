#include "platform/sistema/GravadorWav.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/FormatoWav.h"

namespace zunda::platform {

namespace {
constexpr std::size_t kFila = 1024;  // blocks of 128 frames: about 3 s at 44,100 Hz

// The usual reasons, in the program's words.
std::string motivo(int erro) {
    switch (erro) {
        case ENOENT:
            return "a pasta não existe";
        case EACCES:
        case EPERM:
            return "sem permissão para gravar ali";
        case ENOSPC:
            return "o disco está cheio";
        case EROFS:
            return "o disco é somente leitura";
        case EISDIR:
            return "é uma pasta";
        default:
            return std::strerror(erro);
    }
}

std::int16_t amostra16(float x) {
    const float v = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lrint(v));
}
}  // namespace

std::unique_ptr<GravadorWav> GravadorWav::abrir(const std::string& caminho, int sampleRate, std::string& erro) {
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    if (!f) {
        erro = "não consegui criar o arquivo " + caminho + ": " + motivo(errno);
        return nullptr;
    }
    const auto h = cabecalhoWav(2, sampleRate, 16, 0);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) {
        erro = "não consegui escrever no arquivo " + caminho;
        std::fclose(f);
        return nullptr;
    }
    return std::unique_ptr<GravadorWav>(new GravadorWav(f, caminho, sampleRate));
}

GravadorWav::GravadorWav(std::FILE* arquivo, std::string caminho, int sampleRate)
    : arquivo_(arquivo), caminho_(std::move(caminho)), sampleRate_(sampleRate), fila_(kFila) {
    escritor_ = std::thread(&GravadorWav::escrever, this);
}

GravadorWav::~GravadorWav() {
    fechar();
}

void GravadorWav::capturarAudio(const float* left, const float* right, int frames) noexcept {
    while (frames > 0) {
        Bloco b;
        b.frames = std::min(frames, kBloco);
        std::memcpy(b.l, left, sizeof(float) * static_cast<std::size_t>(b.frames));
        std::memcpy(b.r, right, sizeof(float) * static_cast<std::size_t>(b.frames));
        if (!fila_.push(b)) perdidos_.fetch_add(static_cast<std::uint64_t>(b.frames), std::memory_order_relaxed);
        left += b.frames;
        right += b.frames;
        frames -= b.frames;
    }
}

void GravadorWav::atualizarCabecalho() {
    const auto h = cabecalhoWav(2, sampleRate_, 16, bytesDeDados_);
    const long fim = std::ftell(arquivo_);
    std::fseek(arquivo_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), arquivo_);
    std::fseek(arquivo_, fim, SEEK_SET);
    std::fflush(arquivo_);
}

void GravadorWav::escrever() {
    std::vector<std::int16_t> pcm(2 * kBloco);
    auto ultimoCabecalho = std::chrono::steady_clock::now();
    for (;;) {
        const bool continuar = ativo_.load(std::memory_order_acquire);
        bool algum = false;
        while (auto b = fila_.pop()) {
            algum = true;
            const auto bytes = static_cast<std::uint32_t>(b->frames) * 4u;
            if (bytesDeDados_ > kMaxBytesDeDadosWav - bytes) {
                perdidos_.fetch_add(static_cast<std::uint64_t>(b->frames), std::memory_order_relaxed);
                continue;
            }
            for (std::size_t i = 0; i < static_cast<std::size_t>(b->frames); ++i) {
                pcm[2 * i] = amostra16(b->l[i]);
                pcm[2 * i + 1] = amostra16(b->r[i]);
            }
            // The samples are little-endian on every machine this runs on (x86-64, arm64).
            if (std::fwrite(pcm.data(), 4, static_cast<std::size_t>(b->frames), arquivo_) !=
                static_cast<std::size_t>(b->frames)) {
                perdidos_.fetch_add(static_cast<std::uint64_t>(b->frames), std::memory_order_relaxed);
                continue;
            }
            bytesDeDados_ += bytes;
            gravados_.fetch_add(static_cast<std::uint64_t>(b->frames), std::memory_order_relaxed);
        }
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultimoCabecalho > std::chrono::seconds(1)) {
            atualizarCabecalho();
            ultimoCabecalho = agora;
        }
        if (!continuar) break;
        if (!algum) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void GravadorWav::fechar() {
    if (!arquivo_) return;
    ativo_.store(false, std::memory_order_release);
    if (escritor_.joinable()) escritor_.join();
    atualizarCabecalho();
    std::fclose(arquivo_);
    arquivo_ = nullptr;
}

}  // namespace zunda::platform
