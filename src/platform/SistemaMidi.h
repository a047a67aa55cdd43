#pragma once
// The MIDI port library as the host sees it: list sources and destinations,
// open an input that calls back once per complete message, open an output that
// sends bytes. RtMidi in the program (SistemaRtMidi), a fake in tests.
//
// Thread rules: every operation from one thread at a time (the host serializes
// them behind its locks); input callbacks run on the library's own thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zunda::platform {

// One source or destination as listed. `nome` is empty when its display name
// could not be read; `id` is the backend's own handle for opening it.
struct PortaListada {
    std::optional<std::string> nome;
    std::size_t id = 0;
};

// An open input. Destroying it closes it; once the destructor returns its
// callback is never called again.
class ConexaoEntrada {
public:
    virtual ~ConexaoEntrada() = default;
};

// An open output. Destroying it closes it.
class ConexaoSaida {
public:
    virtual ~ConexaoSaida() = default;
    // Sends the bytes as one message, unchecked. False when the send failed.
    virtual bool enviar(std::span<const std::uint8_t> dados) = 0;
};

class SistemaMidi {
public:
    // Called on the library's thread with one complete message (system
    // exclusive joined, running status expanded).
    using Chegada = std::function<void(std::span<const std::uint8_t>)>;

    enum class Resultado { aberta, semCliente, portaFalhou };
    struct EntradaAberta {
        Resultado resultado = Resultado::portaFalhou;
        std::unique_ptr<ConexaoEntrada> conexao;  // set only when `aberta`
    };

    virtual ~SistemaMidi() = default;
    // Both give nothing when the listing client cannot be created.
    virtual std::optional<std::vector<PortaListada>> listarFontes() = 0;
    virtual std::optional<std::vector<PortaListada>> listarDestinos() = 0;
    // Opens a source with a client of its own. `semCliente` when that client
    // cannot be created, `portaFalhou` when the port cannot be opened.
    virtual EntradaAberta abrirEntrada(const PortaListada& porta, Chegada aoChegar) = 0;
    // Opens a destination with a client of its own; nothing when either fails.
    virtual std::unique_ptr<ConexaoSaida> abrirSaida(const PortaListada& porta) = 0;
    // Why the MIDI system would not open, in the user's words ("o sequenciador
    // do ALSA não existe (/dev/snd/seq)…"); empty when unknown.
    virtual std::string causaDaFalha() const { return {}; }
};

}  // namespace zunda::platform
