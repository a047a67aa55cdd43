// Writes the seed inputs of every fuzz target from the program's own writers
// and the tests' fixtures: gerar_sementes PASTA makes PASTA/<target>/semente-*.
// Seeds stay small (a few KB): the fuzzer grows them, and the corpora are kept
// in the repository.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ArquivosDeAudio.h"
#include "AtualizacaoDeTeste.h"
#include "FaixasDeTeste.h"
#include "Sinais.h"
#include "TempDir.h"
#include "controller/Mapa.h"
#include "controller/MapasDeFabrica.h"
#include "drive/Anlz.h"
#include "drive/Pdb.h"
#include "drive/PdbFormato.h"

namespace {

using namespace zunda;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void escrever(const fs::path& pasta, const std::string& nome, const Bytes& b) {
    fs::create_directories(pasta);
    testing::gravar(pasta / ("semente-" + nome), b);
}

Bytes comPrefixo(std::uint8_t primeiro, const std::string& texto) {
    // Sized first: g++ 12 sees a false out-of-bounds copy in insert() after a one-byte start.
    Bytes b(texto.size() + 1);
    b[0] = primeiro;
    std::copy(texto.begin(), texto.end(), b.begin() + 1);
    return b;
}

void sementesPdb(const fs::path& pasta) {
    drive::EntradaPdb e;
    for (std::uint32_t t = 1; t <= 2; ++t) {
        drive::FaixaPdb f;
        f.id = t;
        f.title = t == 1 ? "Faixa" : "Música número dois";
        f.artistId = t;
        f.keyId = 1;
        f.bpm = 127.5 + t;
        f.duration = 200;
        f.filename = "faixa" + std::to_string(t) + ".mp3";
        f.filePath = "/Contents/Artista/" + f.filename;
        f.analyzePath = "/PIONEER/USBANLZ/P000/0000000" + std::to_string(t) + "/ANLZ0000.DAT";
        f.comment = "8A - Energia 7";
        e.tracks.push_back(f);
        e.artists.push_back({t, t == 1 ? "Artista" : "Ärtista Dois"});
        e.entries.push_back({t, t, 1});
    }
    e.keys.push_back({1, "8A"});
    e.playlists.push_back({1, "Zunda DJ"});
    const Bytes inteiro = drive::montarPdb(e);
    // The header and the tracks' index and data pages: a truncated file the
    // reader must walk as far as it goes. The whole file is 41 pages of mostly
    // empty tables, too large for a seed.
    escrever(pasta, "faixas", Bytes(inteiro.begin(), inteiro.begin() + 3 * drive::PAGINA));
    escrever(pasta, "cabecalho", Bytes(inteiro.begin(), inteiro.begin() + drive::PAGINA));
}

void sementesAnlz(const fs::path& pasta) {
    drive::EntradaAnlz f;
    f.caminho = "/Contents/Artista/faixa.mp3";
    f.bpm = 128;
    f.primeiroMs = 250;
    f.duracao = 2.0;
    f.ondas = testing::ondasDeTeste(20);
    f.hotCues = {{1, 250, 0, 0, "Intro"}, {2, 1250, 500, 4, "Loop"}};
    f.memoria = {{0, 250, 0, 0, ""}};
    f.vbr = std::vector<std::uint32_t>(400, 7);
    escrever(pasta, "dat", drive::montarDat(f));
    escrever(pasta, "ext", drive::montarExt(f));
}

void sementesMapa(const fs::path& pasta) {
    // First byte: the file's name (0 .json, 1 .midi.xml).
    controller::Mapa pequeno;
    pequeno.nome = "Teste";
    pequeno.portas = {"DDJ"};
    pequeno.controles = {{.st = 0x90, .ch = 0, .d1 = 11, .acao = "deck1.play", .tipo = controller::kBotao},
                         {.st = 0xB0, .ch = 0, .d1 = 19, .lsb = 51, .acao = "mix.fader1", .tipo = controller::kAbs14},
                         {.st = 0xB0, .ch = 1, .d1 = 33, .acao = "deck2.jog", .tipo = controller::kRel64}};
    escrever(pasta, "json", comPrefixo(0, controller::textoParaExportar(pequeno)));
    escrever(pasta, "mixxx", comPrefixo(1, R"(<?xml version="1.0" encoding="utf-8"?>
<MixxxControllerPreset mixxxVersion="2.3" schemaVersion="1"><info><name>DDJ Teste</name></info>
<controller id="DDJ"><controls>
<control><group>[Channel1]</group><key>play</key><status>0x90</status><midino>0x0B</midino><options><normal/></options></control>
<control><group>[Channel2]</group><key>rate</key><status>0xB1</status><midino>0x00</midino><options><fourteen-bit-msb/></options></control>
<control><group>[Channel2]</group><key>rate</key><status>0xB1</status><midino>0x20</midino><options><fourteen-bit-lsb/></options></control>
<control><group>[Channel1]</group><key>jog</key><status>0xB0</status><midino>0x21</midino><options><selectknob/></options></control>
<control><group>[Master]</group><key>crossfader</key><status>0xB6</status><midino>0x1F</midino><options><invert/></options></control>
</controls><outputs/></controller></MixxxControllerPreset>)"));
}

void sementesMidi(const fs::path& pasta) {
    // First byte: mapping 0 (DDJ-FLX4) on its port. Then [header][bytes]...:
    // header = port | length << 2; 0xFF arms LEARN.
    auto msg = [](Bytes& b, std::uint8_t porta, Bytes m) {
        b.push_back(static_cast<std::uint8_t>(porta | (m.size() << 2)));
        b.insert(b.end(), m.begin(), m.end());
    };
    Bytes tocar{0x04};
    msg(tocar, 1, {0x90, 0x0B, 0x7F});
    msg(tocar, 1, {0x90, 0x0B, 0x00});
    msg(tocar, 1, {0x80, 0x0B, 0x40});
    msg(tocar, 1, {0xB0, 0x21, 0x41});
    msg(tocar, 1, {0xB0, 0x13, 0x40});
    msg(tocar, 1, {0xB0, 0x33, 0x10});
    msg(tocar, 0, {0xB6, 0x1F, 0x7F});
    escrever(pasta, "tocar", tocar);
    Bytes aprender{0x0C};
    aprender.insert(aprender.end(), {0xFF, 0x82});
    msg(aprender, 2, {0xB3, 0x07, 0x22});
    aprender.insert(aprender.end(), {0xFF, 0x00});
    msg(aprender, 2, {0x93, 0x30, 0x7F});
    msg(aprender, 2, {0xF0, 0x7E, 0x7F, 0xF7});
    msg(aprender, 2, {0x07, 0x22});
    escrever(pasta, "aprender", aprender);
}

void sementesAudio(const fs::path& pasta) {
    // First byte: the name's extension (0 mp3, 1 wav, 2 aiff, 3 flac, 4 ogg).
    const testing::Canais curto = {testing::seno(440, 0.01, 44100), testing::seno(660, 0.01, 44100)};
    Bytes wav{1};
    const Bytes w = testing::wav16(curto, 44100);
    wav.insert(wav.end(), w.begin(), w.end());
    escrever(pasta, "wav", wav);
    Bytes aiff{2};
    const Bytes a = testing::aiff16({testing::seno(440, 0.01, 22050)}, 22050);
    aiff.insert(aiff.end(), a.begin(), a.end());
    escrever(pasta, "aiff", aiff);
    testing::TempDir tmp;
    const struct {
        const char* arquivo;
        const char* codec;
        std::uint8_t primeiro;
    } comprimidos[] = {{"a.mp3", "libmp3lame", 0}, {"a.flac", "flac", 3}, {"a.ogg", "libvorbis", 4}};
    for (const auto& c : comprimidos) {
        if (!testing::temCodificador(c.codec)) continue;
        const fs::path p = tmp.path() / c.arquivo;
        const testing::Canais mono = {testing::seno(440, 0.05, 44100)};
        if (!testing::codificar(p, mono, 44100, c.codec, 32000).empty()) continue;
        Bytes b{c.primeiro};
        const Bytes lido = testing::lerBytes(p);
        b.insert(b.end(), lido.begin(), lido.end());
        escrever(pasta, fs::path(c.arquivo).extension().string().substr(1), b);
    }
}

}  // namespace

// The update check's inputs: a manifest, a package's description, a key, a
// signature in both forms, versions, and a small package, each behind the byte
// that picks its reader.
void sementesAtualizacao(const fs::path& pasta) {
    testing::ChavesDeTeste chaves;
    const std::string pacote =
        testing::tarGz({{"t/versoes/0.2.0/bin/zunda-dj", "#!/bin/sh\n", 0755},
                        {"t/versoes/0.2.0/share/zunda-dj/pacote.json",
                         R"({"produto":"zunda-dj","versao":"0.2.0","plataforma":"linux-x86_64"})"},
                        {"t/atual", "versoes/0.2.0", 0777, testing::EntradaDeTeste::Tipo::link}});
    const std::string manifesto = R"({"version":"0.2.0","notes":"n","platforms":{"linux-x86_64":)"
                                  R"({"url":"https://h/p.tar.gz","signature":")" +
                                  chaves.assinar(pacote) + R"("}}})";
    escrever(pasta, "manifesto", comPrefixo(0, manifesto));
    escrever(pasta, "descricao",
             comPrefixo(1, R"({"produto":"zunda-dj","versao":"0.2.0","plataforma":"linux-x86_64"})"));
    escrever(pasta, "chave", comPrefixo(2, chaves.publica()));
    escrever(pasta, "assinatura", comPrefixo(3, chaves.assinar(pacote, false)));
    escrever(pasta, "assinatura-confiavel", comPrefixo(3, chaves.assinar(pacote, true, "timestamp:1\tfile:p")));
    escrever(pasta, "versao", comPrefixo(4, "v1.2.3-rc.1+build"));
    escrever(pasta, "pacote", comPrefixo(5, pacote));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: gerar_sementes PASTA\n");
        return 2;
    }
    const fs::path raiz = argv[1];
    sementesPdb(raiz / "lerPdb");
    sementesAnlz(raiz / "lerAnlz");
    sementesMapa(raiz / "importarMapa");
    sementesMidi(raiz / "receber");
    sementesAudio(raiz / "decodificar");
    sementesAtualizacao(raiz / "lerAtualizacao");
    return 0;
}
