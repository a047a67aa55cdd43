#include "drive/CompatibilidadeDosAparelhos.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

namespace zunda::drive {

namespace {

constexpr std::size_t kGeracoes = 3;

std::size_t indice(Aparelhos a) {
    return static_cast<std::size_t>(a);
}

// What each generation plays from USB, per container and codec, from the
// players' published specifications: the "playable music file formats" tables
// of the CDJ-900NXS/CDJ-2000NXS, CDJ-2000NXS2 and CDJ-3000 operating
// instructions. MP3 and AAC play on all of
// them at up to 48 kHz; WAV and AIFF at 16 or 24 bits, up to 48 kHz before the
// NXS2 and up to 96 kHz from it; FLAC and ALAC arrived with the NXS2, at 16 or
// 24 bits up to 96 kHz. Lossless files play at 44.1, 48, 88.2 and 96 kHz only.
struct Regra {
    std::string_view conteiner;
    std::string_view codec;
    std::string_view nome;           // as the messages name it
    bool semPerda;                   // 16 or 24 bits, at the lossless rates
    std::array<int, kGeracoes> ate;  // the highest rate per generation; 0: not played
};
constexpr std::array<Regra, 7> kRegras = {{
    {"mp3", "mp3", "MP3", false, {48000, 48000, 48000}},
    {"mp4", "aac", "AAC", false, {48000, 48000, 48000}},
    {"aac", "aac", "AAC", false, {48000, 48000, 48000}},
    {"wav", "pcm", "WAV", true, {48000, 96000, 96000}},
    {"aiff", "pcm", "AIFF", true, {48000, 96000, 96000}},
    {"flac", "flac", "FLAC", true, {0, 96000, 96000}},
    {"mp4", "alac", "ALAC", true, {0, 96000, 96000}},
}};
constexpr std::array<int, 6> kTaxasComprimidas = {16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 4> kTaxasSemPerda = {44100, 48000, 88200, 96000};

std::string khz(int taxa) {
    char t[16];
    std::snprintf(t, sizeof t, taxa % 1000 ? "%.1f" : "%.0f", taxa / 1000.0);
    std::string s = t;
    std::replace(s.begin(), s.end(), '.', ',');
    return s + " kHz";
}

std::string nomeDoSistema(std::string_view tipo) {
    if (tipo == "vfat") return "FAT";
    if (tipo == "exfat") return "exFAT";
    if (tipo == "ntfs") return "NTFS";
    if (tipo == "hfsplus") return "HFS+";
    if (tipo == "hfs") return "HFS (o antigo, não HFS+)";
    if (tipo == "fuseblk") return "NTFS ou exFAT (por FUSE)";
    return std::string(tipo);
}

}  // namespace

std::optional<Aparelhos> aparelhosDoNome(std::string_view nome) {
    if (nome == "antigos") return Aparelhos::antigos;
    if (nome == "nxs2") return Aparelhos::nxs2;
    if (nome == "3000") return Aparelhos::cdj3000;
    return std::nullopt;
}

std::string_view nomeDosAparelhos(Aparelhos a) {
    constexpr std::array<std::string_view, kGeracoes> nomes = {"antigos", "nxs2", "3000"};
    return nomes[indice(a)];
}

std::string_view descricaoDosAparelhos(Aparelhos a) {
    constexpr std::array<std::string_view, kGeracoes> nomes = {"CDJ-2000NXS e anteriores", "CDJ-2000NXS2", "CDJ-3000"};
    return nomes[indice(a)];
}

std::optional<ProblemaDoSistema> conferirSistemaDeArquivos(std::string_view tipo, Aparelhos a) {
    // The operating instructions list FAT16, FAT32 and HFS+ for USB devices and
    // say NTFS is not supported; exFAT came with the CDJ-3000.
    if (tipo == "vfat" || tipo == "hfsplus") return std::nullopt;
    if (tipo == "exfat" && a == Aparelhos::cdj3000) return std::nullopt;
    const std::string quem(descricaoDosAparelhos(a));
    const std::string qual = nomeDoSistema(tipo);
    if (tipo == "fuseblk" && a == Aparelhos::cdj3000) {
        return ProblemaDoSistema{
            false, "O pendrive está em " + qual + ": o CDJ-3000 lê exFAT mas não NTFS. Na dúvida, formate em FAT32."};
    }
    if (tipo == "exfat" || tipo == "ntfs" || tipo == "hfs" || tipo == "fuseblk") {
        return ProblemaDoSistema{true, "O pendrive está em " + qual + ", que não abre no " + quem +
                                           " (só FAT16, FAT32" + (a == Aparelhos::cdj3000 ? ", exFAT" : "") +
                                           " ou HFS+). Formate o pendrive em FAT32."};
    }
    return ProblemaDoSistema{false, "A pasta de destino está em " + qual + ", que não abre no " + quem +
                                        ": copie-a depois para um pendrive em FAT32."};
}

std::optional<std::string> conferirFormato(const platform::FormatoDeAudio& f, Aparelhos a) {
    if (f.conteiner.empty()) return std::string("formato não reconhecido");
    const auto regra = std::find_if(kRegras.begin(), kRegras.end(),
                                    [&](const Regra& r) { return r.conteiner == f.conteiner && r.codec == f.codec; });
    const std::string quem(descricaoDosAparelhos(a));
    if (regra == kRegras.end()) {
        const std::string nome =
            f.codec == "pcm_float" ? f.conteiner + " de ponto flutuante" : f.conteiner + "/" + f.codec;
        return nome + " não toca em nenhum CDJ";
    }
    const int ate = regra->ate[indice(a)];
    const std::string nome(regra->nome);
    if (ate == 0) return nome + " não toca no " + quem;
    if (f.taxa > 0) {
        const auto& taxas =
            regra->semPerda ? std::span<const int>(kTaxasSemPerda) : std::span<const int>(kTaxasComprimidas);
        const bool listada = std::find(taxas.begin(), taxas.end(), f.taxa) != taxas.end();
        if (!listada || f.taxa > ate) {
            return khz(f.taxa) + ": no " + quem + ", " + nome + " só toca " +
                   (regra->semPerda ? (ate > 48000 ? "a 44,1, 48, 88,2 ou 96 kHz" : "a 44,1 ou 48 kHz")
                                    : "até " + khz(ate));
        }
    }
    // An unknown depth (0) is not held against the file.
    if (regra->semPerda && f.bits != 0 && f.bits != 16 && f.bits != 24)
        return std::to_string(f.bits) + " bits: no " + quem + ", " + nome + " só toca em 16 ou 24 bits";
    return std::nullopt;
}

}  // namespace zunda::drive
