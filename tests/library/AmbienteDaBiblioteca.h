#pragma once
// What the collection's tests share: a temporary folder with a database file,
// a manual UI loop, a scripted analysis in place of the real one, and small
// music files to import.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"

namespace zunda::testing {

// Stands in for the worker's job: answers by file name, remembers what it saw.
class AnaliseRoteirizada {
public:
    AnaliseRoteirizada() {
        padrao.duracao = 180;
        padrao.ms = 5;
        auto& r = padrao.resposta;
        r.bpm = 128;
        r.primeiroMs = 250;
        r.tom = analysis::Tom{"Am", 9, true, "8A", 0.8};
        r.energia = 6;
        r.secoes = {{250, "Intro"}, {15'250, "Drop"}, {30'250, "Break"}};
        r.ondas.prev400.h.assign(400, 10);
        r.ondas.prev400.w.assign(400, 3);
        r.ondas.detalhe.h.assign(300, 20);
        r.ondas.detalhe.w.assign(300, 2);
        r.ondas.cor.assign(300, {1, 2, 3, 20});
    }

    // Any thread (the worker calls it).
    library::AnaliseDoArquivo operator()(const std::filesystem::path& p) {
        std::lock_guard lock(mutex_);
        const std::string nome = p.filename().string();
        vistos_.push_back(nome);
        if (nome.find("explode") != std::string::npos) throw std::runtime_error("explodiu");
        if (!std::filesystem::exists(p)) {
            library::AnaliseDoArquivo r;
            r.erro = "não encontrei " + nome;
            return r;
        }
        if (nome.find("ruim") != std::string::npos) {
            library::AnaliseDoArquivo r;
            r.erro = "não decodifica";
            return r;
        }
        auto it = porNome.find(nome);
        library::AnaliseDoArquivo r = it != porNome.end() ? it->second : padrao;
        if (r.formato.conteiner.empty()) r.formato = formatoPelaExtensao(nome);
        return r;
    }

    // What a decoder would find in a file of that name (the test files hold no audio).
    static platform::FormatoDeAudio formatoPelaExtensao(const std::string& nome) {
        const std::string ext = nome.substr(nome.rfind('.') + 1);
        if (ext == "mp3") return {"mp3", "mp3", 44100, 0};
        if (ext == "m4a") return {"mp4", "aac", 44100, 0};
        if (ext == "flac") return {"flac", "flac", 44100, 16};
        if (ext == "aif" || ext == "aiff") return {"aiff", "pcm", 44100, 16};
        if (ext == "ogg") return {"ogg", "vorbis", 44100, 0};
        return {"wav", "pcm", 44100, 16};
    }

    library::TrabalhadorDaBiblioteca::Analise funcao() {
        return [this](const std::filesystem::path& p) { return (*this)(p); };
    }

    std::vector<std::string> vistos() {
        std::lock_guard lock(mutex_);
        return vistos_;
    }

    // Set before the collection starts analysing.
    library::AnaliseDoArquivo padrao;
    std::map<std::string, library::AnaliseDoArquivo> porNome;

private:
    std::mutex mutex_;
    std::vector<std::string> vistos_;
};

// Runs the UI loop until the collection's queue is empty (bounded so a broken
// queue fails the test instead of hanging it).
// Runs the UI thread's jobs until `pronto` holds; false after two minutes.
inline bool esperarAte(platform::ManualDispatcher& ui, const std::function<bool()>& pronto) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!pronto()) {
        if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::chrono::steady_clock::now() > limite) return false;
    }
    return true;
}

inline void esperarFila(library::Biblioteca& b, platform::ManualDispatcher& ui) {
    if (!esperarAte(ui, [&b] { return b.pendentes() == 0; })) ADD_FAILURE() << "the analysis queue did not finish";
    b.esperarOBanco();  // and every result is in the store
    ui.runPending();
}

inline std::filesystem::path arquivoFalso(const std::filesystem::path& pasta, const std::string& nome,
                                          const std::string& conteudo = "bytes") {
    const auto p = pasta / nome;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
    return p;
}

// Counts a collection's events.
struct Contador {
    explicit Contador(library::Biblioteca& b) {
        b.on("mudou", [this] { ++mudou; });
        b.on("analisada", [this, &b] { analisadas.push_back(b.ultimaAnalisada); });
    }
    int mudou = 0;
    std::vector<std::shared_ptr<library::Faixa>> analisadas;
};

}  // namespace zunda::testing
