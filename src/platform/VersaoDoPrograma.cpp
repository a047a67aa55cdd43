#include "platform/VersaoDoPrograma.h"

// The project's version (CMakeLists.txt), one number for the programs, the packages and the update check.
#ifndef ZUNDA_VERSAO
#error "ZUNDA_VERSAO comes from the build (src/platform/CMakeLists.txt)"
#endif

namespace zunda::platform {
const char* versao() {
    return ZUNDA_VERSAO;
}
}  // namespace zunda::platform
