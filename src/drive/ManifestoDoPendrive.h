#pragma once
// Which files on a drive Zunda DJ wrote. An export removes only its own
// leftovers (music and analysis files no database uses any more, files a
// killed export left), never the owner's files or another program's export.
//
// A text file, "/PIONEER/.zunda-arquivos": the line "zunda-arquivos 1", then
// one path a line, "= {path}" for a file an export wrote and "+ {path}" for one
// an export planned to write and may have left half done when it was stopped.
// A line "~ {size} {time} {path}" keeps the size and the time (ns since 1970)
// a music file we wrote or checked had then: while the drive shows the same, its
// sampled fingerprint is trusted; otherwise it is compared in full before it
// is kept. Lines it does not know are ignored. The file is on the drive, so anyone may
// have written it: only paths where an export writes are taken (a music file
// under /Contents, an analysis file of a USBANLZ folder), never "." or "..",
// so a damaged or hostile list cannot make an export remove anything else.
//
// Thread rules: any thread (a plain value).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zunda::drive {

inline constexpr const char* kCaminhoDoManifesto = "/PIONEER/.zunda-arquivos";

struct ManifestoDoPendrive {
    struct Marca {
        std::uint64_t tamanho = 0;
        std::int64_t modificado = 0;
        bool operator==(const Marca&) const = default;
    };
    std::set<std::string> feitos;
    std::set<std::string> pendentes;
    std::map<std::string, Marca> marcas;  // written only for paths in `feitos`

    static ManifestoDoPendrive deTexto(std::string_view texto);
    // Whether an export could have written the path.
    static bool nosso(std::string_view caminho);
    std::string texto() const;
    bool operator==(const ManifestoDoPendrive&) const = default;
};

}  // namespace zunda::drive
