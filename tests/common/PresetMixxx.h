#pragma once
// Mixxx MIDI presets written by the tests: a preset around <control> entries.

#include <string>

namespace zunda::testing {

inline std::string presetMixxx(const std::string& controles,
                               const std::string& info = "<info><name> DDJ Teste </name></info>") {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<MixxxControllerPreset mixxxVersion="2.3" schemaVersion="1">)" +
           info + R"(<controller id="DDJ-FLX4"><scriptfiles/><controls>)" + controles +
           R"(</controls><outputs/></controller></MixxxControllerPreset>)";
}

inline std::string controleMixxx(const std::string& grupo, const std::string& chave, const std::string& status,
                                 const std::string& midino, const std::string& opcoes = "<normal/>") {
    return "<control><group>" + grupo + "</group><key>" + chave + "</key><status>" + status + "</status><midino>" +
           midino + "</midino><options>" + opcoes + "</options></control>";
}

}  // namespace zunda::testing
