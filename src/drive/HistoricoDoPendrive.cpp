#include "drive/HistoricoDoPendrive.h"

#include <algorithm>
#include <map>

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

}  // namespace zunda::drive
