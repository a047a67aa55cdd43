#pragma once
// What a player would find on a drive, track by track: the test's own reading
// of a database against the files it names, with the drive's readers. A track
// is consistent when its music file is there with the size its row says (and,
// given the sources, their bytes), and its two analysis files are there, name
// that music file, and carry the row's tempo and length; the EXT's extended
// cues read to their full length by a strict reader (LeitorDasNotas.h).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "LeitorDasNotas.h"
#include "drive/Anlz.h"
#include "drive/Pdb.h"

namespace zunda::testing {

struct ConsistenciaDoPendrive {
    int faixas = 0;
    int consistentes = 0;
    std::vector<std::string> problemas;  // "{title}: {what}"
};

// `fontes`: the music each title must hold, when the test knows it.
inline ConsistenciaDoPendrive conferirPendrive(const std::filesystem::path& raiz, const drive::ResumoPdb& banco,
                                               const std::map<std::string, std::vector<std::uint8_t>>& fontes = {}) {
    namespace fs = std::filesystem;
    auto ler = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto noPendrive = [&](const std::string& c) { return raiz / c.substr(c.find_first_not_of('/')); };
    ConsistenciaDoPendrive r;
    for (const drive::FaixaLida& f : banco.faixas) {
        ++r.faixas;
        std::vector<std::string> erros;
        const fs::path musica = noPendrive(f.filePath);
        std::error_code ec;
        if (!fs::is_regular_file(musica, ec)) {
            erros.push_back("sem a música " + f.filePath);
        } else if (fs::file_size(musica, ec) != f.fileSize) {
            erros.push_back("a música tem " + std::to_string(fs::file_size(musica, ec)) + " bytes, a linha diz " +
                            std::to_string(f.fileSize));
        } else if (auto it = fontes.find(f.title); it != fontes.end() && ler(musica) != it->second) {
            erros.push_back("a música é outra");
        }
        const std::string ext = f.analyzePath.substr(0, f.analyzePath.rfind('.')) + ".EXT";
        for (const std::string& anlz : {f.analyzePath, ext}) {
            try {
                const std::vector<std::uint8_t> bytes = ler(noPendrive(anlz));
                if (anlz == ext) (void)notas::cuesEstendidos(bytes);
                const std::vector<drive::SecaoAnlz> secoes = drive::lerAnlz(bytes);
                for (const drive::SecaoAnlz& s : secoes) {
                    if (s.caminho && *s.caminho != f.filePath) erros.push_back(anlz + " fala de " + *s.caminho);
                    if (s.tag == "PQTZ" && s.bpm && std::abs(*s.bpm - f.bpm) > 0.005)
                        erros.push_back(anlz + " a " + std::to_string(*s.bpm) + " BPM");
                    if (s.tag == "PWV3" && s.entradas && std::abs(*s.entradas / 150.0 - f.duration) > 1)
                        erros.push_back(anlz + " dura " + std::to_string(*s.entradas / 150.0) + " s");
                }
            } catch (const std::exception& e) {
                erros.push_back(anlz + ": " + e.what());
            }
        }
        if (erros.empty()) {
            ++r.consistentes;
        } else {
            for (const std::string& e : erros)
                r.problemas.push_back(f.title + ": " + e);
        }
    }
    return r;
}

}  // namespace zunda::testing
