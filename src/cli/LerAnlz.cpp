#include "cli/LerAnlz.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Argumentos.h"
#include "cli/ResumoDoPendrive.h"

namespace zunda::cli {

int lerAnlzVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    constexpr const char* kUso = "uso: zunda-cli ler-anlz ARQUIVO [--json]";
    const Argumentos a = lerArgumentos(args, {}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << "ler-anlz: " << (a.erro.empty() ? "diga um arquivo ANLZ0000.DAT ou .EXT" : a.erro) << "\n"
              << kUso << "\n";
        return 2;
    }
    const std::string& arquivo = a.posicionais.front();
    std::vector<drive::SecaoAnlz> secoes;
    try {
        secoes = drive::lerAnlz(lerArquivoInteiro(arquivo));
    } catch (const std::exception& e) {
        erros << "ler-anlz: " << arquivo << ": " << e.what() << "\n";
        return 1;
    }
    if (a.tem("json")) {
        saida << anlzComoJson(secoes).dump(2) << "\n";
    } else {
        imprimirAnlz(secoes, saida);
    }
    return 0;
}

}  // namespace zunda::cli
