#include "drive/HistoricoDoPendrive.h"

#include <algorithm>
#include <map>

#include "drive/NomesDoPendrive.h"
#include "drive/Pendrive.h"
#include "drive/Utf16.h"

namespace zunda::drive {

std::vector<HistoricoDoPendrive> historicosDoPendrive(const ResumoPdb& r) {
    std::map<std::uint32_t, const FaixaLida*> porId;
    for (const FaixaLida& f : r.faixas)
        porId.emplace(f.id, &f);
    std::vector<ItemDeHistorico> itens = r.itensDeHistorico;
    std::stable_sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::vector<HistoricoDoPendrive> h;
    for (const HistoricoLido& p : r.historicos) {
        HistoricoDoPendrive& d = h.emplace_back();
        d.nome = "Histórico " + p.name;
        for (const ItemDeHistorico& i : itens) {
            if (i.playlistId != p.id) continue;
            if (const auto f = porId.find(i.trackId); f != porId.end()) d.faixas.push_back(*f->second);
        }
    }
    return h;
}

namespace {

// "Nome (2).mp3" -> "Nome.mp3": the number the export adds when a name is taken.
std::string semNumero(const std::string& nome) {
    const std::size_t ponto = nome.rfind('.');
    const std::string base = nome.substr(0, ponto), ext = ponto == std::string::npos ? "" : nome.substr(ponto);
    const std::size_t abre = base.rfind(" (");
    if (abre == std::string::npos || base.back() != ')') return nome;
    const std::string n = base.substr(abre + 2, base.size() - abre - 3);
    if (n.empty() || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) return nome;
    return base.substr(0, abre) + ext;
}

}  // namespace

std::vector<std::string> chavesDoHistorico(const HistoricoDoPendrive& h, const library::Biblioteca& b, int& semPar) {
    std::map<std::pair<std::string, std::uint64_t>, std::string> porTitulo;
    std::map<std::string, std::string> porNome;
    for (const auto& f : b.faixas()) {
        porTitulo.emplace(std::pair(cortarUtf16(f->titulo, kMaxTextoNoBanco), static_cast<std::uint64_t>(f->tamanho)),
                          f->chave);
        porNome.emplace(limparArquivo(f->arquivo), f->chave);
    }
    std::vector<std::string> chaves;
    semPar = 0;
    for (const FaixaLida& f : h.faixas) {
        if (const auto t = porTitulo.find({f.title, f.fileSize}); t != porTitulo.end()) {
            chaves.push_back(t->second);
        } else if (const auto n = porNome.find(semNumero(f.filename)); n != porNome.end()) {
            chaves.push_back(n->second);
        } else {
            ++semPar;
        }
    }
    return chaves;
}

std::vector<HistoricoTrazido> trazerHistoricos(const std::vector<HistoricoDoPendrive>& historicos,
                                               library::Biblioteca& b) {
    std::vector<HistoricoTrazido> r;
    for (const HistoricoDoPendrive& h : historicos) {
        HistoricoTrazido& t = r.emplace_back();
        t.nome = h.nome;
        const std::vector<const library::ListaDeReproducao*> noTopo = b.listas().filhos(0);
        t.jaHavia = std::any_of(noTopo.begin(), noTopo.end(),
                                [&](const library::ListaDeReproducao* l) { return l->nome == h.nome; });
        if (t.jaHavia) continue;
        std::vector<std::shared_ptr<library::Faixa>> faixas;
        for (const std::string& chave : chavesDoHistorico(h, b, t.semPar))
            faixas.push_back(b.porChave(chave));
        try {
            b.adicionarALista(b.criarLista(h.nome), faixas);
            t.faixas = faixas.size();
        } catch (const library::ErroDeLista& e) {
            t.erro = e.what();
        }
    }
    return r;
}

}  // namespace zunda::drive
