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

// Real-time priorities, where the system grants them (root, CAP_SYS_NICE,
// or an rtprio limit such as the audio group's). On a busy machine a normal
// thread woken by its timer waits for a compiler's slice to end, a few ms;
// the sound's thread must never wait, and the window's frames should not.
// The sound's thread sits above the window's, so a long paint can never hold
// up a buffer; the window's thread takes one only when the sound's can be
// above it.
//
// The highest real-time priority this process may take (0: none).
int prioridadeDeTempoRealPermitida() noexcept;
// The sound thread's priority: kPrioridadeDoSom, or the highest allowed below
// it; 0 where the window's could not sit under it. Reads /proc: ask it before
// the sound's thread starts, not on it.
int prioridadeDoSom() noexcept;
// The sound's thread (the card's callback, or the null card's loop): calling
// thread to SCHED_FIFO at `prioridade` (from prioridadeDoSom). One system
// call; false for 0 or where refused: the thread stays as it was.
bool subirThreadDoSom(int prioridade) noexcept;
// The window's thread: calling thread to SCHED_RR at priority 1, under the
// sound's, only when the sound's can sit above it. Threads it starts later
// begin as normal ones (SCHED_RESET_ON_FORK). Should it ever run
// `limiteSemDormirMs` of CPU without sleeping (a runaway loop), the kernel's
// SIGXCPU puts it back among the normal threads for good, so it can never
// starve the machine. False where not allowed: the thread stays as it was.
bool subirThreadDosQuadros(int limiteSemDormirMs = 200) noexcept;
// Whether the calling thread runs at a real-time priority now.
bool emTempoReal() noexcept;
inline constexpr int kPrioridadeDoSom = 60;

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
