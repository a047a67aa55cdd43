#include "cli/VerboMidi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <thread>

#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/Plataforma.h"
#include "cli/VerboMapa.h"
#include "controller/Controladora.h"
#include "controller/MapasDeFabrica.h"
#include "controller/TextosDoPainel.h"
#include "platform/CentralMidi.h"
#include "platform/Dispatcher.h"

namespace zunda::cli {

namespace {

constexpr const char* kUsoPortas = "midi portas [--banco ARQ] [--json]";
constexpr const char* kUsoMonitor = "midi monitor [--mapa ARQUIVO] [--banco ARQ] [--json]";
constexpr const char* kNenhumaPorta = "nenhuma porta MIDI";
// How often the monitor looks for messages and for Ctrl+C.
constexpr auto kEspera = std::chrono::milliseconds(5);

using Json = nlohmann::ordered_json;

volatile std::sig_atomic_t interrompido = 0;

extern "C" void aoInterromper(int) {
    interrompido = 1;
}

// Ctrl+C (or a polite kill) ends the monitor's wait instead of the process,
// for as long as it waits; the handlers before it come back afterwards.
class Interrupcao {
public:
    Interrupcao() {
        interrompido = 0;
        struct sigaction sa {};
        sa.sa_handler = &aoInterromper;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &antesInt_);
        sigaction(SIGTERM, &sa, &antesTerm_);
    }
    ~Interrupcao() {
        sigaction(SIGINT, &antesInt_, nullptr);
        sigaction(SIGTERM, &antesTerm_, nullptr);
    }
    Interrupcao(const Interrupcao&) = delete;
    Interrupcao& operator=(const Interrupcao&) = delete;
    bool houve() const { return interrompido != 0; }

private:
    struct sigaction antesInt_ {};
    struct sigaction antesTerm_ {};
};

// The host and a controller over it and the settings, as the program has them.
struct Midi {
    Midi(const FabricaDeMidi& fabrica, std::unique_ptr<platform::KeyValueStore> a, controller::Acoes acoes = {})
        : host(fabrica(), ui),
          ajustes(std::move(a)),
          ctrl(std::move(acoes), controller::MAPAS_DE_FABRICA, *ajustes, host) {}
    platform::ManualDispatcher ui;
    platform::CentralMidi host;
    std::unique_ptr<platform::KeyValueStore> ajustes;
    controller::Controladora ctrl;
};

std::optional<Argumentos> lerOuRecusar(const std::vector<std::string>& args, const std::set<std::string>& comValor,
                                       const char* verbo, const char* uso, std::ostream& erros) {
    Argumentos a = lerArgumentos(args, comValor, {"json"});
    if (a.erro.empty() && !a.posicionais.empty()) a.erro = "argumento a mais: " + a.posicionais.front();
    if (a.erro.empty()) return a;
    erros << verbo << ": " << a.erro << "\nuso: zunda-cli " << uso << "\n";
    return std::nullopt;
}

// The first mapping, in recognition order, that serves a port.
const controller::Mapa* mapaDaPorta(const controller::Controladora& ctrl, const std::string& porta) {
    for (const controller::Mapa* m : ctrl.todos()) {
        if (controller::Controladora::casa(*m, porta)) return m;
    }
    return nullptr;
}

int portas(const FabricaDeMidi& fabrica, const std::vector<std::string>& args, std::ostream& saida,
           std::ostream& erros) {
    const auto a = lerOuRecusar(args, {"banco"}, "midi portas", kUsoPortas, erros);
    if (!a) return 2;
    Midi midi(fabrica, ajustesExistentes(a->opcao("banco"), erros));
    std::vector<std::string> entradas, saidas;
    try {
        entradas = midi.host.listarEntradas();
        saidas = midi.host.listarSaidas();
    } catch (const std::exception& e) {
        erros << "midi portas: " << e.what() << "\n";
        return 1;
    }

    if (a->tem("json")) {
        Json j = {{"entradas", Json::array()}, {"saidas", saidas}};
        for (const std::string& e : entradas) {
            const controller::Mapa* m = mapaDaPorta(midi.ctrl, e);
            j["entradas"].push_back({{"nome", e}, {"mapa", m ? Json(m->nome) : Json(nullptr)}});
        }
        saida << textoJson(j) << "\n";
        return 0;
    }
    if (entradas.empty() && saidas.empty()) {
        saida << kNenhumaPorta << "\n";
        return 0;
    }
    for (const std::string& e : entradas) {
        saida << "entrada  " << e;
        if (const controller::Mapa* m = mapaDaPorta(midi.ctrl, e)) saida << "  (mapa: " << m->nome << ")";
        saida << "\n";
    }
    for (const std::string& s : saidas)
        saida << "saída    " << s << "\n";
    return 0;
}

// A decoded value as short as it reads: 1, -1, 0.5039.
std::string valorEscrito(double v) {
    if (v == std::round(v)) return std::to_string(static_cast<long long>(v));
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.4f", v);
    return texto;
}

void imprimirMensagem(const controller::Mensagem& m, std::optional<double> valor, bool json, std::ostream& saida) {
    if (json) {
        const Json j = {{"porta", m.porta},
                        {"bytes", m.bytes},
                        {"acao", m.acao ? Json(*m.acao) : Json(nullptr)},
                        {"valor", valor ? Json(*valor) : Json(nullptr)}};
        saida << textoJson(j, -1) << std::endl;
        return;
    }
    saida << m.porta << "  " << controller::bytesEmHex(m.bytes) << "  ";
    if (m.acao) {
        saida << "→ " << *m.acao;
        if (valor) saida << " = " << valorEscrito(*valor);
    } else {
        saida << "sem ação";
    }
    saida << std::endl;  // a pipe sees each message as it comes
}

int monitor(const FabricaDeMidi& fabrica, const std::function<void()>& aoOuvir, const std::vector<std::string>& args,
            std::ostream& saida, std::ostream& erros) {
    const auto a = lerOuRecusar(args, {"mapa", "banco"}, "midi monitor", kUsoMonitor, erros);
    if (!a) return 2;
    std::optional<controller::MapaImportado> importado;
    if (const auto arquivo = a->opcao("mapa")) {
        importado = importarArquivoDeMapa(*arquivo, "midi monitor", erros);
        if (!importado) return 1;
    }

    // Every action any mapping names answers with its value, so the line can show it.
    std::optional<double> valor;
    controller::Acoes acoes;
    const auto responder = [&](const controller::Mapa& m) {
        for (const controller::Controle& c : m.controles)
            acoes[c.acao] = [&valor](double v, const controller::Mensagem&) { valor = v; };
    };
    for (const controller::Mapa& m : controller::MAPAS_DE_FABRICA)
        responder(m);
    if (importado) responder(importado->mapa);
    auto ajustes = ajustesExistentes(a->opcao("banco"), erros);
    if (const auto texto = ajustes->get(controller::kChaveMapaAprendido)) {
        try {
            responder(controller::mapaDeTexto(*texto));
        } catch (const std::exception&) {
            // Unreadable: the controller reads it as no learned mapping either.
        }
    }
    Midi midi(fabrica, std::move(ajustes), std::move(acoes));
    controller::Controladora& ctrl = midi.ctrl;
    const controller::Mapa* escolhido = importado ? ctrl.adicionarImportado(importado->mapa) : ctrl.todos().front();
    ctrl.usar(escolhido);

    const Interrupcao interrupcao;
    try {
        ctrl.conectar();
    } catch (const std::exception& e) {
        erros << "midi monitor: " << e.what() << "\n";
        return 1;
    }
    if (ctrl.portas().empty()) {
        erros << "midi monitor: " << kNenhumaPorta << "\n";
        return 1;
    }
    // A mapping given by file is the one to check, whatever the ports' names say.
    if (importado && ctrl.mapa() != escolhido) {
        const auto& ps = ctrl.portas();
        const auto servida = std::find_if(
            ps.begin(), ps.end(), [&](const auto& p) { return controller::Controladora::casa(*escolhido, p.name); });
        ctrl.usar(escolhido, servida != ps.end() ? servida->name : ps.front().name);
    }

    // Heard after the controller has decoded the message (its listener came first).
    std::optional<controller::Mensagem> vista;
    ctrl.on("midi", [&] {
        vista = ctrl.log().front();
        valor.reset();
    });
    long mensagens = 0;
    const bool json = a->tem("json");
    midi.host.ouvir([&](const std::string&, const std::vector<std::uint8_t>&) {
        if (!vista) return;  // not a message the controller takes (system, clock, too short)
        imprimirMensagem(*vista, valor, json, saida);
        vista.reset();
        ++mensagens;
    });

    erros << "Ouvindo " << ctrl.portas().size() << (ctrl.portas().size() == 1 ? " porta" : " portas") << " com o mapa "
          << (ctrl.mapa() ? ctrl.mapa()->nome : std::string("nenhum"));
    if (ctrl.porta()) erros << " em " << *ctrl.porta();
    erros << ". Ctrl+C termina." << std::endl;

    if (aoOuvir) aoOuvir();
    for (;;) {
        midi.ui.runPending();
        if (interrupcao.houve()) break;
        std::this_thread::sleep_for(kEspera);
    }
    erros << mensagens << (mensagens == 1 ? " mensagem.\n" : " mensagens.\n");
    return 0;
}

}  // namespace

Verbo verboMidi(FabricaDeMidi midi, std::function<void()> aoOuvir) {
    return {"midi", "midi portas|monitor [--mapa ARQUIVO] [--banco ARQ] [--json]",
            "lista as portas MIDI; o monitor mostra cada mensagem e a ação que ela aciona, até o Ctrl+C",
            [midi = std::move(midi), aoOuvir = std::move(aoOuvir)](const std::vector<std::string>& args,
                                                                   std::ostream& saida, std::ostream& erros) {
                if (!args.empty() && args.front() == "portas")
                    return portas(midi, {args.begin() + 1, args.end()}, saida, erros);
                if (!args.empty() && args.front() == "monitor") {
                    return monitor(midi, aoOuvir, {args.begin() + 1, args.end()}, saida, erros);
                }
                erros << (args.empty() ? "midi: falta o subcomando" : "midi: subcomando desconhecido: " + args.front())
                      << "\nuso: zunda-cli " << kUsoPortas << "\n     zunda-cli " << kUsoMonitor << "\n";
                return 2;
            }};
}

}  // namespace zunda::cli
