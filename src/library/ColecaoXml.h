#pragma once
// The collection XML DJ library tools exchange (rekordbox's "collection in XML
// format"): what it holds, its reader and its writer.
//
// Layout (elements and the attributes we read and write; others are ignored):
//
//   <DJ_PLAYLISTS Version="1.0.0">
//     <PRODUCT Name Version Company/>
//     <COLLECTION Entries="n">
//       <TRACK TrackID Name Artist Album Genre Kind Size TotalTime(s) Year
//              TrackNumber AverageBpm BitRate(kbit/s) SampleRate Comments
//              Rating(0, 51, 102, 153, 204, 255 for 0…5 stars)
//              Location("file://localhost/" + percent-encoded absolute path)
//              Tonality Colour("0xRRGGBB")
//              Loudness(EBU R128 integrated, LUFS; ours, the format has none:
//                       readers that do not know it skip it)>
//         <TEMPO Inizio(s) Bpm Metro("4/4") Battito(1…4, its beat in the bar)/>…
//         <POSITION_MARK Name Type(0 cue, 1 fade-in, 2 fade-out, 3 load, 4 loop)
//                        Start(s) End(s, loops) Num(-1 memory cue, 0…7 hot cue A…H)
//                        Red Green Blue/>…
//       </TRACK>…
//     </COLLECTION>
//     <PLAYLISTS>
//       <NODE Type="0" Name="ROOT" Count="n">         Type 0: a folder, Count children
//         <NODE Type="1" Name KeyType="0" Entries="n"> Type 1: a playlist
//           <TRACK Key="TrackID"/>…                    KeyType 1: Key is a Location
//         </NODE>
//       </NODE>
//     </PLAYLISTS>
//   </DJ_PLAYLISTS>
//
// Hostile files: the reader takes at most kMaiorXml bytes, expands no entity
// (no DTD is read: only the five predefined ones and character references),
// walks at most kMaiorProfundidade folders deep and turns a Location into a
// path only when it is a local file:// URI whose decoding holds no NUL or
// control character and names an absolute path.
//
// Thread rules: pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zunda::library {

struct TempoXml {
    double inicioS = 0;  // Inizio
    double bpm = 0;
    std::string metro = "4/4";
    int batida = 1;  // Battito: this marker's beat in its bar, 1…4
};

struct MarcaXml {
    std::string nome;
    int tipo = 0;
    double inicioS = 0;
    std::optional<double> fimS;
    int num = -1;  // -1: memory cue; 0…7: hot cue A…H
    std::optional<std::uint32_t> rgb;
};

struct FaixaXml {
    std::string id;       // TrackID, as written
    std::string caminho;  // decoded from Location; empty when it names no local file
    std::string local;    // Location as written
    std::string nome, artista, album, genero, tipo, comentario, tom;
    std::int64_t tamanho = 0;
    double duracaoS = 0;
    int ano = 0;
    int numero = 0;
    double bpmMedio = 0;
    int bitrate = 0;
    int sampleRate = 0;
    int nota = 0;  // 0…5 stars
    std::optional<std::uint32_t> cor;
    std::optional<double> loudness;  // LUFS, -70 to 0
    std::vector<TempoXml> tempos;
    std::vector<MarcaXml> marcas;
};

struct NoXml {
    bool pasta = true;
    std::string nome;
    std::vector<NoXml> filhos;        // a folder's
    std::vector<std::string> chaves;  // a playlist's entries: TrackIDs, or Locations (porLocal)
    bool porLocal = false;
};

struct ColecaoXml {
    std::vector<FaixaXml> faixas;
    NoXml raiz;  // the ROOT folder
};

inline constexpr std::size_t kMaiorXml = 512u << 20;
inline constexpr int kMaiorProfundidade = 64;

// A file the reader refuses; the message is for the user, in Portuguese.
class ErroDeXml : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ColecaoXml lerColecaoXml(std::string_view texto);
std::string escreverColecaoXml(const ColecaoXml& c);

// A Location's local path, or nothing (another scheme, a remote host, a broken
// or dangerous escape, a relative path).
std::optional<std::string> caminhoDaLocalizacao(std::string_view uri);
// The Location of an absolute path: unreserved characters and "/" as they are,
// every other byte percent-encoded.
std::string localizacaoDoCaminho(std::string_view caminho);

}  // namespace zunda::library
