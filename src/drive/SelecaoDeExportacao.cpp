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

void chavesDaArvore(const std::vector<PlaylistParaExportar>& nos, std::vector<std::string>& chaves) {
    for (const PlaylistParaExportar& n : nos) {
        chaves.insert(chaves.end(), n.chaves.begin(), n.chaves.end());
        chavesDaArvore(n.filhos, chaves);
    }
}

std::vector<std::string> partes(const std::string& caminho) {
    std::vector<std::string> r;
    std::size_t de = 0;
    for (std::size_t barra; (barra = caminho.find('/', de)) != std::string::npos; de = barra + 1)
        r.push_back(caminho.substr(de, barra - de));
    r.push_back(caminho.substr(de));
    std::erase(r, std::string());
    return r;
}

// Marks what a path names: the node, and the folders above it on the way.
bool marcar(const std::vector<PlaylistParaExportar>& nos, const std::vector<std::string>& p, std::size_t nivel,
            const std::string& prefixo, std::set<std::string>& inteiros, std::set<std::string>& caminho) {
    bool achou = false;
    for (const PlaylistParaExportar& n : nos) {
        if (n.nome != p[nivel]) continue;
        const std::string aqui = prefixo + "/" + n.nome;
        if (nivel + 1 == p.size()) {
            inteiros.insert(aqui);
            achou = true;
        } else if (n.pasta && marcar(n.filhos, p, nivel + 1, aqui, inteiros, caminho)) {
            caminho.insert(aqui);
            achou = true;
        }
    }
    return achou;
}

std::vector<PlaylistParaExportar> podar(const std::vector<PlaylistParaExportar>& nos, const std::string& prefixo,
                                        const std::set<std::string>& inteiros, const std::set<std::string>& caminho) {
    std::vector<PlaylistParaExportar> r;
    for (const PlaylistParaExportar& n : nos) {
        const std::string aqui = prefixo + "/" + n.nome;
        if (inteiros.count(aqui)) {
            r.push_back(n);
        } else if (caminho.count(aqui)) {
            PlaylistParaExportar pasta{n.nome, true, podar(n.filhos, aqui, inteiros, caminho), {}};
            r.push_back(std::move(pasta));
        }
    }
    return r;
}

}  // namespace

std::vector<PlaylistParaExportar> escolherPlaylists(const std::vector<PlaylistParaExportar>& todas,
                                                    const std::vector<std::string>& caminhos,
                                                    std::vector<std::string>& naoAchados) {
    std::set<std::string> inteiros, caminho;
    for (const std::string& c : caminhos) {
        const std::vector<std::string> p = partes(c);
        if (p.empty() || !marcar(todas, p, 0, "", inteiros, caminho)) naoAchados.push_back(c);
    }
    return podar(todas, "", inteiros, caminho);
}

namespace {

std::vector<PlaylistParaExportar> galhos(const library::ArvoreDeListas& a, std::int64_t pai) {
    std::vector<PlaylistParaExportar> r;
    for (const library::ListaDeReproducao* l : a.filhos(pai))
        r.push_back({l->nome, l->pasta, l->pasta ? galhos(a, l->id) : std::vector<PlaylistParaExportar>{}, l->faixas});
    return r;
}

}  // namespace

std::vector<PlaylistParaExportar> playlistsDaColecao(const library::ArvoreDeListas& arvore) {
    return galhos(arvore, 0);
}

std::size_t contarPlaylists(const std::vector<PlaylistParaExportar>& arvore) {
    std::size_t n = 0;
    for (const PlaylistParaExportar& p : arvore)
        n += p.pasta ? contarPlaylists(p.filhos) : 1;
    return n;
}

std::vector<std::shared_ptr<library::Faixa>> faixasParaExportar(const SelecaoDeExportacao& s,
                                                                const library::Biblioteca& b) {
    if (!s.playlist && s.arvore.empty()) return b.prontas();
    std::vector<std::string> chaves = s.chaves;
    chavesDaArvore(s.arvore, chaves);
    std::vector<std::shared_ptr<library::Faixa>> faixas;
    std::set<std::string> vistas;
    for (const std::string& chave : chaves) {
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
    const std::size_t k = contarPlaylists(s.arvore);
    std::string r = !s.arvore.empty() ? n + (p.vao.size() == 1 ? " música de " : " músicas de ") + std::to_string(k) +
                                            (k == 1 ? " playlist" : " playlists") +
                                            (p.vao.size() == 1 ? " vai para o pendrive." : " vão para o pendrive.")
                    : s.playlist
                        ? n + " músicas da playlist do Spotify " + *s.playlist + " vão para o pendrive."
                        : n + " de " + std::to_string(b.faixas().size()) + " músicas analisadas vão para o pendrive.";
    const std::string fica = resumoDoQueFica(p, a);
    return fica.empty() ? r : r + " " + fica;
}

}  // namespace zunda::drive
