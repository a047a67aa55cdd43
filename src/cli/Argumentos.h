#pragma once
// A verb's command line: "--nome valor" options, "--chave" flags and the rest
// as positional arguments, in order. Each verb says which options take a value.
//
// Thread rules: any thread (pure functions).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zunda::cli {

struct Argumentos {
    std::map<std::string, std::string> opcoes;  // "--destino PASTA" → {"destino", "PASTA"}; the last one given
    std::map<std::string, std::vector<std::string>> repetidas;  // every value of each option, in order
    std::set<std::string> marcas;                               // "--json" → "json"
    std::vector<std::string> posicionais;
    std::string erro;  // not empty when the line could not be read

    bool tem(const std::string& marca) const { return marcas.count(marca) > 0; }
    std::optional<std::string> opcao(const std::string& nome) const;
    // Every value of an option given more than once ("--playlists A --playlists B").
    std::vector<std::string> todas(const std::string& nome) const;
};

// `comValor`: option names that take the next word as their value; `marcasAceitas`:
// flags the verb knows. Anything else starting with "--" is an error.
Argumentos lerArgumentos(const std::vector<std::string>& palavras, const std::set<std::string>& comValor,
                         const std::set<std::string>& marcasAceitas);

// A comma-separated list ("A,B"), where "\," is a comma inside an item and
// "\\" a backslash; empty items are dropped. Any other backslash stays as typed.
std::vector<std::string> dividirPorVirgulas(const std::string& lista);

// A whole word read as a finite number ("1.5"); nothing for anything else.
std::optional<double> numeroDoArgumento(const std::string& s);

}  // namespace zunda::cli
