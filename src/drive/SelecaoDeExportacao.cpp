#include "drive/SelecaoDeExportacao.h"

#include <set>

namespace zunda::drive {

namespace {

std::string juntar(const std::vector<std::string>& itens) {
    std::string r;
    for (const std::string& i : itens)
        r += (r.empty() ? "" : ", ") + i;
    return r;
}

}  // namespace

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

PrevisaoDaExportacao preverExportacao(const SelecaoDeExportacao& s, const library::Biblioteca& b, Aparelhos a,
                                      bool mesmoAssim, const ExameDasFaixas& exame) {
    PrevisaoDaExportacao p;
    for (std::shared_ptr<library::Faixa>& f : faixasParaExportar(s, b)) {
        if (exame.mudaram.count(f->chave)) {
            p.deFora.push_back(f->arquivo + " (" + kMudouDepoisDaAnalise + ")");
            continue;
        }
        // Not examined yet (imported before the records kept it): the export asks the decoder.
        if (f->formato.conteiner.empty() && !exame.ilegiveis.count(f->chave)) {
            ++p.semFormato;
            p.vao.push_back(std::move(f));
            continue;
        }
        if (const std::optional<std::string> motivo = conferirFormato(f->formato, a)) {
            (mesmoAssim ? p.mesmoAssim : p.deFora).push_back(f->arquivo + " (" + *motivo + ")");
            if (!mesmoAssim) continue;
        }
        p.vao.push_back(std::move(f));
    }
    return p;
}

std::string resumoDoQueFica(const PrevisaoDaExportacao& p, Aparelhos a) {
    std::string r;
    if (!p.deFora.empty()) r += "Ficam de fora: " + juntar(p.deFora) + ".";
    if (!p.mesmoAssim.empty()) {
        r += std::string(r.empty() ? "" : " ") + "Vão mesmo assim, mas não tocam no " +
             std::string(descricaoDosAparelhos(a)) + ": " + juntar(p.mesmoAssim) + ".";
    }
    return r;
}

std::string resumoDaSelecao(const SelecaoDeExportacao& s, const library::Biblioteca& b, const PrevisaoDaExportacao& p,
                            Aparelhos a) {
    const std::string n = std::to_string(p.vao.size());
    std::string r = s.playlist
                        ? n + " músicas da playlist do Spotify " + *s.playlist + " vão para o pendrive."
                        : n + " de " + std::to_string(b.faixas().size()) + " músicas analisadas vão para o pendrive.";
    const std::string fica = resumoDoQueFica(p, a);
    return fica.empty() ? r : r + " " + fica;
}

}  // namespace zunda::drive
