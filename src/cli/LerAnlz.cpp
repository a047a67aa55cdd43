#include "cli/LerAnlz.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/Json.h"
#include "cli/ResumoDoPendrive.h"

namespace zunda::cli {

int lerAnlzVerbo(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    return verboDeLeitura("ler-anlz", "um arquivo ANLZ0000.DAT ou .EXT", args, saida, erros,
                          &drive::conferirCabecalhoDeAnlz,
                          [](const drive::Bytes& bytes, bool json, std::ostream& s, std::ostream&) {
                              const std::vector<drive::SecaoAnlz> secoes = drive::lerAnlz(bytes);
                              if (json) {
                                  s << textoJson(anlzComoJson(secoes)) << "\n";
                              } else {
                                  imprimirAnlz(secoes, s);
                              }
                              return 0;
                          });
}

}  // namespace zunda::cli
