#pragma once
// The USB MIDI DJ controller: recognises it by its port's name, decodes each
// message through the active mapping into one number and calls the action
// bound to that control. Keeps a 30-entry monitor log, learns new bindings
// (LEARN: the next message binds to the armed action) into a mapping that
// survives a restart, and lights a button's LED by a note sent back.
//
// An event source: `portas` (the port lists changed), `mapa` (a mapping was
// made active), `midi` (a message was looked up; it is `log().front()`),
// `aprendendo` (LEARN armed), `aprendeu` (a binding learned; `ultimoAprendido`).
//
// Thread rules: UI thread only. MIDI input reaches it there through CentralMidi.

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "controller/Mapa.h"
#include "platform/CentralMidi.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/FonteDeEventos.h"
#include "platform/KeyValueStore.h"

namespace zunda::controller {

// One accepted message, as logged and as given to an action.
struct Mensagem {
    std::string porta;  // "teste" when fed without a port
    int st = 0;         // first byte AND 0xF0
    int ch = 0;         // first byte AND 0x0F
    int d1 = 0;
    int d2 = 0;  // 0 for a two-byte message
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> acao;  // the matched control's action
};

// A controller action: (decoded value, message).
using Acao = std::function<void(double valor, const Mensagem& msg)>;
using Acoes = std::unordered_map<std::string, Acao>;

struct PortaMidi {
    std::string name;
    std::string manufacturer;
};

inline constexpr const char* kChaveMapaAprendido = "rezodiz.mapa-aprendido";
inline constexpr std::size_t kTamanhoDoLog = 30;

class Controladora final : public platform::FonteDeEventos {
public:
    struct Aprendendo {
        std::string acao;
        std::optional<std::string> tipo;  // nothing: inferred from the message
    };
    struct Aprendizado {
        std::string acao;
        Mensagem msg;
    };

    // Reads the learned mapping from the store (unreadable text counts as none).
    // `loja` and `host` must outlive the controller.
    Controladora(Acoes acoes, std::vector<Mapa> mapasDeFabrica, platform::KeyValueStore& loja,
                 platform::CentralMidi& host);
    ~Controladora();
    Controladora(const Controladora&) = delete;
    Controladora& operator=(const Controladora&) = delete;

    // Reopens every MIDI port, runs recognition and returns the input ports.
    // Throws what the host throws (its plain text in what()); the state stays.
    // The same as `escutar`, the host's `midi_ligar`, then `aoLigar`.
    const std::vector<PortaMidi>& conectar();
    // The two halves of connecting, for a caller that opens the ports off the
    // UI thread: start hearing the host's messages (once; before the ports
    // open, so none is lost), then take the input names `midi_ligar` returned.
    void escutar();
    const std::vector<PortaMidi>& aoLigar(std::vector<std::string> nomes);

    // Whether a mapping serves a port: some fragment inside the name, in upper case.
    static bool casa(const Mapa& mapa, const std::string& nomePorta);
    // The first port, in order, served by some mapping of `todos()`: made active.
    const Mapa* reconhecer();
    // Makes a mapping (one of `todos()`, or none) active for a port name.
    void usar(const Mapa* mapa, std::optional<std::string> porta = std::nullopt);

    // Feeds one message; `porta` empty for a message without a port (tests).
    void receber(const std::optional<std::string>& porta, std::span<const std::uint8_t> dados);

    // Arms LEARN for an action; `tipo` empty infers the type from the message.
    void aprender(const std::string& acao, std::optional<std::string> tipo = std::nullopt);
    // Lights or darkens the LED of the button bound to an action on the active
    // port. The note goes out on the lamps' worker, in order: the port's lock
    // may be held for long by a worker opening ports, and the frame loop that
    // lights the lamps must not wait for it.
    void led(const std::string& acao, bool aceso);
    // Waits until every note led() sent has gone out. Tests and the command line.
    void esperarLuzes() { luzes_.esperar(); }

    // Keeps an imported mapping for this session (after the factory ones) and
    // returns it, ready for `usar`.
    const Mapa* adicionarImportado(Mapa mapa);

    // Factory, then imported, then the learned mapping: recognition's order and
    // the map selector's.
    std::vector<const Mapa*> todos() const;
    const Mapa* mapa() const { return mapa_; }
    const std::optional<std::string>& porta() const { return porta_; }
    const std::vector<PortaMidi>& portas() const { return portas_; }
    const std::vector<std::string>& saidas() const { return saidas_; }
    const Mapa* aprendido() const { return aprendido_.get(); }
    const std::optional<Aprendendo>& aprendendo() const { return aprendendo_; }
    const std::optional<Aprendizado>& ultimoAprendido() const { return ultimoAprendido_; }
    const std::deque<Mensagem>& log() const { return log_; }
    bool conectada() const { return acesso_; }
    // Why the last learned mapping could not be stored; empty when it was.
    const std::string& erroAoGuardar() const { return erroAoGuardar_; }

private:
    struct Entrada {
        Controle controle;
        bool ehLsb = false;
    };
    static std::uint64_t chave(int status, int dado);
    void reconhecerSeFaltar();
    void aprenderCom(const Mensagem& msg);

    Acoes acoes_;
    std::vector<Mapa> fabrica_;
    std::vector<std::unique_ptr<Mapa>> importados_;
    std::unique_ptr<Mapa> aprendido_;
    platform::KeyValueStore& loja_;
    platform::CentralMidi& host_;
    std::optional<platform::CentralMidi::Token> ouvindo_;

    const Mapa* mapa_ = nullptr;
    std::optional<std::string> porta_;
    std::vector<PortaMidi> portas_;
    std::vector<std::string> saidas_;
    std::unordered_map<std::uint64_t, Entrada> indice_;
    std::unordered_map<std::uint64_t, int> msb_;  // never cleared
    std::optional<Aprendendo> aprendendo_;
    std::optional<Aprendizado> ultimoAprendido_;
    std::deque<Mensagem> log_;
    bool acesso_ = false;
    std::string erroAoGuardar_;
    struct Luz {
        std::string porta;
        std::array<std::uint8_t, 3> bytes{};
    };
    platform::FilaDeTrabalho<Luz> luzes_{[this](Luz& l) {
        try {
            host_.midi_enviar(l.porta, l.bytes);
        } catch (const std::exception&) {
            // A lamp that does not light is no reason to stop playing.
        }
    }};  // last: joined before anything it uses goes
};

}  // namespace zunda::controller
