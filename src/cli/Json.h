#pragma once
// JSON on its way out. A file name is bytes, not always UTF-8: such a text goes
// out with U+FFFD where its stray bytes were, never as an abort. The name as the
// system has it still works as an argument to every verb.
//
// Thread rules: any thread.

#include <nlohmann/json.hpp>
#include <string>

namespace zunda::cli {

template <typename Json>
std::string textoJson(const Json& j, int recuo = 2) {
    return j.dump(recuo, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zunda::cli
