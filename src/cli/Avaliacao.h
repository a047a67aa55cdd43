#pragma once
// Scores the analysis against tracks whose truth is known (NAME.verdade.json
// beside each audio file, as the harness's generator writes them): tempo at the
// right level and to the hundredth, the grid against every beat at the first,
// middle and last minute, bar 1 on the first downbeat, the key, the phrase
// starts, and how much of the energy scale is used.
//
// Thread rules: pure, any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnaliseDaBiblioteca.h"

namespace zunda::cli {

struct Verdade {
    double bpm = 0;
    bool tempoVaria = false;
    std::vector<double> batidas;  // seconds of every beat of the music
    int primeiroCompasso = 0;     // index in `batidas` of the first downbeat
    int tonica = 0;
    bool menor = false;
    std::vector<double> frases;  // section starts, seconds
    std::string genero;
};

// Nothing, with `erro` set, when the file cannot be read or lacks a field.
std::optional<Verdade> lerVerdade(const std::filesystem::path& arquivo, std::string& erro);

// The tempo as the program shows it: folded into 82..175 BPM.
double bpmNaFaixaDeExibicao(double bpm);

struct NotaDaFaixa {
    std::string nome;
    std::string genero;
    double bpmVerdadeiro = 0;  // folded into the display range
    double bpm = 0;
    bool bpmExato = false;    // within 0.02 (a drifting track: within 2 % and flagged as drifting)
    std::string razao;        // "" when at the right level, else "1/2", "2/3", ... or "outra"
    bool tempoVaria = false;  // the truth's
    bool sinalizouVariacao = false;
    // Grid error in ms (|largest|) at the first, middle and last minute; -1 when not measured.
    double erroInicio = -1, erroMeio = -1, erroFim = -1;
    double dentroDe5ms = -1;  // share of the beats within 5 ms of a grid line
    bool gradeOk = false;     // at least 95 % of the beats within 5 ms
    bool compassoOk = false;  // bar 1 on the music's first downbeat (within 25 ms)
    double compassoErroMs = 0;
    std::string tom;  // "exato", "relativo", "quinta" or "outro"
    int frasesAchadas = 0, frases = 0;
    // The boundaries the analysis gave after its first section, and how many of
    // them fall within one beat of a true phrase start: a detector that marks
    // every bar finds every phrase, and this says so.
    int limitesCertos = 0, limites = 0;
    int energia = 0;
};

NotaDaFaixa avaliarFaixa(const std::string& nome, const Verdade& v, const analysis::RespostaAnalise& r);

struct Placar {
    int faixas = 0;
    int bpmExato = 0, erroDeRazao = 0;
    int constantes = 0, gradeOk = 0;
    int compassoOk = 0;
    int tomExato = 0, tomRelativo = 0, tomQuinta = 0;
    int frasesAchadas = 0, frases = 0;
    int limitesCertos = 0, limites = 0;
    int variaveis = 0, variacaoSinalizada = 0;
    int variacaoEmConstante = 0;  // steady tracks flagged as drifting: a grid the DJ is told to distrust
    std::vector<int> energias;    // distinct values, sorted
};

Placar somar(const std::vector<NotaDaFaixa>& notas);

}  // namespace zunda::cli
