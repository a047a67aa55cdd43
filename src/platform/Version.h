#pragma once

namespace zunda::platform {
inline constexpr const char* kNomeDoProduto = "Zunda DJ";
const char* versao();
}  // namespace zunda::platform
