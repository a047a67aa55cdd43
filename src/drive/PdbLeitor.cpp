// lerPdb: walks every table's page chain and decodes the rows the export flow
// checks. Never reads outside the input: a damaged file gives what it holds.
#include <algorithm>
#include <set>
#include <string>

#include "drive/Pdb.h"
#include "drive/PdbFormato.h"
#include "drive/StringDS.h"

namespace zunda::drive {

using namespace pdb;

namespace {

constexpr std::uint32_t kMaxPaginasPorTabela = 10000;

// The rows of one table as found through one table pointer.
struct Parcial {
    std::size_t linhas = 0;
    std::vector<FaixaLida> faixas;
    std::map<std::uint32_t, std::string> nomes;  // artists, keys or colours
    std::vector<PlaylistLida> playlists;
    std::vector<ItemPdb> itens;
    std::vector<HistoricoLido> historicos;
    std::vector<ItemDeHistorico> itensDeHistorico;
    std::vector<Bytes> brutas;  // lerLinhasDoPdb: the rows' bytes
};

// `linha` runs from the row's start to the end of its page.
bool decodificar(std::uint32_t tabela, std::span<const std::uint8_t> linha, Parcial& p) {
    switch (static_cast<TABELA>(tabela)) {
        case TABELA::faixas: {
            if (linha.size() < kFaixaFixa) return false;
            FaixaLida f;
            f.id = lerU32LE(&linha[faixa::kId]);
            f.bpm = lerU32LE(&linha[faixa::kTempo]) / 100.0;
            f.keyId = lerU32LE(&linha[faixa::kKeyId]);
            f.artistId = lerU32LE(&linha[faixa::kArtistId]);
            f.duration = lerU16LE(&linha[faixa::kDuration]);
            f.sampleRate = lerU32LE(&linha[faixa::kSampleRate]);
            f.fileSize = lerU32LE(&linha[faixa::kFileSize]);
            f.fileType = lerU16LE(&linha[faixa::kFileType]);
            f.sampleDepth = lerU16LE(&linha[faixa::kSampleDepth]);
            f.year = lerU16LE(&linha[faixa::kYear]);
            f.trackNumber = lerU32LE(&linha[faixa::kTrackNumber]);
            f.colorId = linha[faixa::kColorId];
            f.rating = linha[faixa::kRating];
            auto texto = [&](StringDaFaixa s) { return lerStrDS(linha, lerU16LE(&linha[kFaixaOffsets + 2 * s])); };
            f.title = texto(title);
            f.filename = texto(filename);
            f.filePath = texto(file_path);
            f.analyzePath = texto(analyze_path);
            f.comment = texto(comment);
            p.faixas.push_back(std::move(f));
            return true;
        }
        case TABELA::artistas:
            if (linha.size() < artista::kNome) return false;
            p.nomes[lerU32LE(&linha[artista::kId])] = lerStrDS(linha, artista::kNome);
            return true;
        case TABELA::tons:
            if (linha.size() < tom::kNome) return false;
            p.nomes[lerU32LE(&linha[tom::kId])] = lerStrDS(linha, tom::kNome);
            return true;
        case TABELA::playlists:
            if (linha.size() < playlist::kNome) return false;
            p.playlists.push_back({lerU32LE(&linha[playlist::kId]), lerStrDS(linha, playlist::kNome),
                                   lerU32LE(&linha[playlist::kPai]), lerU32LE(&linha[playlist::kOrdem]),
                                   lerU32LE(&linha[playlist::kPasta]) != 0});
            return true;
        case TABELA::cores:
            if (linha.size() < cor::kNome) return false;
            p.nomes[lerU16LE(&linha[cor::kId])] = lerStrDS(linha, cor::kNome);
            return true;
        case TABELA::historico_playlists:
            if (linha.size() < historico::kNome) return false;
            p.historicos.push_back({lerU32LE(&linha[historico::kId]), lerStrDS(linha, historico::kNome)});
            return true;
        case TABELA::historico_itens:
            if (linha.size() < historico::kTamanhoDoItem) return false;
            p.itensDeHistorico.push_back({lerU32LE(&linha[historico::kFaixaDoItem]),
                                          lerU32LE(&linha[historico::kPlaylistDoItem]),
                                          lerU32LE(&linha[historico::kOrdemDoItem])});
            return true;
        case TABELA::playlist_itens:
            if (linha.size() < item::kTamanho) return false;
            p.itens.push_back(
                {lerU32LE(&linha[item::kIndice]), lerU32LE(&linha[item::kFaixa]), lerU32LE(&linha[item::kPlaylist])});
            return true;
        default:
            return true;
    }
}

// Where each text field of a row this program knows starts, from the row's
// start; empty for rows it does not look into.
std::vector<std::size_t> textosDaLinha(std::uint32_t tabela, std::span<const std::uint8_t> linha) {
    std::vector<std::size_t> r;
    // Artist and album rows: a near (u8) name offset or, for subtypes with bit 0x04, a far (u16) one.
    auto nome = [&](std::size_t perto, std::size_t distante) {
        if (linha.size() < distante + 2) return r.push_back(linha.size());
        r.push_back(lerU16LE(&linha[0]) & 0x04 ? lerU16LE(&linha[distante]) : linha[perto]);
    };
    switch (static_cast<TABELA>(tabela)) {
        case TABELA::faixas:
            if (linha.size() < kFaixaFixa) return {};
            for (std::uint32_t i = 0; i < kFaixaStrings; ++i)
                r.push_back(lerU16LE(&linha[kFaixaOffsets + 2 * i]));
            break;
        case TABELA::artistas:
            nome(9, 0x0A);
            break;
        case TABELA::albuns:
            nome(0x15, 0x16);
            break;
        case TABELA::generos:
        case TABELA::selos:
        case TABELA::historico_playlists:
        case TABELA::capas:
            r.push_back(4);
            break;
        case TABELA::tons:
        case TABELA::cores:
            r.push_back(8);
            break;
        case TABELA::playlists:
            r.push_back(0x14);
            break;
        default:
            break;
    }
    return r;
}

// The smallest size a row of a table this program knows has.
std::size_t minimoDaLinha(std::uint32_t tabela) {
    switch (static_cast<TABELA>(tabela)) {
        case TABELA::faixas:
            return kFaixaFixa;
        case TABELA::playlists:
            return 0x15;
        case TABELA::playlist_itens:
        case TABELA::historico_itens:
            return 12;
        default:
            return 0;
    }
}

// Whether a row's bytes hold what its known fields point at.
bool linhaInteira(std::uint32_t tabela, std::span<const std::uint8_t> linha) {
    if (linha.empty() || linha.size() < minimoDaLinha(tabela)) return false;
    for (std::size_t o : textosDaLinha(tabela, linha)) {
        if (!tamanhoDaStrDS(linha, o)) return false;
    }
    return true;
}

// Returns false when the page is damaged (rows or their index outside the page).
// `brutas`: keep each live row's bytes (to the next row's start) instead of decoding it.
bool lerPaginaDeDados(std::span<const std::uint8_t> pagina, std::uint32_t tabela, Parcial& p, bool brutas) {
    bool inteira = true;
    const std::uint32_t contagens = pagina[kContagens] | (pagina[kContagens + 1] << 8) | (pagina[kContagens + 2] << 16);
    const std::uint32_t n = contagens & 0x1FFF;
    const std::size_t grupos = (n + kLinhasPorGrupo - 1) / kLinhasPorGrupo;
    if (std::size_t{kGrupo} * grupos + kHeap > pagina.size()) return false;
    auto inicioDe = [&](std::uint32_t k) {
        const std::size_t fim = pagina.size() - std::size_t{kGrupo} * (k / kLinhasPorGrupo);
        return kHeap + std::size_t{lerU16LE(&pagina[fim - 6 - 2 * (k % kLinhasPorGrupo)])};
    };
    std::vector<std::size_t> inicios;  // every row's start, live or not: a row ends where the next begins
    if (brutas) {
        for (std::uint32_t k = 0; k < n; ++k)
            inicios.push_back(inicioDe(k));
        std::sort(inicios.begin(), inicios.end());
    }
    const std::size_t fimDoHeap =
        std::min(kHeap + std::size_t{lerU16LE(&pagina[kHeapUsado])}, pagina.size() - std::size_t{kGrupo} * grupos);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t fim = pagina.size() - std::size_t{kGrupo} * (k / kLinhasPorGrupo);
        const std::uint32_t slot = k % kLinhasPorGrupo;
        if (!(lerU16LE(&pagina[fim - 4]) & (1u << slot))) continue;
        const std::size_t inicio = inicioDe(k);
        if (inicio >= pagina.size()) {
            inteira = false;
            continue;
        }
        if (brutas) {
            const auto proximo = std::upper_bound(inicios.begin(), inicios.end(), inicio);
            const std::size_t ate = proximo == inicios.end() ? fimDoHeap : std::min(*proximo, fimDoHeap);
            // A row must fit one of the pages the new file is written in.
            if (ate <= inicio || ate - inicio > PAGINA - kHeap - kGrupo ||
                !linhaInteira(tabela, pagina.subspan(inicio, ate - inicio))) {
                inteira = false;
                continue;
            }
            p.brutas.emplace_back(pagina.begin() + static_cast<std::ptrdiff_t>(inicio),
                                  pagina.begin() + static_cast<std::ptrdiff_t>(ate));
        } else if (!decodificar(tabela, pagina.subspan(inicio), p)) {
            inteira = false;
            continue;
        }
        ++p.linhas;
    }
    return inteira;
}

struct Cabecalho {
    std::uint32_t tamanhoDaPagina = 0;
    std::uint32_t tabelas = 0;
};

Cabecalho lerCabecalho(std::span<const std::uint8_t> arquivo) {
    if (arquivo.size() < kPonteiros) throw ErroDePdb("não é um export.pdb: curto demais");
    Cabecalho c;
    c.tamanhoDaPagina = lerU32LE(&arquivo[kTamanhoDaPagina]);
    if (c.tamanhoDaPagina < kHeap + 2 * kGrupo || c.tamanhoDaPagina > 0x10000)
        throw ErroDePdb("não é um export.pdb: página de tamanho impossível");
    c.tabelas = lerU32LE(&arquivo[kNumeroDeTabelas]);
    const std::size_t fimDosPonteiros = kPonteiros + std::size_t{kPonteiro} * c.tabelas;
    if (fimDosPonteiros > c.tamanhoDaPagina || fimDosPonteiros > arquivo.size()) {
        throw ErroDePdb("não é um export.pdb: número de tabelas impossível");
    }
    return c;
}

}  // namespace

