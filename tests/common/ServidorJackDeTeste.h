#pragma once
// A JACK server of the test's own on the dummy driver, named after the
// process, so tests in parallel and a DJ's own JACK stay apart; clients find
// it through JACK_DEFAULT_SERVER while it lives. JACK runs only a couple of
// servers at once on a machine, and servers starting side by side trip over
// each other: the suites of one machine take turns (a lock that goes with
// the process), and a server refused for another's sake tries again.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ProcessoFilho.h"

namespace zunda::testing {

// An executable on PATH; empty when there is none.
inline std::string noPath(const std::string& nome) {
    const char* path = std::getenv("PATH");
    std::stringstream pastas(path ? path : "");
    for (std::string pasta; std::getline(pastas, pasta, ':');) {
        const std::string p = pasta + "/" + nome;
        if (!pasta.empty() && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

class ServidorJackDeTeste {
public:
    // Empty when jackd2's programs are missing.
    static bool instalado() {
        return !noPath("jackd").empty() && !noPath("jack_wait").empty() && !noPath("jack_lsp").empty();
    }

    ServidorJackDeTeste(int taxa, int periodo) : nome_("zunda-teste-" + std::to_string(::getpid())) {
        vez_ = ::open("/tmp/zunda-teste-jack.lock", O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (vez_ < 0 || ::flock(vez_, LOCK_EX) != 0) return;
        ::setenv("JACK_DEFAULT_SERVER", nome_.c_str(), 1);
        const std::string jackd = noPath("jackd"), esperar = noPath("jack_wait");
        for (int tentativa = 0; tentativa < 120 && !jack_; ++tentativa) {
            jack_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{
                jackd, "-n", nome_, "-d", "dummy", "-r", std::to_string(taxa), "-p", std::to_string(periodo)});
            // Up, and with the dummy card's outputs, which it registers a moment later.
            const std::string pronto = esperar + " -s " + nome_ +
                                       " -w -t 5 > /dev/null 2>&1 && for i in $(seq 50); do " + portas() +
                                       " 2>/dev/null | grep -q system:playback_1 && exit 0; sleep 0.1; "
                                       "done; exit 1";
            if (std::system(pronto.c_str()) == 0) break;
            jack_->terminar();
            jack_.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    ~ServidorJackDeTeste() {
        if (jack_) jack_->terminar();
        ::unsetenv("JACK_DEFAULT_SERVER");
        if (vez_ >= 0) ::close(vez_);
    }
    ServidorJackDeTeste(const ServidorJackDeTeste&) = delete;
    ServidorJackDeTeste& operator=(const ServidorJackDeTeste&) = delete;

    bool subiu() const { return jack_ != nullptr; }
    // The command that lists the server's ports.
    std::string portas() const { return noPath("jack_lsp") + " -s " + nome_; }

private:
    std::string nome_;
    int vez_ = -1;
    std::unique_ptr<ProcessoFilho> jack_;
};

}  // namespace zunda::testing
