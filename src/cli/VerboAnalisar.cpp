#include "cli/VerboAnalisar.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "analysis/AnaliseEmFluxo.h"
#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUso = "uso: zunda-cli analisar ARQUIVO [--json]\n";

Json comoJson(const std::string& arquivo, double duracao, const analysis::RespostaAnalise& r) {
    Json secoes = Json::array();
    for (const auto& s : r.secoes)
        secoes.push_back({{"ms", s.ms}, {"nome", s.nome}});
    return {{"arquivo", arquivo},
            {"duracao", duracao},
            {"bpm", r.bpm},
            {"primeiroMs", r.primeiroMs},
            {"compassoMs", r.compassoMs},
            {"confianca", r.confianca},
            {"tempoVaria", r.tempoVaria},
            {"variacaoBpm", r.variacaoBpm},
            {"tom", r.tom.confianca > 0 ? Json{{"nome", r.tom.nome},
                                               {"tonica", r.tom.tonica},
                                               {"menor", r.tom.menor},
                                               {"camelot", r.tom.camelot},
                                               {"confianca", r.tom.confianca}}
                                        : Json(nullptr)},
            {"energia", r.energia},
            {"secoes", secoes}};
}

std::string mmss(double segundos) {
    const auto s = static_cast<long>(segundos);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

void comoTexto(std::ostream& saida, const std::string& arquivo, double duracao, const analysis::RespostaAnalise& r) {
    char linha[160];
    saida << arquivo << "\n";
    saida << "  duração   " << mmss(duracao) << "\n";
    if (r.bpm > 0) {
        std::snprintf(linha, sizeof linha,
                      "  bpm       %.2f (primeiro tempo em %.1f ms, compasso 1 em %.1f ms, confiança %.2f)\n", r.bpm,
                      r.primeiroMs, r.compassoMs, r.confianca);
        saida << linha;
        if (r.tempoVaria) {
            std::snprintf(linha, sizeof linha, "  tempo varia (desvio de %.2f BPM): a grade segue o andamento médio\n",
                          r.variacaoBpm);
            saida << linha;
        }
    } else {
        saida << "  bpm       sem andamento (faixa curta demais ou sem batidas)\n";
    }
    if (r.tom.confianca > 0) {
        std::snprintf(linha, sizeof linha, "  tom       %s (%s, confiança %.2f)\n", r.tom.nome.c_str(),
                      r.tom.camelot.c_str(), r.tom.confianca);
        saida << linha;
    } else {
        saida << "  tom       sem tom (silêncio, ou curta demais)\n";
    }
    saida << "  energia   " << r.energia << "\n";
    for (const auto& s : r.secoes)
        saida << "  " << mmss(s.ms / 1000) << "      " << s.nome << "\n";
}

}  // namespace

int analisar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {}, {"json"});
    if (!a.erro.empty()) {
        erros << a.erro << "\n" << kUso;
        return 2;
    }
    if (a.posicionais.size() != 1) {
        erros << kUso;
        return 2;
    }
    const std::filesystem::path caminho = a.posicionais.front();
    const std::string nome = caminho.filename().string();
    const auto inicio = std::chrono::steady_clock::now();

    erros << "analisando " << nome << "…\n" << std::flush;
    // Decoded block by block and analysed as it decodes: a two-hour mix never sits in memory.
    const analysis::AnaliseDoFluxo fluxo = analysis::analisarEmFluxo(platform::DecodificadorFFmpeg(), caminho);
    if (fluxo.erro) {
        erros << *fluxo.erro << "\n";  // it names the file
        return 1;
    }
    const analysis::RespostaAnalise& r = fluxo.resposta;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    erros << "pronto em " << ms << " ms (" << mmss(fluxo.duracao) << " de áudio)\n";

    if (a.tem("json"))
        saida << textoJson(comoJson(nome, fluxo.duracao, r)) << "\n";
    else
        comoTexto(saida, nome, fluxo.duracao, r);
    return 0;
}

}  // namespace zunda::cli
