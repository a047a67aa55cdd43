#include "cli/ResumoDoPendrive.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "cli/Argumentos.h"
#include "drive/HistoricoDoPendrive.h"
#include "drive/PdbFormato.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::cli {

namespace {

std::string comDuasCasas(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

std::string nomeDaTabela(std::uint32_t t) {
    return t < drive::kTabelas ? std::string(drive::kNomesDasTabelas[t]) : "tabela " + std::to_string(t);
}

template <typename Mapa>
std::string ou(const Mapa& m, std::uint32_t id) {
    auto it = m.find(id);
    return it == m.end() ? std::string() : it->second;
}

// Each folder or playlist's children in order, by parent id.
std::map<std::uint32_t, std::vector<const drive::PlaylistLida*>> filhosPorPai(const drive::ResumoPdb& r) {
    std::map<std::uint32_t, std::vector<const drive::PlaylistLida*>> filhos;
    for (const drive::PlaylistLida& p : r.playlists)
        filhos[p.parentId].push_back(&p);
    for (auto& [pai, v] : filhos)
        std::stable_sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->sort < b->sort; });
    return filhos;
}

// A playlist's track ids in playlist order.
std::vector<std::uint32_t> faixasDaPlaylist(const drive::ResumoPdb& r, std::uint32_t id) {
    std::vector<const drive::ItemPdb*> itens;
    for (const drive::ItemPdb& i : r.itens)
        if (i.playlistId == id) itens.push_back(&i);
    std::stable_sort(itens.begin(), itens.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
    std::vector<std::uint32_t> ids;
    for (const auto* i : itens)
        ids.push_back(i->trackId);
    return ids;
}

// Walks the tree from the root, parents before children; a row whose parent is
// missing, that sits in a loop or deeper than any export nests (a hostile
// file's chain must not exhaust the stack) is not reached (the flat list still
// has it).
template <typename Visitar>
void percorrerArvore(const drive::ResumoPdb& r, Visitar visitar) {
    const auto filhos = filhosPorPai(r);
    std::set<std::uint32_t> vistos;
    std::function<void(std::uint32_t, int)> descer = [&](std::uint32_t pai, int nivel) {
        const auto it = filhos.find(pai);
        if (it == filhos.end() || nivel > 256) return;
        for (const drive::PlaylistLida* p : it->second) {
            if (!vistos.insert(p->id).second) continue;
            visitar(*p, nivel);
            if (p->folder) descer(p->id, nivel + 1);
        }
    };
    descer(0, 0);
}

nlohmann::json arvoreComoJson(const drive::ResumoPdb& r) {
    using nlohmann::json;
    json raiz = json::array();
    std::vector<json*> pilha = {&raiz};
    percorrerArvore(r, [&](const drive::PlaylistLida& p, int nivel) {
        pilha.resize(static_cast<std::size_t>(nivel) + 1);
        json no = {{"id", p.id}, {"name", p.name}, {"folder", p.folder}};
        if (p.folder)
            no["filhos"] = json::array();
        else
            no["faixas"] = faixasDaPlaylist(r, p.id);
        pilha.back()->push_back(std::move(no));
        if (p.folder) pilha.push_back(&pilha.back()->back()["filhos"]);
    });
    return raiz;
}

}  // namespace

nlohmann::json pdbComoJson(const drive::ResumoPdb& r) {
    using nlohmann::json;
    json tabelas = json::object();
    for (const auto& [t, n] : r.tabelas)
        tabelas[nomeDaTabela(t)] = n;
    json faixas = json::array();
    for (const drive::FaixaLida& f : r.faixas) {
        faixas.push_back({{"id", f.id},
                          {"title", f.title},
                          {"artistId", f.artistId},
                          {"keyId", f.keyId},
                          {"bpm", f.bpm},
                          {"duracao", f.duration},
                          {"sampleRate", f.sampleRate},
                          {"sampleDepth", f.sampleDepth},
                          {"fileType", f.fileType},
                          {"fileSize", f.fileSize},
                          {"year", f.year},
                          {"trackNumber", f.trackNumber},
                          {"filename", f.filename},
                          {"filePath", f.filePath},
                          {"analyzePath", f.analyzePath},
                          {"colorId", f.colorId},
                          {"rating", f.rating},
                          {"comment", f.comment}});
    }
    json artistas = json::object(), tons = json::object();
    for (const auto& [id, nome] : r.artistas)
        artistas[std::to_string(id)] = nome;
    for (const auto& [id, nome] : r.tons)
        tons[std::to_string(id)] = nome;
    json playlists = json::array(), itens = json::array();
    for (const auto& p : r.playlists) {
        playlists.push_back(
            {{"id", p.id}, {"name", p.name}, {"parentId", p.parentId}, {"sort", p.sort}, {"folder", p.folder}});
    }
    for (const auto& i : r.itens)
        itens.push_back({{"index", i.index}, {"trackId", i.trackId}, {"playlistId", i.playlistId}});
    json cores = json::object();
    for (const auto& [id, nome] : r.cores)
        cores[std::to_string(id)] = nome;
    json historicos = json::array();
    for (const drive::HistoricoDoPendrive& h : drive::historicosDoPendrive(r)) {
        json ids = json::array();
        for (const drive::FaixaLida& f : h.faixas)
            ids.push_back(f.id);
        historicos.push_back({{"nome", h.nome}, {"faixas", ids}});
    }
    return {
        {"tabelas", tabelas},       {"faixas", faixas},          {"artistas", artistas}, {"tons", tons},
        {"cores", cores},           {"playlists", playlists},    {"itens", itens},       {"arvore", arvoreComoJson(r)},
        {"historicos", historicos}, {"incompleto", r.incompleto}};
}

