#include "drive/CompatibilidadeDosAparelhos.h"

#include <gtest/gtest.h>

using namespace zunda::drive;
using zunda::platform::FormatoDeAudio;

TEST(Compatibilidade, EachGenerationPlaysWhatItsSpecificationLists) {
    struct Caso {
        FormatoDeAudio formato;
        Aparelhos aparelhos;
        std::string motivo;  // empty: plays
    };
    const Caso casos[] = {
        {{"mp3", "mp3", 44100, 0}, Aparelhos::antigos, ""},
        {{"mp3", "mp3", 22050, 0}, Aparelhos::nxs2, ""},
        {{"mp4", "aac", 48000, 0}, Aparelhos::antigos, ""},
        {{"aac", "aac", 44100, 0}, Aparelhos::cdj3000, ""},
        {{"wav", "pcm", 48000, 24}, Aparelhos::antigos, ""},
        {{"wav", "pcm", 96000, 24}, Aparelhos::nxs2, ""},
        {{"wav", "pcm", 96000, 24},
         Aparelhos::antigos,
         "96 kHz: no CDJ-2000NXS e anteriores, WAV só toca a 44,1 ou 48 kHz"},
        {{"aiff", "pcm", 32000, 16},
         Aparelhos::cdj3000,
         "32 kHz: no CDJ-3000, AIFF só toca a 44,1, 48, 88,2 ou 96 kHz"},
        {{"flac", "flac", 192000, 24},
         Aparelhos::cdj3000,
         "192 kHz: no CDJ-3000, FLAC só toca a 44,1, 48, 88,2 ou 96 kHz"},
        {{"flac", "flac", 44100, 16}, Aparelhos::nxs2, ""},
        {{"flac", "flac", 44100, 16}, Aparelhos::antigos, "FLAC não toca no CDJ-2000NXS e anteriores"},
        {{"mp4", "alac", 44100, 16}, Aparelhos::antigos, "ALAC não toca no CDJ-2000NXS e anteriores"},
        {{"mp4", "alac", 96000, 24}, Aparelhos::cdj3000, ""},
        {{"wav", "pcm", 44100, 32}, Aparelhos::nxs2, "32 bits: no CDJ-2000NXS2, WAV só toca em 16 ou 24 bits"},
        {{"wav", "pcm_float", 44100, 32}, Aparelhos::cdj3000, "wav de ponto flutuante não toca em nenhum CDJ"},
        {{"mp3", "mp3", 96000, 0}, Aparelhos::cdj3000, "96 kHz: no CDJ-3000, MP3 só toca até 48 kHz"},
        {{"ogg", "vorbis", 44100, 0}, Aparelhos::cdj3000, "ogg/vorbis não toca em nenhum CDJ"},
        {{}, Aparelhos::nxs2, "formato não reconhecido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato.conteiner + "/" + c.formato.codec + " " + std::to_string(c.formato.taxa) + " para " +
                     std::string(nomeDosAparelhos(c.aparelhos)));
        EXPECT_EQ(conferirFormato(c.formato, c.aparelhos).value_or(""), c.motivo);
    }
}

TEST(Compatibilidade, TheDrivesFileSystem) {
    struct Caso {
        const char* tipo;
        Aparelhos aparelhos;
        bool problema, impede;
        const char* nomeado;
    };
    const Caso casos[] = {
        {"vfat", Aparelhos::antigos, false, false, ""},
        {"hfsplus", Aparelhos::nxs2, false, false, ""},
        {"exfat", Aparelhos::cdj3000, false, false, ""},
        {"exfat", Aparelhos::nxs2, true, true, "exFAT"},
        {"exfat", Aparelhos::antigos, true, true, "exFAT"},
        {"ntfs", Aparelhos::cdj3000, true, true, "NTFS"},
        {"fuseblk", Aparelhos::nxs2, true, true, "NTFS ou exFAT"},
        {"fuseblk", Aparelhos::cdj3000, true, false, "NTFS ou exFAT"},
        {"ext4", Aparelhos::nxs2, true, false, "ext4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " para " + std::string(nomeDosAparelhos(c.aparelhos)));
        const auto p = conferirSistemaDeArquivos(c.tipo, c.aparelhos);
        ASSERT_EQ(p.has_value(), c.problema);
        if (!p) continue;
        EXPECT_EQ(p->impede, c.impede);
        EXPECT_NE(p->texto.find(c.nomeado), std::string::npos) << p->texto;
    }
    EXPECT_EQ(conferirSistemaDeArquivos("exfat", Aparelhos::nxs2)->texto,
              "O pendrive está em exFAT, que não abre no CDJ-2000NXS2 (só FAT16, FAT32 ou HFS+). Formate o pendrive "
              "em FAT32.");
    for (const char* nome : {"antigos", "nxs2", "3000"})
        EXPECT_EQ(nomeDosAparelhos(*aparelhosDoNome(nome)), nome);
    EXPECT_FALSE(aparelhosDoNome("cdj"));
}
