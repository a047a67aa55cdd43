#include "drive/Pendrive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "drive/ImpressaoDigital.h"
#include "drive/NomesDoPendrive.h"
#include "drive/PdbFormato.h"
#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

// Bumped whenever the bytes the analysis writers make for one input change, so
// a folder written by an older layout is never taken for the new one.
constexpr std::string_view kVersaoDasAnalises = "anlz/2";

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

// The DJ's own comment; without one, the key and the energy, which players show
// in the comment column.
std::string comentario(const library::Faixa& f) {
    if (!f.comentario.empty()) return cortarUtf16(f.comentario, kMaxTextoNoBanco);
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

EntradaAnlz entradaAnlz(const library::Faixa& f, std::uint64_t tamanho, bool temMusica) {
    EntradaAnlz e;
    e.bpm = f.bpm;
    e.primeiroMs = f.primeiroMs;
    e.compassoMs = f.compassoMs;
    e.duracao = f.duracao;
    e.ondas = f.ondas;
    for (const library::HotCue& c : f.hotCues)
        e.hotCues.push_back({c.hot, c.ms, 0, 0, c.nome, c.cor});
    for (const library::MemoriaCue& c : f.memoria)
        e.memoria.push_back({0, c.ms, 0, 0, c.nome, c.cor});
    if (temMusica && extensaoMinuscula(f.arquivo) == "mp3") {
        // A byte-position index: the player seeks to a fraction of the file.
        std::vector<std::uint32_t> vbr(400);
        for (std::uint64_t k = 0; k < 400; ++k)
            vbr[k] = static_cast<std::uint32_t>(k * tamanho / 400);
        e.vbr = std::move(vbr);
    }
    return e;
}

// Feeds values to a running FNV-1a hash.
class Misturador {
public:
    template <typename T>
    void valor(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        h_ = fnv1a(b, h_);
    }
    void texto(std::string_view t) {
        valor(t.size());
        h_ = fnv1a(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), h_);
    }
    template <typename T>
    void lista(const std::vector<T>& v) {
        valor(v.size());
        h_ = fnv1a(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)), h_);
    }
    std::uint64_t h() const { return h_; }

private:
    std::uint64_t h_ = kFnvInicio;
};

void misturarCues(Misturador& m, const std::vector<CueAnlz>& cues) {
    m.valor(cues.size());
    for (const CueAnlz& c : cues) {
        m.valor(c.hot);
        m.valor(c.ms);
        m.valor(c.loopMs);
        m.valor(c.status);
        m.texto(c.nome);
        // Only a coloured cue mixes its colour in: files of uncoloured cues keep their numbers.
        if (c.cor) m.valor(*c.cor);
    }
}

// Whether a node holds any entry, itself or below it.
bool temEntradas(const PlaylistDoPendrive& n, std::size_t faixas) {
    if (!n.pasta) {
        return std::any_of(n.faixas.begin(), n.faixas.end(), [&](std::size_t i) { return i < faixas; });
    }
    return std::any_of(n.filhos.begin(), n.filhos.end(), [&](const auto& f) { return temEntradas(f, faixas); });
}

// The tree's rows in order, each node before its children, ids from 1; entries
// point at track ids (positions + 1).
void plantarArvore(EntradaPdb& b, const std::vector<PlaylistDoPendrive>& nos, std::uint32_t pai, std::size_t faixas) {
    std::uint32_t ordem = 0;
    for (const PlaylistDoPendrive& n : nos) {
        if (!temEntradas(n, faixas)) continue;
        const auto id = static_cast<std::uint32_t>(b.playlists.size() + 1);
        b.playlists.push_back({id, cortarUtf16(n.nome, kMaxTextoNoBanco), pai, ordem++, n.pasta});
        if (n.pasta) {
            plantarArvore(b, n.filhos, id, faixas);
            continue;
        }
        std::uint32_t posicao = 0;
        for (std::size_t i : n.faixas) {
            if (i < faixas) b.entries.push_back({++posicao, static_cast<std::uint32_t>(i + 1), id});
        }
    }
}

}  // namespace

