#include "cli/VerboAvaliar.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "analysis/AnaliseEmFluxo.h"
#include "cli/Argumentos.h"
#include "cli/Avaliacao.h"
#include "cli/Json.h"
#include "library/Importacao.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli avaliar PASTA [--trabalhadores N] [--json]\n";
constexpr const char* kSufixo = ".verdade.json";

struct Caso {
    std::filesystem::path audio;
    Verdade verdade;
};

std::string pct(int a, int b) {
    char t[48];
    std::snprintf(t, sizeof t, "%d de %d (%.0f %%)", a, b, b ? 100.0 * a / b : 0.0);
    return t;
}

std::string ms(double v) {
    if (v < 0) return "   -";
    char t[16];
    std::snprintf(t, sizeof t, "%4.1f", v);
    return t;
}

void tabela(std::ostream& saida, const std::vector<NotaDaFaixa>& notas, const Placar& p) {
    char linha[320];
    std::snprintf(linha, sizeof linha, "%-26s %7s %7s %5s  %s  %5s %5s %5s %5s  %6s  %-8s %5s %5s %3s\n", "faixa",
                  "real", "bpm", "razão", "exato", "ini", "meio", "fim", "<5ms", "comp", "tom", "frase", "dadas", "en");
    saida << linha;
    for (const NotaDaFaixa& n : notas) {
        char frases[16], dadas[16];
        std::snprintf(frases, sizeof frases, "%d/%d", n.frasesAchadas, n.frases);
        std::snprintf(dadas, sizeof dadas, "%d/%d", n.limitesCertos, n.limites);
        std::snprintf(linha, sizeof linha, "%-26.26s %7.2f %7.2f %5s  %-5s  %5s %5s %5s %5s  %6s  %-8s %5s %5s %3d\n",
                      n.nome.c_str(), n.bpmVerdadeiro, n.bpm, n.razao.empty() ? "ok" : n.razao.c_str(),
                      n.bpmExato ? "sim" : "não", ms(n.erroInicio).c_str(), ms(n.erroMeio).c_str(),
                      ms(n.erroFim).c_str(),
                      n.dentroDe5ms < 0 ? "-" : (std::to_string(std::lround(n.dentroDe5ms * 100)) + "%").c_str(),
                      n.compassoOk ? "ok" : (std::to_string(std::lround(n.compassoErroMs)) + "ms").c_str(),
                      n.tom.c_str(), frases, dadas, n.energia);
        saida << linha;
    }
    saida << "\nBPM exato (0,02) ........ " << pct(p.bpmExato, p.faixas) << "\n"
          << "erros de razão .......... " << pct(p.erroDeRazao, p.faixas) << "\n"
          << "grade (95 % em 5 ms) .... " << pct(p.gradeOk, p.constantes) << " de andamento constante\n"
          << "tempo variável apontado . " << pct(p.variacaoSinalizada, p.variaveis) << "\n"
          << "tempo variável à toa .... " << pct(p.variacaoEmConstante, p.constantes) << " de andamento constante\n"
          << "compasso 1 certo ........ " << pct(p.compassoOk, p.faixas) << "\n"
          << "tom exato ............... " << pct(p.tomExato, p.faixas) << "; relativo " << p.tomRelativo << ", quinta "
          << p.tomQuinta << "\n"
          << "frases (1 batida) ....... " << pct(p.frasesAchadas, p.frases) << "\n"
          << "limites dados certos .... " << pct(p.limitesCertos, p.limites) << "\n"
          << "energia ................. " << p.energias.size() << " valores distintos:";
    for (int e : p.energias)
        saida << " " << e;
    saida << "\n";
}

