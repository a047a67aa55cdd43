#pragma once
// Tags and audio header read with TagLib.
//
// Thread rules: any thread; no state is shared between calls.

#include "platform/Etiquetas.h"

namespace zunda::platform {

class LeitorTagLib final : public LeitorDeEtiquetas {
public:
    std::optional<Etiquetas> ler(const std::filesystem::path& arquivo) const override;
};

}  // namespace zunda::platform