void renumerarFaixas(EntradaPdb& b, const std::map<std::uint32_t, std::uint32_t>& ids) {
    std::map<std::uint32_t, std::uint32_t> posicoes;  // playlist id -> entries so far
    std::vector<ItemPdb> ficam;
    ficam.reserve(b.entries.size());
    for (const ItemPdb& e : b.entries) {
        const auto novo = ids.find(e.trackId);
        if (novo == ids.end()) continue;
        ficam.push_back({++posicoes[e.playlistId], novo->second, e.playlistId});
    }
    b.entries = std::move(ficam);
    // Emptied playlists, then the folders that hold nothing, until none is left.
    for (bool tirou = true; tirou;) {
        std::set<std::uint32_t> cheias;
        for (const auto& [playlist, n] : posicoes)
            cheias.insert(playlist);
        for (const PlaylistPdb& p : b.playlists) {
            if (p.parentId != 0) cheias.insert(p.parentId);
        }
        const std::size_t antes = b.playlists.size();
        std::erase_if(b.playlists, [&](const PlaylistPdb& p) { return !cheias.count(p.id); });
        tirou = b.playlists.size() != antes;
    }
}

std::uint16_t tipoDeArquivo(const platform::FormatoDeAudio& f) {
    if (f.conteiner == "mp3") return TipoDeArquivo::mp3;
    if (f.conteiner == "mp4" || f.conteiner == "aac") return TipoDeArquivo::m4a;
    if (f.conteiner == "flac") return TipoDeArquivo::flac;
    if (f.conteiner == "wav") return TipoDeArquivo::wav;
    if (f.conteiner == "aiff") return TipoDeArquivo::aiff;
    return 0;
}

std::string CaminhosUnicos::pasta(const std::string& limpa) {
    return pastas_.try_emplace(dobrarCaixa(limpa), limpa).first->second;
}

std::string CaminhosUnicos::arquivo(const std::string& pasta, const std::string& nome, const Livre& livre) {
    const std::size_t ponto = nome.rfind('.');
    const std::string base = nome.substr(0, ponto), ext = ponto == std::string::npos ? "" : nome.substr(ponto);
    for (int n = 1;; ++n) {
        const std::string candidato = pasta + "/" + (n == 1 ? nome : base + " (" + std::to_string(n) + ")" + ext);
        const std::u16string chave = dobrarCaixa(candidato);
        if (usados_.count(chave) || (livre && !livre(candidato))) continue;
        usados_.insert(chave);
        return candidato;
    }
}

PlanoDoPendrive planejarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o) {
    TabelaDeNomes artistas, generos, tons;
    std::map<std::string, std::uint32_t> idDoAlbum;
    std::vector<AlbumPdb> albuns;
    CaminhosUnicos pastas;

    PlanoDoPendrive p;
    EntradaPdb& b = p.banco;
    b.data = o.data;
    b.aparelho = o.aparelho.empty() ? "Zunda DJ" : o.aparelho;
    if (o.arvore.empty()) {
        b.playlists.push_back({1, o.playlist.empty() ? "Zunda DJ" : o.playlist, 0, 0, false});
        b.entries.reserve(faixas.size());
        for (std::size_t i = 0; i < faixas.size(); ++i) {
            const auto t = static_cast<std::uint32_t>(i + 1);
            b.entries.push_back({t, t, 1});
        }
    } else {
        plantarArvore(b, o.arvore, 0, faixas.size());
    }
    p.faixas.reserve(faixas.size());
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

        FaixaNoPendrive& n = p.faixas.emplace_back();
        n.indice = i;
        n.pasta = "/Contents/" + pastas.pasta(limpar(artista));
        n.nome = limparArquivo(f.arquivo);
        n.origem = temMusica ? f.caminho : std::string();
        n.tamanho = tamanho;
        n.anlz = entradaAnlz(f, tamanho, temMusica);

        FaixaPdb& r = n.linha;
        r.id = t;
        r.title = cortarUtf16(f.titulo, kMaxTextoNoBanco);
        r.artistId = artistId;
        r.albumId = albumId;
        r.genreId = generos.id(cortarUtf16(f.genero, kMaxTextoNoBanco));
        r.keyId = tons.id(nomeDoTom(f));
        r.comment = comentario(f);
        r.colorId = f.cor >= 1 && f.cor <= static_cast<int>(std::size(library::kCoresDaFaixa))
                        ? static_cast<std::uint32_t>(f.cor)
                        : 0;
        r.rating = static_cast<std::uint32_t>(std::clamp(f.nota, 0, library::kMaiorNota));
        r.bpm = f.bpm;
        r.duration = f.duracao;
        r.sampleRate = f.sampleRate > 0 ? static_cast<std::uint32_t>(f.sampleRate) : 44100;
        r.sampleDepth = f.formato.bits > 0 ? static_cast<std::uint32_t>(f.formato.bits) : 16;
        r.bitrate = f.bitrate > 0 ? static_cast<std::uint32_t>(f.bitrate) : 0;
        r.fileType = tipoDeArquivo(f.formato);
        r.year = static_cast<std::uint32_t>(std::max(0, f.ano));
        r.trackNumber = static_cast<std::uint32_t>(std::max(0, f.numeroDaFaixa));
        r.fileSize = tamanho;
        r.dateAdded = o.data;
        r.analyzeDate = o.data;
    }
    b.artists = artistas.linhas();
    b.albums = std::move(albuns);
    b.genres = generos.linhas();
    b.keys = tons.linhas();
    return p;
}

