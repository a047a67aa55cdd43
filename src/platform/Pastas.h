#pragma once
// Where the program keeps the user's data.
//
// Thread rules: any thread (reads the environment only).

#include <filesystem>

namespace zunda::platform {

// The folder holding the user's data: $ZUNDA_DADOS when set, else the XDG data
// home ("$XDG_DATA_HOME/zunda-dj" when that is an absolute path,
// "~/.local/share/zunda-dj" otherwise) on Linux, "~/Library/Application
// Support/Zunda DJ" on macOS.
std::filesystem::path pastaDeDados();
// The collection's database file inside pastaDeDados().
std::filesystem::path caminhoDoBanco();

}  // namespace zunda::platform