nlohmann::ordered_json comoJson(const std::vector<NotaDaFaixa>& notas, const Placar& p) {
    nlohmann::ordered_json faixas = nlohmann::ordered_json::array();
    for (const NotaDaFaixa& n : notas)
        faixas.push_back({{"faixa", n.nome},
                          {"genero", n.genero},
                          {"bpmReal", n.bpmVerdadeiro},
                          {"bpm", n.bpm},
                          {"bpmExato", n.bpmExato},
                          {"razao", n.razao},
                          {"erroMs", {n.erroInicio, n.erroMeio, n.erroFim}},
                          {"dentroDe5ms", n.dentroDe5ms},
                          {"compassoOk", n.compassoOk},
                          {"compassoErroMs", n.compassoErroMs},
                          {"tom", n.tom},
                          {"frases", {n.frasesAchadas, n.frases}},
                          {"limites", {n.limitesCertos, n.limites}},
                          {"energia", n.energia}});
    return {{"faixas", faixas},
            {"bpmExato", p.bpmExato},
            {"errosDeRazao", p.erroDeRazao},
            {"gradeOk", p.gradeOk},
            {"constantes", p.constantes},
            {"variaveis", p.variaveis},
            {"variacaoSinalizada", p.variacaoSinalizada},
            {"variacaoEmConstante", p.variacaoEmConstante},
            {"compassoOk", p.compassoOk},
            {"tomExato", p.tomExato},
            {"tomRelativo", p.tomRelativo},
            {"frasesAchadas", p.frasesAchadas},
            {"frases", p.frases},
            {"limitesCertos", p.limitesCertos},
            {"limites", p.limites},
            {"energias", p.energias},
            {"total", p.faixas}};
}

}  // namespace

int avaliar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"trabalhadores"}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << (a.erro.empty() ? "" : a.erro + "\n") << kUso;
        return 2;
    }
    int trabalhadores = 2;
    if (const auto t = a.opcao("trabalhadores")) {
        char* fim = nullptr;
        const long v = std::strtol(t->c_str(), &fim, 10);
        if (fim == t->c_str() || *fim != '\0' || v < 1 || v > 64) {
            erros << "avaliar: --trabalhadores quer um número de 1 a 64\n" << kUso;
            return 2;
        }
        trabalhadores = static_cast<int>(v);
    }
    const std::filesystem::path pasta = a.posicionais.front();
    std::vector<Caso> casos;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
        const std::string nome = e.path().filename().string();
        if (!library::extensaoAceita(nome)) continue;
        const std::filesystem::path verdade = pasta / (e.path().stem().string() + kSufixo);
        if (!std::filesystem::exists(verdade)) continue;
        std::string erro;
        auto v = lerVerdade(verdade, erro);
        if (!v) {
            erros << erro << "\n";
            return 1;
        }
        casos.push_back({e.path(), std::move(*v)});
    }
    if (ec) {
        erros << "avaliar: não consegui ler a pasta " << pasta.string() << ": " << ec.message() << "\n";
        return 1;
    }
    if (casos.empty()) {
        erros << "avaliar: nenhuma faixa com verdade (NOME" << kSufixo << ") em " << pasta.string() << "\n";
        return 1;
    }
    std::sort(casos.begin(), casos.end(), [](const Caso& x, const Caso& y) { return x.audio < y.audio; });

    std::vector<NotaDaFaixa> notas(casos.size());
    std::vector<std::string> falhas(casos.size());
    std::atomic<std::size_t> proximo{0};
    std::mutex progresso;
    auto trabalhar = [&] {
        const platform::DecodificadorFFmpeg decodificador;
        for (std::size_t i; (i = proximo++) < casos.size();) {
            const analysis::AnaliseDoFluxo f = analysis::analisarEmFluxo(decodificador, casos[i].audio);
            const std::string nome = casos[i].audio.stem().string();
            if (f.erro)
                falhas[i] = *f.erro;
            else
                notas[i] = avaliarFaixa(nome, casos[i].verdade, f.resposta);
            std::lock_guard lock(progresso);
            erros << nome << (f.erro ? ": " + *f.erro : "") << "\n" << std::flush;
        }
    };
    std::vector<std::thread> ts;
    const int n = std::min<int>(trabalhadores, static_cast<int>(casos.size()));
    for (int t = 0; t < n; ++t)
        ts.emplace_back(trabalhar);
    for (auto& t : ts)
        t.join();
    for (const std::string& f : falhas)
        if (!f.empty()) return 1;

    const Placar p = somar(notas);
    if (a.tem("json"))
        saida << textoJson(comoJson(notas, p), 1) << "\n";
    else
        tabela(saida, notas, p);
    return 0;
}

}  // namespace zunda::cli
