#include "cli/Listar.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/Plataforma.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"

namespace zunda::cli {

namespace {

constexpr const char* kUso = "uso: zunda-cli listar [--banco ARQ] [--json]";

std::string mmss(double segundos) {
    const auto s = static_cast<long>(std::floor(std::max(0.0, segundos)));  // rounded down, as the window shows it
    char b[32];
    std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
    return b;
}

// Pads to a width in characters, not bytes (the texts are UTF-8).
std::string preencher(const std::string& texto, std::size_t largura) {
    std::size_t n = 0;
    for (unsigned char c : texto)
        n += (c & 0xC0) != 0x80;
    return n >= largura ? texto : texto + std::string(largura - n, ' ');
}

nlohmann::json comoJson(const library::Faixa& f) {
    using nlohmann::json;
    json hot = json::array();
    for (const auto& c : f.hotCues)
        hot.push_back({{"hot", c.hot}, {"ms", c.ms}, {"nome", c.nome}});
    json memoria = json::array();
    for (const auto& c : f.memoria)
        memoria.push_back({{"ms", c.ms}});
    json tom = nullptr;
    if (const library::Tom* t = f.tomConhecido()) {
        tom = {{"nome", t->nome},
               {"tonica", t->tonica},
               {"menor", t->menor},
               {"camelot", t->camelot},
               {"confianca", t->confianca}};
    }
    json cuesAuto = nullptr;
    if (f.cuesAuto) cuesAuto = *f.cuesAuto;
    return {{"id", f.id},
            {"chave", f.chave},
            {"arquivo", f.arquivo},
            {"caminho", f.caminho},
            {"faltando", f.faltando},
            {"titulo", f.titulo},
            {"artista", f.artista},
            {"album", f.album},
            {"genero", f.genero},
            {"ano", f.ano},
            {"numeroDaFaixa", f.numeroDaFaixa},
            {"formato",
             {{"conteiner", f.formato.conteiner},
              {"codec", f.formato.codec},
              {"taxa", f.sampleRate},
              {"bits", f.formato.bits}}},
            {"estado", f.estado},
            {"bpm", f.bpm},
            {"primeiroMs", f.primeiroMs},
            {"compassoMs", f.compasso()},
            {"tempoVaria", f.tempoVaria},
            {"tom", tom},
            {"duracao", f.duracao},
            {"energia", f.energia},
            {"hotCues", hot},
            {"memoria", memoria},
            {"cuesAuto", cuesAuto},
            {"temOndas", f.temOndas},
            {"ms", f.ms}};
}

void comoTexto(const library::Biblioteca& b, std::ostream& saida) {
    if (b.faixas().empty()) {
        saida << "A coleção está vazia.\n";
        return;
    }
    char linha[160];
    std::snprintf(linha, sizeof linha, "%5s  %7s  %-4s  %-3s  %6s  %4s  %-10s  %s\n", "#", "BPM", "Tom", "En", "Tempo",
                  "Cues", "Análise", "Artista - Título");
    saida << linha;
    for (const auto& f : b.faixas()) {
        char bpm[16] = "...";
        if (f->bpm > 0) std::snprintf(bpm, sizeof bpm, "%.2f", f->bpm);
        const std::string en = f->energia > 0 ? std::to_string(f->energia) : "";
        const std::string tempo = f->duracao > 0 ? mmss(f->duracao) : "";
        std::snprintf(linha, sizeof linha, "%5d  %7s  %-4s  %-3s  %6s  %4zu  ", f->id, bpm,
                      f->tomConhecido() ? f->tomConhecido()->camelot.c_str() : "", en.c_str(), tempo.c_str(),
                      f->hotCues.size());
        saida << linha << preencher(f->pronta() ? "analisada" : f->estado, 10) << "  "
              << (f->artista.empty() ? "" : f->artista + " - ") << f->titulo
              << (f->faltando ? "  (arquivo não encontrado: " + f->caminho + ")" : "") << "\n";
    }
    saida << b.faixas().size() << " músicas · " << b.prontas().size() << " analisadas\n";
}

}  // namespace

int listar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {"json"});
    if (!a.erro.empty() || !a.posicionais.empty()) {
        erros << "listar: " << (a.erro.empty() ? "argumento a mais: " + a.posicionais.front() : a.erro) << "\n"
              << kUso << "\n";
        return 2;
    }
    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(a.opcao("banco"));
    opcoes.analisarFila = false;  // a listing never starts analyses
    library::Biblioteca b(ui, opcoes);
    b.restaurar();
    // An unreadable store is not an empty collection.
    if (!b.falhaDoBanco().empty()) {
        erros << "listar: " << b.falhaDoBanco() << "\n";
        return 1;
    }
    if (!b.aviso().empty()) erros << "listar: " << b.aviso() << "\n";
    if (a.tem("json")) {
        nlohmann::json lista = nlohmann::json::array();
        for (const auto& f : b.faixas())
            lista.push_back(comoJson(*f));
        saida << textoJson(lista) << "\n";
    } else {
        comoTexto(b, saida);
    }
    return 0;
}

}  // namespace zunda::cli