void conferirCabecalhoDePdb(std::span<const std::uint8_t> inicio, std::uint64_t tamanho) {
    if (tamanho > kMaxBytesDoPdb)
        throw ErroDePdb("não é um export.pdb: " + std::to_string(tamanho >> 20) + " MB é grande demais");
    const Cabecalho c = lerCabecalho(inicio.first(std::min<std::uint64_t>(inicio.size(), tamanho)));
    // Pages are numbered from 0 up to the next unused one; none lies beyond it.
    const std::uint32_t proximaLivre = lerU32LE(&inicio[kProximaLivre]);
    if (tamanho > std::uint64_t{proximaLivre} * c.tamanhoDaPagina)
        throw ErroDePdb("não é um export.pdb: o arquivo é maior que as páginas que o cabeçalho declara");
}

namespace {

// Every table's page chain, through its pointer; a later pointer to the same
// table replaces an earlier one. Sets `incompleto` for a chain that breaks or loops.
std::map<std::uint32_t, Parcial> percorrer(std::span<const std::uint8_t> arquivo, bool brutas, bool& incompleto) {
    const Cabecalho c = lerCabecalho(arquivo);
    const std::uint32_t tamanho = c.tamanhoDaPagina;
    std::map<std::uint32_t, Parcial> porTabela;
    for (std::uint32_t i = 0; i < c.tabelas; ++i) {
        const std::uint8_t* ponteiro = &arquivo[kPonteiros + kPonteiro * i];
        const std::uint32_t tabela = lerU32LE(ponteiro);
        const std::uint32_t ultima = lerU32LE(ponteiro + 12);
        Parcial p;
        std::set<std::uint32_t> vistas;
        std::uint32_t pagina = lerU32LE(ponteiro + 8);
        for (std::uint32_t passos = 0;; ++passos) {
            const std::uint64_t inicio = std::uint64_t{pagina} * tamanho;
            if (passos >= kMaxPaginasPorTabela || inicio + tamanho > arquivo.size() || !vistas.insert(pagina).second) {
                incompleto = true;
                break;
            }
            const auto dados = arquivo.subspan(static_cast<std::size_t>(inicio), tamanho);
            if (!(dados[kFlags] & kBitIndice) && !lerPaginaDeDados(dados, tabela, p, brutas)) incompleto = true;
            if (pagina == ultima) break;
            pagina = lerU32LE(&dados[kProximaPagina]);
        }
        porTabela[tabela] = std::move(p);
    }
    return porTabela;
}

}  // namespace

