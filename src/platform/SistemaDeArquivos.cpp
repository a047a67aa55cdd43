#include "platform/SistemaDeArquivos.h"

#include <system_error>

namespace zunda::platform {

std::string descricaoDoErro(int numero) {
    return std::system_category().message(numero) + " (errno " + std::to_string(numero) + ")";
}

}  // namespace zunda::platform