void imprimirPdb(const drive::ResumoPdb& r, std::ostream& saida) {
    saida << r.faixas.size() << (r.faixas.size() == 1 ? " faixa" : " faixas") << ", " << r.playlists.size()
          << (r.playlists.size() == 1 ? " playlist" : " playlists") << "\n";
    for (const drive::FaixaLida& f : r.faixas) {
        char tempo[16];
        std::snprintf(tempo, sizeof tempo, "%u:%02u", f.duration / 60, f.duration % 60);
        saida << f.id << "  " << f.title << " · " << ou(r.artistas, f.artistId) << " · " << comDuasCasas(f.bpm)
              << " BPM · " << ou(r.tons, f.keyId) << " · " << tempo << "\n"
              << "      " << f.filePath << "\n      " << f.analyzePath << "\n";
    }
    percorrerArvore(r, [&](const drive::PlaylistLida& p, int nivel) {
        saida << std::string(2 * static_cast<std::size_t>(nivel), ' ');
        if (p.folder) {
            saida << "pasta " << p.id << " \"" << p.name << "\"\n";
            return;
        }
        const std::size_t n = faixasDaPlaylist(r, p.id).size();
        saida << "playlist " << p.id << " \"" << p.name << "\": " << n << (n == 1 ? " faixa" : " faixas") << "\n";
    });
    for (const drive::HistoricoDoPendrive& h : drive::historicosDoPendrive(r)) {
        saida << h.nome << ": " << h.faixas.size() << (h.faixas.size() == 1 ? " faixa" : " faixas") << "\n";
    }
    saida << "linhas por tabela:";
    for (const auto& [t, n] : r.tabelas)
        saida << " " << nomeDaTabela(t) << " " << n;
    saida << "\n";
}

nlohmann::json anlzComoJson(const std::vector<drive::SecaoAnlz>& secoes) {
    nlohmann::json lista = nlohmann::json::array();
    for (const drive::SecaoAnlz& s : secoes) {
        nlohmann::json j = {{"tag", s.tag}, {"tamanho", s.tamanho}};
        if (s.beats) j["beats"] = *s.beats;
        if (s.bpm) j["bpm"] = *s.bpm;
        if (s.primeiroMs) j["primeiroMs"] = *s.primeiroMs;
        if (s.tipo) j["tipo"] = *s.tipo;
        if (s.cues) j["cues"] = *s.cues;
        if (s.caminho) j["caminho"] = *s.caminho;
        if (s.entradas) j["entradas"] = *s.entradas;
        lista.push_back(std::move(j));
    }
    return lista;
}

void imprimirAnlz(const std::vector<drive::SecaoAnlz>& secoes, std::ostream& saida) {
    for (const drive::SecaoAnlz& s : secoes) {
        saida << s.tag << "  " << s.tamanho << " bytes";
        if (s.caminho) saida << "  " << *s.caminho;
        if (s.beats) saida << "  " << *s.beats << " batidas";
        if (s.bpm) saida << ", " << comDuasCasas(*s.bpm) << " BPM";
        if (s.primeiroMs) saida << ", primeira em " << *s.primeiroMs << " ms";
        if (s.cues) {
            const bool um = *s.cues == 1;
            saida << "  " << *s.cues
                  << (*s.tipo == 1 ? (um ? " hot cue" : " hot cues") : (um ? " cue de memória" : " cues de memória"));
        }
        if (s.entradas) saida << "  " << *s.entradas << " pontos";
        saida << "\n";
    }
}

int verboDeLeitura(const std::string& verbo, const std::string& oQue, const std::vector<std::string>& args,
                   std::ostream& saida, std::ostream& erros, const drive::Conferir& conferir, const Leitor& ler) {
    const Argumentos a = lerArgumentos(args, {}, {"json"});
    if (!a.erro.empty() || a.posicionais.size() != 1) {
        erros << verbo << ": " << (a.erro.empty() ? "diga " + oQue : a.erro) << "\nuso: zunda-cli " << verbo
              << " ARQUIVO [--json]\n";
        return 2;
    }
    const std::string& arquivo = a.posicionais.front();
    try {
        platform::SistemaDeArquivosPosix fs;
        return ler(drive::lerConferido(fs, arquivo, conferir), a.tem("json"), saida, erros);
    } catch (const std::exception& e) {
        erros << verbo << ": " << arquivo << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace zunda::cli
