#pragma once
// What a player would find on a drive, track by track: the test's own reading
// of a database against the files it names, with readers written from the
// published format notes (PdbDasNotas.h, LeitorDasNotas.h), never the
// program's own. A track is consistent when its music file is there with the
// size its row says (and, given the sources, their bytes), and its two
// analysis files are there, name that music file, and carry the row's tempo
// and length; the EXT's extended cues read to their full length by a strict
// reader.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "LeitorDasNotas.h"
#include "PdbDasNotas.h"

namespace zunda::testing {

struct ConsistenciaDoPendrive {
    int faixas = 0;
    int consistentes = 0;
    std::vector<std::string> problemas;    // "{title}: {what}"
    std::vector<notas::FaixaDoPdb> lidas;  // the database's tracks, as the notes read them
};

// `pdb`: the bytes of an export.pdb on the drive under `raiz` (the live one or
// a backup). `fontes`: the music each title must hold, when the test knows it.
inline ConsistenciaDoPendrive conferirPendrive(const std::filesystem::path& raiz, const std::vector<std::uint8_t>& pdb,
                                               const std::map<std::string, std::vector<std::uint8_t>>& fontes = {}) {
    namespace fs = std::filesystem;
    auto ler = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto noPendrive = [&](const std::string& c) { return raiz / c.substr(c.find_first_not_of('/')); };
    ConsistenciaDoPendrive r;
    try {
        r.lidas = notas::faixasDoPdb(pdb);
    } catch (const std::exception& e) {
        r.problemas.push_back(std::string("export.pdb: ") + e.what());
        return r;
    }
    for (const notas::FaixaDoPdb& f : r.lidas) {
        ++r.faixas;
        std::vector<std::string> erros;
        const fs::path musica = noPendrive(f.caminho);
        std::error_code ec;
        if (!fs::is_regular_file(musica, ec)) {
            erros.push_back("sem a música " + f.caminho);
        } else if (fs::file_size(musica, ec) != f.tamanho) {
            erros.push_back("a música tem " + std::to_string(fs::file_size(musica, ec)) + " bytes, a linha diz " +
                            std::to_string(f.tamanho));
        } else if (auto it = fontes.find(f.titulo); it != fontes.end() && ler(musica) != it->second) {
            erros.push_back("a música é outra");
        }
        const std::string ext = f.analise.substr(0, f.analise.rfind('.')) + ".EXT";
        for (const std::string& anlz : {f.analise, ext}) {
            try {
                const std::vector<std::uint8_t> bytes = ler(noPendrive(anlz));
                if (anlz == ext) (void)notas::cuesEstendidos(bytes);
                const notas::Identidade id = notas::identidade(bytes);
                if (id.caminho != f.caminho) erros.push_back(anlz + " fala de " + id.caminho);
                if (id.bpm && std::abs(*id.bpm - f.bpm) > 0.005)
                    erros.push_back(anlz + " a " + std::to_string(*id.bpm) + " BPM");
                if (id.ondas && std::abs(*id.ondas / 150.0 - f.segundos) > 1)
                    erros.push_back(anlz + " dura " + std::to_string(*id.ondas / 150.0) + " s");
            } catch (const std::exception& e) {
                erros.push_back(anlz + ": " + e.what());
            }
        }
        if (erros.empty()) {
            ++r.consistentes;
        } else {
            for (const std::string& e : erros)
                r.problemas.push_back(f.titulo + ": " + e);
        }
    }
    return r;
}

}  // namespace zunda::testing