void definirMusica(FaixaNoPendrive& f, const std::string& caminho) {
    f.anlz.caminho = caminho;
    f.linha.filePath = caminho;
    f.linha.filename = caminho.substr(caminho.rfind('/') + 1);
}

std::uint64_t hashOndas(const analysis::OndasCdj* ondas) {
    Misturador m;
    if (!ondas) return m.h();
    m.lista(ondas->prev400.h);
    m.lista(ondas->prev400.w);
    m.lista(ondas->prev100.h);
    m.lista(ondas->prev1200);
    m.lista(ondas->detalhe.h);
    m.lista(ondas->detalhe.w);
    m.lista(ondas->cor);
    return m.h();
}

std::uint32_t numeroDaAnalise(const EntradaAnlz& e, std::uint64_t hashDasOndas) {
    Misturador m;
    m.texto(kVersaoDasAnalises);
    m.texto(e.caminho);
    m.valor(e.bpm);
    m.valor(e.primeiroMs);
    // Bar 1 joined the analysis later: a grid whose bar 1 is its first beat keeps its old number.
    if (e.compassoMs && *e.compassoMs != e.primeiroMs) m.valor(*e.compassoMs);
    m.valor(e.duracao);
    misturarCues(m, e.hotCues);
    misturarCues(m, e.memoria);
    m.valor(e.vbr.has_value());
    if (e.vbr) m.lista(*e.vbr);
    m.valor(hashDasOndas);
    return static_cast<std::uint32_t>(m.h() ^ (m.h() >> 32));
}

void definirAnalise(FaixaNoPendrive& f, const std::string& pasta) {
    f.linha.analyzePath = pasta + "/ANLZ0000.DAT";
}

Bytes montarBanco(const PlanoDoPendrive& p) {
    EntradaPdb b = p.banco;
    b.tracks.reserve(p.faixas.size());
    for (const FaixaNoPendrive& f : p.faixas)
        b.tracks.push_back(f.linha);
    return montarPdb(b);
}

std::vector<ArquivoDoPendrive> montarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o) {
    PlanoDoPendrive p = planejarPendrive(faixas, o);
    CaminhosUnicos caminhos;
    std::set<std::uint32_t> pastasUsadas;
    std::unordered_map<const analysis::OndasCdj*, std::uint64_t> hashes;  // tracks often share one set
    std::vector<ArquivoDoPendrive> arquivos;
    arquivos.reserve(3 * p.faixas.size() + 1);
    for (FaixaNoPendrive& f : p.faixas) {
        definirMusica(f, caminhos.arquivo(f.pasta, f.nome));
        const analysis::OndasCdj* ondas = f.anlz.ondas.get();
        auto [h, novo] = hashes.try_emplace(ondas, 0);
        if (novo) h->second = hashOndas(ondas);
        std::uint32_t numero = numeroDaAnalise(f.anlz, h->second);
        while (!pastasUsadas.insert(numero).second)
            ++numero;
        const std::string pasta = pastaDeAnalise(numero);
        definirAnalise(f, pasta);
        auto anlz = std::make_shared<const EntradaAnlz>(f.anlz);
        arquivos.push_back({ArquivoDoPendrive::Tipo::dat, pasta + "/ANLZ0000.DAT", {}, anlz, f.indice, {}, 0});
        arquivos.push_back({ArquivoDoPendrive::Tipo::ext, pasta + "/ANLZ0000.EXT", {}, anlz, f.indice, {}, 0});
        if (!f.origem.empty())
            arquivos.push_back(
                {ArquivoDoPendrive::Tipo::musica, f.anlz.caminho, {}, nullptr, f.indice, f.origem, f.tamanho});
    }
    ArquivoDoPendrive banco;
    banco.tipo = ArquivoDoPendrive::Tipo::banco;
    banco.caminho = kCaminhoDoBanco;
    banco.bytes = montarBanco(p);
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
