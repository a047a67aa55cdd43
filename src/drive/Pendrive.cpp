#include "drive/Pendrive.h"

#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "drive/NomesDoPendrive.h"
#include "drive/Pdb.h"
#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

// Ids from 1 in order of first appearance; the empty name is 0 and gets no row.
class TabelaDeNomes {
public:
    std::uint32_t id(const std::string& nome) {
        if (nome.empty()) return 0;
        auto [it, novo] = ids_.try_emplace(nome, static_cast<std::uint32_t>(nomes_.size() + 1));
        if (novo) nomes_.push_back({it->second, nome});
        return it->second;
    }
    const std::vector<NomePdb>& linhas() const { return nomes_; }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<NomePdb> nomes_;
};

std::string extensaoMinuscula(const std::string& arquivo) {
    const std::size_t ponto = arquivo.rfind('.');
    if (ponto == std::string::npos) return {};
    std::string ext = arquivo.substr(ponto + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext;
}

// FAT32 treats "ABBA" and "Abba" as one folder and one file: the first spelling
// of a folder is kept for every later track, and a file name already taken gets
// " (2)", " (3)"… before its extension, so no track overwrites another.
class CaminhosUnicos {
public:
    std::string pasta(const std::string& limpa) { return pastas_.try_emplace(dobrarCaixa(limpa), limpa).first->second; }

    std::string arquivo(const std::string& pasta, const std::string& nome) {
        const std::size_t ponto = nome.rfind('.');
        const std::string base = nome.substr(0, ponto), ext = ponto == std::string::npos ? "" : nome.substr(ponto);
        std::string candidato = nome;
        for (int n = 2; !usados_.insert(dobrarCaixa(pasta + "/" + candidato)).second; ++n) {
            candidato = base + " (" + std::to_string(n) + ")" + ext;
        }
        return candidato;
    }

private:
    std::map<std::u16string, std::string> pastas_;
    std::set<std::u16string> usados_;
};

std::string comentario(const library::Faixa& f) {
    const library::Tom* tom = f.tomConhecido();
    std::string c = tom ? tom->camelot : "";
    if (f.energia > 0) c += (c.empty() ? "" : " - ") + std::string("Energia ") + std::to_string(f.energia);
    return c;
}

std::string nomeDoTom(const library::Faixa& f) {
    const library::Tom* tom = f.tomConhecido();
    if (!tom) return {};
    return tom->camelot.empty() ? tom->nome : tom->camelot;
}

std::shared_ptr<const EntradaAnlz> entradaAnlz(const library::Faixa& f, const std::string& caminho,
                                               std::uint64_t tamanho, bool temMusica) {
    auto e = std::make_shared<EntradaAnlz>();
    e->caminho = caminho;
    e->bpm = f.bpm;
    e->primeiroMs = f.primeiroMs;
    e->duracao = f.duracao;
    e->ondas = f.ondas;
    for (const library::HotCue& c : f.hotCues)
        e->hotCues.push_back({c.hot, c.ms, 0, 0, c.nome});
    for (const library::MemoriaCue& c : f.memoria)
        e->memoria.push_back({0, c.ms, 0, 0, {}});
    if (temMusica && extensaoMinuscula(f.arquivo) == "mp3") {
        // A byte-position index: the player seeks to a fraction of the file.
        std::vector<std::uint32_t> vbr(400);
        for (std::uint64_t k = 0; k < 400; ++k)
            vbr[k] = static_cast<std::uint32_t>(k * tamanho / 400);
        e->vbr = std::move(vbr);
    }
    return e;
}

}  // namespace