LinhasDoPdb lerLinhasDoPdb(std::span<const std::uint8_t> arquivo) {
    LinhasDoPdb r;
    bool incompleto = false;
    for (auto& [tabela, p] : percorrer(arquivo, true, incompleto)) {
        if (tabela >= kTabelas && !p.brutas.empty()) {
            r.inteiras = false;
            r.porque = "tem uma tabela (" + std::to_string(tabela) + ") que este programa não conhece";
        }
        if (!p.brutas.empty()) r.tabelas[tabela] = std::move(p.brutas);
    }
    if (incompleto) {
        r.inteiras = false;
        r.porque = "está danificado ou incompleto";
    }
    return r;
}

ResumoPdb lerPdb(std::span<const std::uint8_t> arquivo) {
    ResumoPdb r;
    std::map<std::uint32_t, Parcial> porTabela = percorrer(arquivo, false, r.incompleto);

    for (auto& [tabela, p] : porTabela) {
        r.tabelas[tabela] = p.linhas;
        switch (static_cast<TABELA>(tabela)) {
            case TABELA::faixas:
                r.faixas = std::move(p.faixas);
                break;
            case TABELA::artistas:
                r.artistas = std::move(p.nomes);
                break;
            case TABELA::tons:
                r.tons = std::move(p.nomes);
                break;
            case TABELA::playlists:
                r.playlists = std::move(p.playlists);
                break;
            case TABELA::playlist_itens:
                r.itens = std::move(p.itens);
                break;
            case TABELA::cores:
                r.cores = std::move(p.nomes);
                break;
            case TABELA::historico_playlists:
                r.historicos = std::move(p.historicos);
                break;
            case TABELA::historico_itens:
                r.itensDeHistorico = std::move(p.itensDeHistorico);
                break;
            default:
                break;
        }
    }
    return r;
}

}  // namespace zunda::drive
