#pragma once
// Which thread is running, so the thread rules the headers state can check
// themselves as the audio thread's rules do. The UI thread is the process's
// main thread: Qt's main thread in the window program, the command line's loop,
// the test's own thread (GoogleTest runs tests on main()'s thread).
//
// The exigir... checks are on in debug and test builds (ZUNDA_CONFERIR_THREADS,
// see the presets): a call from the wrong thread prints where it came from and
// stops the program, so a test that makes one fails on the spot. In other builds
// they return at once.
//
// Thread rules: any thread.

#include <source_location>
#include <thread>

namespace zunda::platform {

// True on the UI thread.
bool naThreadDaUi() noexcept;

// Entry points of classes that live on the UI thread (Biblioteca, Deck, Controladora...).
void exigirThreadDaUi(std::source_location onde = std::source_location::current()) noexcept;
// Work that waits (decoding, analysis, files): never on the UI thread.
void exigirForaDaThreadDaUi(std::source_location onde = std::source_location::current()) noexcept;
// Whether this build checks (tests of the checks skip themselves otherwise).
bool threadsConferidas() noexcept;

// The cores this process may run on (its affinity, not the machine's count):
// what a pool of workers is sized by. At least 1.
unsigned nucleosDisponiveis() noexcept;

// Lowers the calling thread's priority below the UI's and the audio's: for
// long background work (a library analysis, a drive export) that must never
// make a frame late on a busy machine. Any thread; only ever lowers.
void rebaixarEstaThread() noexcept;

// Binds an object to the thread that made it, for objects of one thread that
// is not always the UI thread (a store connection: the UI's, or a restore's own).
class DonoDeThread {
public:
    DonoDeThread() noexcept;
    // Stops the program when called off the thread that made this (checked builds).
    void exigir(std::source_location onde = std::source_location::current()) const noexcept;

private:
    std::thread::id dono_;
};

}  // namespace zunda::platform
