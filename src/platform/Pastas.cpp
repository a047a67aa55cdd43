#include "platform/Pastas.h"

#include <cstdlib>

namespace zunda::platform {

namespace {
std::filesystem::path home() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::filesystem::path(h) : std::filesystem::temp_directory_path();
}
}  // namespace

std::filesystem::path pastaDeDados() {
    if (const char* d = std::getenv("ZUNDA_DADOS"); d && *d) return d;
#ifdef __APPLE__
    return home() / "Library" / "Application Support" / "Zunda DJ";
#else
    // The XDG base directories: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::filesystem::path(x) / "zunda-dj";
    return home() / ".local" / "share" / "zunda-dj";
#endif
}

std::filesystem::path caminhoDoBanco() {
    return pastaDeDados() / "zunda-dj.sqlite3";
}

}  // namespace zunda::platform
