#pragma once
// The product's name and the running version. Any thread.

namespace zunda::platform {
inline constexpr const char* kNomeDoProduto = "Zunda DJ";
// "0.1.1": the project's version, as the packages and the update check know it.
const char* versao();
}  // namespace zunda::platform
