#pragma once
// What a music file says about itself in its tags (ID3v2, MP4, Vorbis/FLAC
// comments, RIFF INFO/ID3 in WAV and AIFF) and its header, read with TagLib.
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
    int bitrate = 0;     // kbit/s; 0 when the header does not say
    int sampleRate = 0;  // Hz; 0 when the header does not say
};

// Reads the file's tags and audio header. Nothing when TagLib does not know the
// format or cannot read the file; texts come trimmed, in UTF-8.
std::optional<Etiquetas> lerEtiquetas(const std::filesystem::path& arquivo);

}  // namespace zunda::platform
