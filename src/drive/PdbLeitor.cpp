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
    std::map<std::uint32_t, std::string> nomes;  // artists or keys
    std::vector<PlaylistLida> playlists;
    std::vector<ItemPdb> itens;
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
            auto texto = [&](StringDaFaixa s) { return lerStrDS(linha, lerU16LE(&linha[kFaixaOffsets + 2 * s])); };
            f.title = texto(title);
            f.filename = texto(filename);
            f.filePath = texto(file_path);
            f.analyzePath = texto(analyze_path);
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
            p.playlists.push_back({lerU32LE(&linha[playlist::kId]), lerStrDS(linha, playlist::kNome)});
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

// Returns false when the page is damaged (rows or their index outside the page).
bool lerPaginaDeDados(std::span<const std::uint8_t> pagina, std::uint32_t tabela, Parcial& p) {
    bool inteira = true;
    const std::uint32_t contagens = pagina[kContagens] | (pagina[kContagens + 1] << 8) | (pagina[kContagens + 2] << 16);
    const std::uint32_t n = contagens & 0x1FFF;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t recuo = std::size_t{kGrupo} * (k / kLinhasPorGrupo);
        if (recuo + kGrupo + kHeap > pagina.size()) return false;
        const std::size_t fim = pagina.size() - recuo;
        const std::uint32_t slot = k % kLinhasPorGrupo;
        if (!(lerU16LE(&pagina[fim - 4]) & (1u << slot))) continue;
        const std::size_t inicio = kHeap + std::size_t{lerU16LE(&pagina[fim - 6 - 2 * slot])};
        if (inicio >= pagina.size() || !decodificar(tabela, pagina.subspan(inicio), p)) {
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

ResumoPdb lerPdb(std::span<const std::uint8_t> arquivo) {
    const Cabecalho c = lerCabecalho(arquivo);
    const std::uint32_t tamanho = c.tamanhoDaPagina;
    const std::uint32_t nTabelas = c.tabelas;

    ResumoPdb r;
    std::map<std::uint32_t, Parcial> porTabela;
    for (std::uint32_t i = 0; i < nTabelas; ++i) {
        const std::uint8_t* ponteiro = &arquivo[kPonteiros + kPonteiro * i];
        const std::uint32_t tabela = lerU32LE(ponteiro);
        const std::uint32_t ultima = lerU32LE(ponteiro + 12);
        Parcial p;  // a later pointer to the same table replaces an earlier one
        std::set<std::uint32_t> vistas;
        std::uint32_t pagina = lerU32LE(ponteiro + 8);
        for (std::uint32_t passos = 0;; ++passos) {
            const std::uint64_t inicio = std::uint64_t{pagina} * tamanho;
            if (passos >= kMaxPaginasPorTabela || inicio + tamanho > arquivo.size() || !vistas.insert(pagina).second) {
                r.incompleto = true;
                break;
            }
            const auto dados = arquivo.subspan(static_cast<std::size_t>(inicio), tamanho);
            if (!(dados[kFlags] & kBitIndice) && !lerPaginaDeDados(dados, tabela, p)) r.incompleto = true;
            if (pagina == ultima) break;
            pagina = lerU32LE(&dados[kProximaPagina]);
        }
        porTabela[tabela] = std::move(p);
    }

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
            default:
                break;
        }
    }
    return r;
}

}  // namespace zunda::drive
