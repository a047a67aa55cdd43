#pragma once
// What a music file says about itself in its tags (ID3v2, MP4, Vorbis/FLAC
// comments, RIFF INFO/ID3 in WAV and AIFF) and its header. The layers see this
// interface; the program hands them the TagLib reader (platform/taglib).
//
// Thread rules: any thread; no state is shared between calls.

#include <filesystem>
#include <optional>
#include <string>

namespace zunda::platform {

struct Etiquetas {
    std::string titulo;  // empty fields: the file has no such tag
    std::string artista;
    std::string album;
    std::string genero;
    int ano = 0;         // year of release; 0 when the tags do not say
    int numero = 0;      // track number on its album; 0 when the tags do not say
    int bitrate = 0;     // kbit/s; 0 when the header does not say
    int sampleRate = 0;  // Hz; 0 when the header does not say
};

class LeitorDeEtiquetas {
public:
    virtual ~LeitorDeEtiquetas() = default;
    // Any thread. The file's tags and audio header; nothing when the format is
    // unknown or the file unreadable. Texts come trimmed, in UTF-8.
    virtual std::optional<Etiquetas> ler(const std::filesystem::path& arquivo) const = 0;
};

}  // namespace zunda::platform
