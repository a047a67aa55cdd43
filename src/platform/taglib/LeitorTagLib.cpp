#include "platform/taglib/LeitorTagLib.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

namespace zunda::platform {

namespace {

std::string texto(const TagLib::String& s) {
    std::string t = s.to8Bit(true);
    const auto inicio = t.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fim = t.find_last_not_of(" \t\r\n");
    return t.substr(inicio, fim - inicio + 1);
}

void completar(std::string& campo, const TagLib::String& outro) {
    if (campo.empty()) campo = texto(outro);
}

}  // namespace

std::optional<Etiquetas> LeitorTagLib::ler(const std::filesystem::path& arquivo) const {
    TagLib::FileRef ref(arquivo.c_str(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull()) return std::nullopt;
    Etiquetas e;
    if (const TagLib::Tag* tag = ref.tag()) {
        e.titulo = texto(tag->title());
        e.artista = texto(tag->artist());
        e.album = texto(tag->album());
        e.genero = texto(tag->genre());
        e.ano = static_cast<int>(tag->year());
        e.numero = static_cast<int>(tag->track());
    }
    // A WAV's tag() is its ID3 chunk only; many programs write the RIFF INFO list instead.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag()) {
        const TagLib::RIFF::Info::Tag* info = wav->InfoTag();
        completar(e.titulo, info->title());
        completar(e.artista, info->artist());
        completar(e.album, info->album());
        completar(e.genero, info->genre());
        if (e.ano == 0) e.ano = static_cast<int>(info->year());
        if (e.numero == 0) e.numero = static_cast<int>(info->track());
    }
    if (const TagLib::AudioProperties* p = ref.audioProperties()) {
        e.bitrate = p->bitrate();
        e.sampleRate = p->sampleRate();
    }
    return e;
}

}  // namespace zunda::platform
