#include "drive/JuncaoDoPendrive.h"

#include <algorithm>
#include <set>

#include "drive/NomesDoPendrive.h"
#include "drive/PdbFormato.h"
#include "drive/StringDS.h"

namespace zunda::drive {

using namespace pdb;

namespace {

// Far above any real export's ids, and far below where ours would wrap.
constexpr std::uint32_t kMaiorIdMantido = 0x7FFFFFFF;

constexpr auto num(TABELA t) {
    return static_cast<std::uint32_t>(t);
}

// Where a name table's rows keep their id.
std::size_t posicaoDoId(TABELA t) {
    switch (t) {
        case TABELA::artistas:
            return 4;
        case TABELA::albuns:
            return 0x0C;
        default:
            return 0;  // genres, labels, keys
    }
}

// Where a name row's text starts: artist and album rows have a near (u8) or,
// for subtypes with bit 0x04, a far (u16) offset; the others a fixed place.
std::size_t inicioDoNome(TABELA t, const Bytes& linha) {
    const bool longe = (lerU16LE(&linha[0]) & 0x04) != 0;
    switch (t) {
        case TABELA::artistas:
            return longe ? lerU16LE(&linha[0x0A]) : linha[0x09];
        case TABELA::albuns:
            return longe ? lerU16LE(&linha[0x16]) : linha[0x15];
        case TABELA::tons:
            return 8;
        default:
            return 4;  // genres, labels
    }
}

// A track row's references to the name tables: table, offset of the id.
constexpr std::pair<TABELA, std::size_t> kReferencias[] = {
    {TABELA::artistas, 0x44}, {TABELA::artistas, 0x0C}, {TABELA::artistas, 0x24}, {TABELA::artistas, 0x2C},
    {TABELA::albuns, 0x40},   {TABELA::generos, 0x3C},  {TABELA::selos, 0x28},    {TABELA::tons, 0x20},
};
constexpr TABELA kNomes[] = {TABELA::artistas, TABELA::albuns, TABELA::generos, TABELA::selos, TABELA::tons};

std::string texto(const Bytes& linha, StringDaFaixa s) {
    return lerStrDS(linha, lerU16LE(&linha[kFaixaOffsets + 2 * s]));
}

struct Arvore {
    std::map<std::uint32_t, std::vector<std::uint32_t>> filhos;  // parent -> children ids
    std::map<std::uint32_t, std::vector<std::uint32_t>> faixas;  // playlist -> its entries' tracks
    std::set<std::uint32_t> pastas;
};

// Folders deeper than this are taken for theirs: no export nests so far, and a
// hostile drive's chain of folders must not exhaust the stack.
constexpr int kMaiorProfundidade = 256;

// Whether a folder or playlist and all below it are ours. Each node is
// answered once (`respostas`); a node met again on its own way down (a loop)
// is not ours.
bool arvoreNossa(const Arvore& a, std::uint32_t id, const std::set<std::uint32_t>& nossas,
                 std::map<std::uint32_t, bool>& respostas, int profundidade = 0) {
    if (const auto r = respostas.find(id); r != respostas.end()) return r->second;
    if (profundidade > kMaiorProfundidade) return false;
    respostas[id] = false;  // while it is being answered
    bool minha = false;
    if (!a.pastas.count(id)) {
        const auto it = a.faixas.find(id);
        minha = it != a.faixas.end() && !it->second.empty() &&
                std::all_of(it->second.begin(), it->second.end(), [&](std::uint32_t t) { return nossas.count(t); });
    } else if (const auto it = a.filhos.find(id); it != a.filhos.end() && !it->second.empty()) {
        minha = std::all_of(it->second.begin(), it->second.end(),
                            [&](std::uint32_t f) { return arvoreNossa(a, f, nossas, respostas, profundidade + 1); });
    }
    return respostas[id] = minha;
}

}  // namespace

std::optional<JuncaoDoPendrive> prepararJuncao(std::span<const std::uint8_t> banco,
                                               const std::function<bool(const std::string&)>& nosso,
                                               std::string& porque) {
    LinhasDoPdb linhas = lerLinhasDoPdb(banco);
    if (!linhas.inteiras) {
        porque = linhas.porque;
        return std::nullopt;
    }
    JuncaoDoPendrive j;
    auto& t = linhas.tabelas;
    bool grande = false;  // an id so large that ours, counted on from it, could come round to theirs
    auto maior = [&](TABELA tab, std::uint32_t id) {
        grande = grande || id > kMaiorIdMantido;
        std::uint32_t& p = j.proximoId[num(tab)];
        p = std::max({p, id + 1, 1u});
    };

    // Tracks: ours by their analysis file; the names each side uses.
    std::set<std::uint32_t> nossas;
    std::map<TABELA, std::set<std::uint32_t>> usadosDeles, usadosNossos;
    std::vector<Bytes> faixasDeles;
    for (Bytes& linha : t[num(TABELA::faixas)]) {
        const std::uint32_t id = lerU32LE(&linha[0x48]);
        maior(TABELA::faixas, id);
        const std::string anlz = texto(linha, analyze_path);
        const bool minha = !anlz.empty() && nosso(anlz);
        for (const auto& [tab, onde] : kReferencias)
            (minha ? usadosNossos : usadosDeles)[tab].insert(lerU32LE(&linha[onde]));
        if (minha) {
            nossas.insert(id);
            j.idsNossos[dobrarCaixa(texto(linha, file_path))] = id;
        } else {
            faixasDeles.push_back(std::move(linha));
        }
    }
    t[num(TABELA::faixas)] = std::move(faixasDeles);
    for (const auto& linha : t[num(TABELA::historico_itens)])
        maior(TABELA::faixas, lerU32LE(&linha[0]));
    j.faixasMantidas = static_cast<std::uint32_t>(t[num(TABELA::faixas)].size());

    // The albums that stay keep their artist.
    for (const Bytes& linha : t[num(TABELA::albuns)]) {
        const std::uint32_t id = lerU32LE(&linha[0x0C]);
        if (usadosDeles[TABELA::albuns].count(id) || !usadosNossos[TABELA::albuns].count(id))
            usadosDeles[TABELA::artistas].insert(lerU32LE(&linha[0x08]));
    }
    // A name goes only when our tracks used it and theirs never did.
    for (TABELA tab : kNomes) {
        std::vector<Bytes>& v = t[num(tab)];
        for (const Bytes& linha : v)
            maior(tab, lerU32LE(&linha[posicaoDoId(tab)]));
        std::erase_if(v, [&](const Bytes& linha) {
            const std::uint32_t id = lerU32LE(&linha[posicaoDoId(tab)]);
            return usadosNossos[tab].count(id) && !usadosDeles[tab].count(id);
        });
    }

    // The names that stay, for ours to share.
    for (TABELA tab : kNomes) {
        auto& nomes = j.nomesMantidos[num(tab)];
        for (const Bytes& linha : t[num(tab)]) {
            const std::uint32_t id = lerU32LE(&linha[posicaoDoId(tab)]);
            std::string nome = lerStrDS(linha, inicioDoNome(tab, linha));
            if (tab == TABELA::albuns) nome = std::to_string(lerU32LE(&linha[0x08])) + "\n" + nome;
            nomes.emplace(std::move(nome), id);
        }
    }

    // The tree: our folders and playlists go, with their entries.
    Arvore a;
    for (const Bytes& linha : t[num(TABELA::playlists)]) {
        const std::uint32_t id = lerU32LE(&linha[12]);
        maior(TABELA::playlists, id);
        a.filhos[lerU32LE(&linha[0])].push_back(id);
        if (lerU32LE(&linha[16]) != 0) a.pastas.insert(id);
    }
    for (const Bytes& linha : t[num(TABELA::playlist_itens)])
        a.faixas[lerU32LE(&linha[8])].push_back(lerU32LE(&linha[4]));
    std::set<std::uint32_t> playlistsNossas;
    std::map<std::uint32_t, bool> respostas;
    for (const Bytes& linha : t[num(TABELA::playlists)]) {
        const std::uint32_t id = lerU32LE(&linha[12]);
        if (arvoreNossa(a, id, nossas, respostas)) playlistsNossas.insert(id);
    }
    std::erase_if(t[num(TABELA::playlists)],
                  [&](const Bytes& linha) { return playlistsNossas.count(lerU32LE(&linha[12])); });
    std::erase_if(t[num(TABELA::playlist_itens)],
                  [&](const Bytes& linha) { return playlistsNossas.count(lerU32LE(&linha[8])); });
    for (const Bytes& linha : t[num(TABELA::playlists)]) {
        if (lerU32LE(&linha[0]) == 0) j.ordemNaRaiz = std::max(j.ordemNaRaiz, lerU32LE(&linha[8]) + 1);
    }
    j.playlistsMantidas = static_cast<std::uint32_t>(t[num(TABELA::playlists)].size());

    if (grande) {
        porque = "tem linhas com números grandes demais";
        return std::nullopt;
    }
    t.erase(num(TABELA::propriedades));  // ours, with the new count
    for (auto it = t.begin(); it != t.end();) {
        it = it->second.empty() ? t.erase(it) : std::next(it);
    }
    j.mantidas = std::move(t);
    return j;
}

void juntar(PlanoDoPendrive& p, const JuncaoDoPendrive& j) {
    EntradaPdb& b = p.banco;
    auto base = [&](TABELA tab) {
        const auto it = j.proximoId.find(num(tab));
        return it == j.proximoId.end() ? 0u : it->second - 1;
    };
    // A name of ours the kept rows already have takes their row's id and adds
    // no row (one "Daft Punk" in the player's artist menu, not two); any
    // other is numbered above theirs.
    std::map<TABELA, std::map<std::uint32_t, std::uint32_t>> novos;  // table -> our id -> the written one
    auto renumerar = [&](TABELA tab, std::vector<NomePdb>& linhas, const auto& chave) {
        const auto achados = j.nomesMantidos.find(num(tab));
        std::vector<NomePdb> ficam;
        for (NomePdb& n : linhas) {
            const auto deles = achados == j.nomesMantidos.end() ? nullptr : &achados->second;
            const auto it = deles ? deles->find(chave(n)) : std::map<std::string, std::uint32_t>::const_iterator{};
            if (deles && it != deles->end()) {
                novos[tab][n.id] = it->second;
                continue;
            }
            novos[tab][n.id] = n.id + base(tab);
            n.id += base(tab);
            ficam.push_back(std::move(n));
        }
        linhas = std::move(ficam);
    };
    auto mapear = [&](TABELA tab, std::uint32_t& id) {
        if (id == 0) return;
        const auto it = novos[tab].find(id);
        id = it == novos[tab].end() ? id + base(tab) : it->second;
    };
    const auto pelaNome = [](const NomePdb& n) { return n.name; };
    renumerar(TABELA::artistas, b.artists, pelaNome);
    renumerar(TABELA::generos, b.genres, pelaNome);
    renumerar(TABELA::selos, b.labels, pelaNome);
    renumerar(TABELA::tons, b.keys, pelaNome);
    // Albums: the same name by the same artist.
    std::vector<NomePdb> albuns;
    std::map<std::uint32_t, std::uint32_t> artistaDoAlbum;
    for (AlbumPdb& a : b.albums) {
        mapear(TABELA::artistas, a.artistId);
        albuns.push_back({a.id, a.name});
        artistaDoAlbum[a.id] = a.artistId;
    }
    renumerar(TABELA::albuns, albuns,
              [&](const NomePdb& n) { return std::to_string(artistaDoAlbum[n.id]) + "\n" + n.name; });
    std::vector<AlbumPdb> ficam;
    for (const NomePdb& n : albuns)
        ficam.push_back({n.id, n.name, artistaDoAlbum[n.id - base(TABELA::albuns)]});
    b.albums = std::move(ficam);

    // Tracks: the old id for the same music path, or the next free one.
    std::map<std::uint32_t, std::uint32_t> ids;
    std::set<std::uint32_t> tomados;
    std::uint32_t proxima = base(TABELA::faixas) + 1;
    for (FaixaNoPendrive& f : p.faixas) {
        const auto velho = j.idsNossos.find(dobrarCaixa(f.linha.filePath));
        const std::uint32_t novo =
            velho != j.idsNossos.end() && tomados.insert(velho->second).second ? velho->second : proxima++;
        ids[f.linha.id] = novo;
        f.linha.id = novo;
        mapear(TABELA::artistas, f.linha.artistId);
        mapear(TABELA::albuns, f.linha.albumId);
        mapear(TABELA::generos, f.linha.genreId);
        mapear(TABELA::selos, f.linha.labelId);
        mapear(TABELA::tons, f.linha.keyId);
    }
    renumerarFaixas(b, ids);
    const std::uint32_t bp = base(TABELA::playlists);
    for (PlaylistPdb& pl : b.playlists) {
        pl.id += bp;
        if (pl.parentId == 0)
            pl.sort += j.ordemNaRaiz;
        else
            pl.parentId += bp;
    }
    for (ItemPdb& e : b.entries)
        e.playlistId += bp;
    b.mantidas = j.mantidas;
    b.faixasMantidas = j.faixasMantidas;
}

}  // namespace zunda::drive
