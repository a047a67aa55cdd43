#pragma once
// The whole window program, started in one order: the audio context and its
// output in 2-channel mode, the booth (decks, mixer, players) in the window,
// the collection and its view, the controller with its panel and the output
// selector, the drive panel, the Spotify panel with its stored sign-in, the
// update check (never awaited), the side panels' switching, the first paint;
// then the window shows, the stored collection is read off the UI thread, the
// frame loop starts and the test hooks are published. What the command line
// asks for (decks to load, a picture, a timed quit) comes last.
//
// A step that fails throws std::runtime_error with its cause; the caller
// prints "não consegui abrir o Zunda DJ: {causa}". Teardown stops the sound
// before anything the audio thread reads goes away.
//
// Thread rules: UI thread only (the QApplication's), construction to destruction.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/Ganchos.h"
#include "app/OpcoesDeInicio.h"
#include "platform/CofreDeSegredos.h"
#include "platform/DispositivoDeAudio.h"
#include "platform/SistemaMidi.h"

namespace zunda::engine {
class SaidaDeSom;
}

namespace zunda::app {

class JanelaPrincipal;
class LacoDeQuadros;

class Programa {
public:
    // The outside world the program opens; tests give their own.
    struct Plataforma {
        platform::DispositivosDeSaida dispositivos;                    // sound cards, the null device, WAV files
        std::function<std::unique_ptr<platform::SistemaMidi>()> midi;  // the MIDI system
        // The system keyring for sign-in tokens; QtKeychain when not given.
        std::function<std::unique_ptr<platform::CofreDeSegredos>()> chaveiro;
        std::filesystem::path executavel;  // the running program, for the self-update
    };
    // The machine's own: RtAudio, RtMidi, the keyring, this process's executable.
    static Plataforma doSistema();

    Programa(const OpcoesDeInicio& opcoes, Plataforma plataforma);
    ~Programa();
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    // Null until start-up has finished.
    const Ganchos* ganchos() const;
    JanelaPrincipal& janela();
    LacoDeQuadros& laco();
    engine::SaidaDeSom& saida();
    // Set once an installed update asked for the new version to start in this
    // process's place (the event loop has been told to quit).
    const std::optional<std::filesystem::path>& relancarCom() const;

private:
    struct Partes;
    void iniciar(const OpcoesDeInicio& opcoes, Plataforma& plataforma);
    void atenderLinhaDeComando(const OpcoesDeInicio& opcoes);

    std::unique_ptr<Partes> p_;
};

}  // namespace zunda::app
