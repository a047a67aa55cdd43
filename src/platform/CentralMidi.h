#pragma once
// The program's MIDI ports: `midi_ligar` opens every input and output of the
// machine, `midi_enviar` writes to an open output by name, and every complete
// message that arrives on an open input reaches the listeners of the `midi`
// event on the UI thread, in arrival order, with its port's name.
//
// Two lists, each behind its own lock: open inputs before open outputs, always
// taken in that order. An unexpected failure while a lock is held leaves it
// poisoned, and later commands that need it fail with the text below.
//
// Thread rules: the commands from any thread (they serialize on the locks);
// `ouvir`/`pararDeOuvir` and the listeners on the UI thread only. Input arrives
// on the port library's thread, which only posts to the dispatcher.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/SistemaMidi.h"

namespace zunda::platform {

// A command's failure; what() is the plain text the controller panel shows.
class ErroMidi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failures' words; a backend that knows why the system would not open
// adds its cause after a colon (causaDaFalha).
inline constexpr const char* kMidiSemSuporte = "o sistema MIDI não abriu";
inline constexpr const char* kMidiErroAoEnviar = "a mensagem MIDI não chegou à porta";
inline constexpr const char* kMidiTravaEnvenenada = "o MIDI parou depois de uma falha em outra tarefa";
// Used when a port's display name cannot be read.
inline constexpr const char* kMidiNomePadrao = "MIDI";

class CentralMidi {
public:
    using Receptor = std::function<void(const std::string& porta, const std::vector<std::uint8_t>& dados)>;
    using Token = unsigned long;

    // `ui` must outlive the host; jobs it still holds after the host is gone do nothing.
    CentralMidi(std::unique_ptr<SistemaMidi> backend, Dispatcher& ui);
    ~CentralMidi();
    CentralMidi(const CentralMidi&) = delete;
    CentralMidi& operator=(const CentralMidi&) = delete;

    // Any thread. Closes every open port, opens every input and output anew and
    // returns the inputs' names in the library's order ("MIDI" for an unreadable
    // name, duplicates kept, ports that fail to open left out). Throws ErroMidi.
    std::vector<std::string> midi_ligar();

    // Any thread. Sends the bytes, unchecked, to the first open output whose name
    // equals `porta` byte for byte; an unknown name sends nothing and succeeds.
    // Throws ErroMidi.
    void midi_enviar(const std::string& porta, std::span<const std::uint8_t> dados);

    // Any thread. The names of the inputs (or outputs) the machine offers now,
    // as `midi_ligar` would name them, without opening or closing anything:
    // what a port watcher compares. Throws ErroMidi.
    std::vector<std::string> listarEntradas();
    std::vector<std::string> listarSaidas();

    // UI thread. Listeners of the `midi` event.
    Token ouvir(Receptor receptor);
    void pararDeOuvir(Token token);

private:
    // A mutex that remembers a failure that escaped while it was held.
    struct Trava {
        std::mutex mutex;
        bool envenenada = false;
    };
    class Guarda;
    struct Ouvintes;

    std::unique_ptr<SistemaMidi> backend_;
    Dispatcher& ui_;
    std::shared_ptr<Ouvintes> ouvintes_;

    Trava travaEntradas_;
    std::vector<std::unique_ptr<ConexaoEntrada>> conexoesEntrada_;
    Trava travaSaidas_;
    std::vector<std::pair<std::string, std::unique_ptr<ConexaoSaida>>> conexoesSaida_;
};

}  // namespace zunda::platform
