#include "cli/Avaliacao.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace zunda::cli {

namespace {

// A tempo counts as a metrical-level error when it lands within 2 % of one of these ratios.
struct Razao {
    double valor;
    const char* nome;
};
constexpr Razao kRazoes[] = {{0.5, "1/2"}, {2.0 / 3, "2/3"}, {0.75, "3/4"}, {4.0 / 3, "4/3"},
                             {1.5, "3/2"}, {2.0, "2"},       {0.8, "4/5"},  {1.25, "5/4"}};

double mediana(std::vector<double> v) {
    if (v.empty()) return -1;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

std::optional<Verdade> lerVerdade(const std::filesystem::path& arquivo, std::string& erro) {
    std::ifstream f(arquivo);
    if (!f) {
        erro = "não consegui ler " + arquivo.string();
        return std::nullopt;
    }
    const nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    try {
        Verdade v;
        v.bpm = j.at("bpm").get<double>();
        v.tempoVaria = j.value("tempoVaria", false);
        v.batidas = j.at("batidas").get<std::vector<double>>();
        v.primeiroCompasso = j.at("primeiroCompasso").get<int>();
        v.tonica = j.at("tom").at("tonica").get<int>();
        v.menor = j.at("tom").at("menor").get<bool>();
        for (const auto& fr : j.at("frases"))
            v.frases.push_back(fr.at("s").get<double>());
        v.genero = j.value("genero", "");
        if (v.batidas.empty() || v.primeiroCompasso < 0 ||
            static_cast<std::size_t>(v.primeiroCompasso) >= v.batidas.size() || !(v.bpm > 0))
            throw std::runtime_error("incoerente");
        return v;
    } catch (const std::exception&) {
        erro = "verdade ilegível ou incompleta em " + arquivo.string();
        return std::nullopt;
    }
}

double bpmNaFaixaDeExibicao(double bpm) {
    if (!(bpm > 0)) return 0;
    while (bpm < 82)
        bpm *= 2;
    while (bpm > 175)
        bpm /= 2;
    return bpm;
}

NotaDaFaixa avaliarFaixa(const std::string& nome, const Verdade& v, const analysis::RespostaAnalise& r) {
    NotaDaFaixa n;
    n.nome = nome;
    n.genero = v.genero;
    n.bpmVerdadeiro = bpmNaFaixaDeExibicao(v.bpm);
    n.bpm = r.bpm;
    n.tempoVaria = v.tempoVaria;
    n.sinalizouVariacao = r.tempoVaria;
    n.energia = r.energia;

    // Tempo: the level first, then the hundredths.
    const double q = n.bpmVerdadeiro > 0 ? r.bpm / n.bpmVerdadeiro : 0;
    if (std::abs(q - 1) > 0.02) {
        n.razao = "outra";
        for (const Razao& z : kRazoes)
            if (std::abs(q / z.valor - 1) <= 0.02) n.razao = z.nome;
    }
    n.bpmExato = v.tempoVaria ? n.razao.empty() && r.tempoVaria : std::abs(r.bpm - n.bpmVerdadeiro) <= 0.02;

    // Grid: each true beat against the nearest line of the grid (a doubled tempo
    // puts the true beats on every other line). A tempo above the display range
    // is shown halved: then every other true beat, counted from bar 1, has a line.
    if (!v.tempoVaria && n.razao.empty() && r.bpm > 0) {
        const double periodo = 60 / r.bpm, primeiro = r.primeiroMs / 1000;
        const double inicio = v.batidas.front(), fim = v.batidas.back();
        const double meio = (inicio + fim) / 2;
        const auto passo = std::max(1L, std::lround(v.bpm / n.bpmVerdadeiro));
        std::vector<double> a, b, c;
        int dentro = 0, contadas = 0;
        for (std::size_t i = 0; i < v.batidas.size(); ++i) {
            if ((static_cast<long>(i) - v.primeiroCompasso) % passo != 0) continue;
            const double t = v.batidas[i];
            ++contadas;
            const double k = std::round((t - primeiro) / periodo);
            const double erroMs = std::abs(t - (primeiro + k * periodo)) * 1000;
            if (erroMs <= 5) ++dentro;
            if (t < inicio + 60) a.push_back(erroMs);
            if (std::abs(t - meio) < 30) b.push_back(erroMs);
            if (t > fim - 60) c.push_back(erroMs);
        }
        n.erroInicio = mediana(a);
        n.erroMeio = mediana(b);
        n.erroFim = mediana(c);
        n.dentroDe5ms = contadas ? static_cast<double>(dentro) / contadas : 0;
        n.gradeOk = n.dentroDe5ms >= 0.95;
    }

    // Bar 1: the first downbeat at or after the music's start.
    const double compasso = v.batidas[static_cast<std::size_t>(v.primeiroCompasso)];
    n.compassoErroMs = (r.compassoMs / 1000 - compasso) * 1000;
    n.compassoOk = r.bpm > 0 && std::abs(n.compassoErroMs) <= 25;

    // Key.
    const int dt = ((r.tom.tonica - v.tonica) % 12 + 12) % 12;
    if (r.tom.confianca <= 0)
        n.tom = "outro";
    else if (r.tom.menor == v.menor && dt == 0)
        n.tom = "exato";
    else if (r.tom.menor != v.menor && dt == (v.menor ? 3 : 9))
        n.tom = "relativo";
    else if (r.tom.menor == v.menor && (dt == 5 || dt == 7))
        n.tom = "quinta";
    else
        n.tom = "outro";

    // Phrases: every section start after the first, found within one beat.
    const double batida = 60 / v.bpm;
    for (std::size_t i = 1; i < v.frases.size(); ++i) {
        ++n.frases;
        const bool achou = std::any_of(r.secoes.begin(), r.secoes.end(), [&](const analysis::Secao& s) {
            return std::abs(s.ms / 1000 - v.frases[i]) <= batida;
        });
        if (achou) ++n.frasesAchadas;
    }
    for (std::size_t i = 1; i < r.secoes.size(); ++i) {
        ++n.limites;
        const bool certo = std::any_of(v.frases.begin() + (v.frases.empty() ? 0 : 1), v.frases.end(),
                                       [&](double f) { return std::abs(r.secoes[i].ms / 1000 - f) <= batida; });
        if (certo) ++n.limitesCertos;
    }
    return n;
}

Placar somar(const std::vector<NotaDaFaixa>& notas) {
    Placar p;
    for (const NotaDaFaixa& n : notas) {
        ++p.faixas;
        if (n.bpmExato) ++p.bpmExato;
        if (!n.razao.empty() && n.razao != "outra") ++p.erroDeRazao;
        if (!n.tempoVaria) {
            ++p.constantes;
            if (n.gradeOk) ++p.gradeOk;
            if (n.sinalizouVariacao) ++p.variacaoEmConstante;
        } else {
            ++p.variaveis;
            if (n.sinalizouVariacao) ++p.variacaoSinalizada;
        }
        if (n.compassoOk) ++p.compassoOk;
        if (n.tom == "exato") ++p.tomExato;
        if (n.tom == "relativo") ++p.tomRelativo;
        if (n.tom == "quinta") ++p.tomQuinta;
        p.frasesAchadas += n.frasesAchadas;
        p.frases += n.frases;
        p.limitesCertos += n.limitesCertos;
        p.limites += n.limites;
        if (std::find(p.energias.begin(), p.energias.end(), n.energia) == p.energias.end())
            p.energias.push_back(n.energia);
    }
    std::sort(p.energias.begin(), p.energias.end());
    return p;
}

}  // namespace zunda::cli
