#pragma once
// One music file analysed as it decodes: the decoding thread mixes each block
// to mono and hands it over, and a second thread runs the collection's
// analysis on it, so the analysis hides behind the decoding and memory stays
// bounded whatever the track's length (a few blocks in flight, and the
// analysers' own small per-hop results). When the file's length was not the
// one it announced, the file is decoded a second time for the parts that need
// the length (waveforms and key); see AnaliseEmBlocos.
//
// Thread rules: any thread (it starts and joins its own helper thread); never throws.

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/AnaliseDaBiblioteca.h"
#include "platform/Decodificador.h"

namespace zunda::analysis {

struct AnaliseDoFluxo {
    std::optional<std::string> erro;   // the decoder's or the analysis's failure; nothing on success
    double duracao = 0;                // seconds of decoded audio
    platform::FormatoDeAudio formato;  // what the decoder found the file to be
    RespostaAnalise resposta;
    int passagens = 0;  // times the file was decoded (2 when its announced length was wrong)
};

AnaliseDoFluxo analisarEmFluxo(const platform::Decodificador& decodificador, const std::filesystem::path& arquivo);

}  // namespace zunda::analysis
