#include "platform/Version.h"

namespace zunda::platform {
const char* versao() {
    return "0.1.1";
}
}  // namespace zunda::platform
