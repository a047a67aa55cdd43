#pragma once
// The library workers: threads that each analyse one music file at a time.
// Each decodes its file at 44,100 Hz, mixes it to mono and runs the
// collection's analysis as the blocks arrive (the decks' own tempo detector, key, CDJ waveforms, energy and
// sections); the result goes back to the UI thread through the dispatcher.
//
// A failure inside a job (a file that does not decode, an exception, no memory)
// becomes the failure result of that job; the thread lives on for the next.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/AnaliseDaBiblioteca.h"
#include "platform/Decodificador.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/Vivo.h"

namespace zunda::library {

// What the worker learns about one file.
struct AnaliseDoArquivo {
    std::optional<std::string> erro;   // the failure's message; nothing on success
    double duracao = 0;                // seconds of decoded audio
    platform::FormatoDeAudio formato;  // what the decoder found the file to be
    analysis::RespostaAnalise resposta;
    int ms = 0;  // how long the analysis took (with the decoding it runs beside)
    // On failure: the file is no longer there (looked at on the worker).
    bool faltando = false;
};

// The whole job for one file: decoded block by block and analysed as it
// decodes, on this thread and a helper. Any thread; never throws.
AnaliseDoArquivo analisarArquivo(const platform::Decodificador& decodificador, const std::filesystem::path& arquivo);

class TrabalhadorDaBiblioteca {
public:
    using Analise = std::function<AnaliseDoArquivo(const std::filesystem::path&)>;
    using Pronto = std::function<void(int numero, AnaliseDoArquivo)>;

    // UI thread. Starts `trabalhadores` threads (at least one). `analise` is the
    // job's work (analisarArquivo in the program; tests give their own); it
    // runs on several threads at once. Without one every job fails.
    TrabalhadorDaBiblioteca(platform::Dispatcher& ui, Analise analise, int trabalhadores = 1);
    // UI thread. Waits for the jobs in progress to finish; results not yet
    // delivered are dropped.
    ~TrabalhadorDaBiblioteca();
    TrabalhadorDaBiblioteca(const TrabalhadorDaBiblioteca&) = delete;
    TrabalhadorDaBiblioteca& operator=(const TrabalhadorDaBiblioteca&) = delete;

    // UI thread. Queues a job; `pronto` runs later on the UI thread with its
    // result. Jobs start in the order they were queued and finish in any order.
    void enviar(int numero, std::filesystem::path arquivo, Pronto pronto);

private:
    struct Trabalho {
        int numero = 0;
        std::filesystem::path arquivo;
        Pronto pronto;
    };
    void executar(Trabalho& t);

    platform::Dispatcher& ui_;
    Analise analise_;
    // Results posted to the UI thread check this first, so none reaches a
    // destroyed owner.
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<Trabalho> fila_;
};

}  // namespace zunda::library