std::vector<ArquivoDoPendrive> montarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o) {
    TabelaDeNomes artistas, generos, tons;
    std::map<std::string, std::uint32_t> idDoAlbum;
    std::vector<AlbumPdb> albuns;
    CaminhosUnicos caminhos;

    EntradaPdb b;
    b.data = o.data;
    b.aparelho = o.aparelho.empty() ? "Zunda DJ" : o.aparelho;
    b.playlists.push_back({1, o.playlist.empty() ? "Zunda DJ" : o.playlist, 0, 0, false});
    b.tracks.reserve(faixas.size());
    b.entries.reserve(faixas.size());

    std::vector<ArquivoDoPendrive> arquivos;
    arquivos.reserve(3 * faixas.size() + 1);
    for (std::size_t i = 0; i < faixas.size(); ++i) {
        const library::Faixa& f = faixas[i];
        const auto t = static_cast<std::uint32_t>(i + 1);
        const bool temMusica = !f.caminho.empty();
        const std::uint64_t tamanho = temMusica ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, f.tamanho)) : 0;
        if (tamanho > kMaxArquivoFat32) throw std::invalid_argument(f.arquivo + " tem 4 GB ou mais");

        const std::string artista = cortarUtf16(f.artista.empty() ? "Sem artista" : f.artista, kMaxTextoNoBanco);
        const std::uint32_t artistId = artistas.id(artista);
        std::uint32_t albumId = 0;
        if (!f.album.empty()) {
            const std::string album = cortarUtf16(f.album, kMaxTextoNoBanco);
            auto [it, novo] = idDoAlbum.try_emplace(album, static_cast<std::uint32_t>(albuns.size() + 1));
            if (novo) albuns.push_back({it->second, album, artistId});
            albumId = it->second;
        }
        const std::string pasta = "/Contents/" + caminhos.pasta(limpar(artista));
        const std::string nomeDoArquivo = caminhos.arquivo(pasta, limparArquivo(f.arquivo));
        const std::string musica = pasta + "/" + nomeDoArquivo;
        const std::string analise = pastaDeAnalise(t);

        auto anlz = entradaAnlz(f, musica, tamanho, temMusica);
        arquivos.push_back({ArquivoDoPendrive::Tipo::dat, analise + "/ANLZ0000.DAT", {}, anlz, i, {}, 0});
        arquivos.push_back({ArquivoDoPendrive::Tipo::ext, analise + "/ANLZ0000.EXT", {}, anlz, i, {}, 0});
        if (temMusica)
            arquivos.push_back({ArquivoDoPendrive::Tipo::musica, musica, {}, nullptr, i, f.caminho, tamanho});

        FaixaPdb r;
        r.id = t;
        r.title = cortarUtf16(f.titulo, kMaxTextoNoBanco);
        r.artistId = artistId;
        r.albumId = albumId;
        r.genreId = generos.id(cortarUtf16(f.genero, kMaxTextoNoBanco));
        r.keyId = tons.id(nomeDoTom(f));
        r.comment = comentario(f);
        r.bpm = f.bpm;
        r.duration = f.duracao;
        r.sampleRate = f.sampleRate > 0 ? static_cast<std::uint32_t>(f.sampleRate) : 44100;
        r.bitrate = f.bitrate > 0 ? static_cast<std::uint32_t>(f.bitrate) : 0;
        r.fileSize = tamanho;
        r.filename = nomeDoArquivo;
        r.filePath = musica;
        r.analyzePath = analise + "/ANLZ0000.DAT";
        r.dateAdded = o.data;
        r.analyzeDate = o.data;
        b.tracks.push_back(std::move(r));
        b.entries.push_back({t, t, 1});
    }
    b.artists = artistas.linhas();
    b.albums = std::move(albuns);
    b.genres = generos.linhas();
    b.keys = tons.linhas();

    ArquivoDoPendrive banco;
    banco.tipo = ArquivoDoPendrive::Tipo::banco;
    banco.caminho = kCaminhoDoBanco;
    banco.bytes = montarPdb(b);
    arquivos.push_back(std::move(banco));
    return arquivos;
}

Bytes conteudo(const ArquivoDoPendrive& a) {
    switch (a.tipo) {
        case ArquivoDoPendrive::Tipo::banco:
            return a.bytes;
        case ArquivoDoPendrive::Tipo::dat:
            return montarDat(*a.anlz);
        case ArquivoDoPendrive::Tipo::ext:
            return montarExt(*a.anlz);
        case ArquivoDoPendrive::Tipo::musica:
            break;
    }
    throw std::logic_error("o conteúdo de uma música vem do arquivo dela");
}

}  // namespace zunda::drive
