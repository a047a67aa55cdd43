#include "drive/SelecaoDeExportacao.h"

#include <set>

namespace zunda::drive {

std::vector<std::shared_ptr<library::Faixa>> faixasParaExportar(const SelecaoDeExportacao& s,
                                                                const library::Biblioteca& b) {
    if (!s.playlist) return b.prontas();
    std::vector<std::shared_ptr<library::Faixa>> faixas;
    std::set<std::string> vistas;
    for (const std::string& chave : s.chaves) {
        if (!vistas.insert(chave).second) continue;
        if (auto f = b.porChave(chave); f && f->pronta()) faixas.push_back(std::move(f));
    }
    return faixas;
}

std::string resumoDaSelecao(const SelecaoDeExportacao& s, const library::Biblioteca& b) {
    const std::size_t n = faixasParaExportar(s, b).size();
    if (s.playlist)
        return std::to_string(n) + " músicas da playlist do Spotify " + *s.playlist + " vão para o pendrive.";
    return std::to_string(n) + " de " + std::to_string(b.faixas().size()) + " músicas analisadas vão para o pendrive.";
}

}  // namespace zunda::drive
