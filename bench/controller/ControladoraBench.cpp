// How fast a controller message is decoded and dispatched (a jog wheel sends
// one every few milliseconds), and how long a large Mixxx preset takes to import.
#include <benchmark/benchmark.h>

#include "controller/Controladora.h"
#include "controller/ImportarMapa.h"
#include "controller/MapasDeFabrica.h"

using namespace zunda::controller;
namespace platform = zunda::platform;

namespace {

class SemPortas final : public platform::SistemaMidi {
public:
    std::optional<std::vector<platform::PortaListada>> listarFontes() override { return {}; }
    std::optional<std::vector<platform::PortaListada>> listarDestinos() override { return {}; }
    EntradaAberta abrirEntrada(const platform::PortaListada&, Chegada) override { return {}; }
    std::unique_ptr<platform::ConexaoSaida> abrirSaida(const platform::PortaListada&) override { return nullptr; }
};

void decodificar(benchmark::State& state, std::vector<std::uint8_t> mensagem) {
    platform::ManualDispatcher ui;
    platform::CentralMidi host(std::make_unique<SemPortas>(), ui);
    platform::MemoryKeyValueStore loja;
    double soma = 0;
    Acoes acoes;
    for (const Controle& c : controlesDeFabrica())
        acoes[c.acao] = [&soma](double v, const Mensagem&) { soma += v; };
    Controladora ctrl(std::move(acoes), MAPAS_DE_FABRICA, loja, host);
    ctrl.usar(ctrl.todos()[0], std::string("DDJ-FLX4"));
    const std::optional<std::string> porta = "DDJ-FLX4";
    for (auto _ : state) {
        ctrl.receber(porta, mensagem);
        benchmark::DoNotOptimize(soma);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReceberJog(benchmark::State& state) {
    decodificar(state, {0xB0, 0x21, 0x41});
}
void BM_ReceberFader14Bits(benchmark::State& state) {
    decodificar(state, {0xB0, 0x33, 0x40});
}
void BM_ReceberSemControle(benchmark::State& state) {
    decodificar(state, {0xB5, 0x70, 0x01});
}

void BM_ImportarMixxx(benchmark::State& state) {
    std::string xml = "<MixxxControllerPreset><info><name>Grande</name></info><controller id='X'><controls>";
    for (int i = 0; i < 2000; ++i) {
        xml += "<control><group>[Channel" + std::to_string(1 + i % 2) + "]</group><key>" +
               (i % 3 ? std::string("play") : std::string("hotcue_3_activate")) + "</key><status>0x9" +
               std::to_string(i % 8) + "</status><midino>0x" + std::to_string(10 + i % 80) +
               "</midino><options><normal/></options></control>";
    }
    xml += "</controls></controller></MixxxControllerPreset>";
    for (auto _ : state)
        benchmark::DoNotOptimize(importarMixxx(xml));
    state.SetItemsProcessed(state.iterations() * 2000);
}

}  // namespace

BENCHMARK(BM_ReceberJog);
BENCHMARK(BM_ReceberFader14Bits);
BENCHMARK(BM_ReceberSemControle);
BENCHMARK(BM_ImportarMixxx)->Unit(benchmark::kMillisecond);
