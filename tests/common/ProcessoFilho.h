#pragma once
// A child process for the kill tests (and the servers tests start): started
// with its standard output in a pipe, read while it runs (so it never blocks
// on a full pipe), killed with SIGKILL at a moment the test picks.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zunda::testing {

class ProcessoFilho {
public:
    explicit ProcessoFilho(const std::vector<std::string>& argv) {
        int canal[2];
        if (::pipe2(canal, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::dup2(canal[1], STDOUT_FILENO);
            const int nulo = ::open("/dev/null", O_WRONLY);
            ::dup2(nulo, STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(canal[1]);
        fd_ = canal[0];
    }
    ~ProcessoFilho() {
        if (pid_ > 0) {
            matar();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    ProcessoFilho(const ProcessoFilho&) = delete;
    ProcessoFilho& operator=(const ProcessoFilho&) = delete;

    // Reads what the child prints for `tempo`, or until it closes its output.
    // True while the child may still print.
    bool lerPor(std::chrono::microseconds tempo) {
        const auto fim = std::chrono::steady_clock::now() + tempo;
        while (fd_ >= 0) {
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            const int pronto = ::poll(&p, 1, static_cast<int>(std::max<long>(resta.count(), 0)));
            if (pronto == 0) return true;
            if (pronto < 0) continue;
            if (!lerAgora()) return false;
            if (std::chrono::steady_clock::now() >= fim) return true;
        }
        return false;
    }

    // SIGKILL, then everything it printed before dying; returns its wait status.
    int matar() {
        ::kill(pid_, SIGKILL);
        return esperar();
    }
    // SIGTERM, for a child that cleans up as it quits (a server); returns its wait status.
    int terminar() {
        ::kill(pid_, SIGTERM);
        return esperar();
    }
    // Waits for it to end on its own, reading its output; returns its wait status.
    int esperar() {
        while (fd_ >= 0 && lerAgora()) {
        }
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // Complete lines printed so far.
    const std::vector<std::string>& linhas() const { return linhas_; }

private:
    bool lerAgora() {
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        parcial_.append(buf, static_cast<std::size_t>(n));
        for (std::size_t fim; (fim = parcial_.find('\n')) != std::string::npos;) {
            linhas_.push_back(parcial_.substr(0, fim));
            parcial_.erase(0, fim + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string parcial_;
    std::vector<std::string> linhas_;
};

// Starts `argv` (argv[0] the program's path) with its standard output and
// errors into the file `saida`, with this environment or, given, `ambiente`
// ("NOME=valor" each). Returns the child's id, or -1 when it did not start.
inline pid_t iniciarProcesso(std::vector<std::string> argv, const std::filesystem::path& saida,
                             std::optional<std::vector<std::string>> ambiente = std::nullopt) {
    std::vector<char*> args, envp;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    if (ambiente) {
        for (std::string& e : *ambiente)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int erro = posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), ambiente ? envp.data() : ::environ);
    posix_spawn_file_actions_destroy(&acoes);
    return erro == 0 ? pid : -1;
}

}  // namespace zunda::testing
