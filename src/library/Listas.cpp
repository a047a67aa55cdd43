#include "library/Listas.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace zunda::library {

namespace {

bool antes(const ListaDeReproducao* a, const ListaDeReproducao* b) {
    return a->posicao != b->posicao ? a->posicao < b->posicao : a->id < b->id;
}

std::string aparado(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

MudancaDeListas ArvoreDeListas::carregar(std::vector<ListaDeReproducao> nos) {
    nos_.clear();
    maiorId_ = 0;
    MudancaDeListas m;
    std::set<std::int64_t> mudou;
    for (ListaDeReproducao& l : nos) {
        if (l.id <= 0 || nos_.count(l.id)) continue;
        maiorId_ = std::max(maiorId_, l.id);
        nos_.emplace(l.id, std::move(l));
    }
    for (auto& [id, l] : nos_) {
        const auto pai = nos_.find(l.pai);
        if (l.pai != 0 && (pai == nos_.end() || !pai->second.pasta || dentroDe(l.pai, id))) {
            l.pai = 0;
            mudou.insert(id);
        }
        if (l.pasta && !l.faixas.empty()) {
            l.faixas.clear();
            mudou.insert(id);
        }
        std::unordered_set<std::string> vistas;
        const auto repetidas = std::remove_if(l.faixas.begin(), l.faixas.end(),
                                              [&](const std::string& c) { return !vistas.insert(c).second; });
        if (repetidas != l.faixas.end()) {
            l.faixas.erase(repetidas, l.faixas.end());
            mudou.insert(id);
        }
    }
    // Names unique among siblings, then contiguous positions.
    std::set<std::int64_t> pais = {0};
    for (const auto& [id, l] : nos_)
        if (l.pasta) pais.insert(id);
    for (const std::int64_t pai : pais) {
        std::vector<ListaDeReproducao*> grupo = irmaos(pai);
        std::set<std::string> usados;
        for (ListaDeReproducao* l : grupo) {
            std::string nome = aparado(l->nome).empty() ? std::string("Sem nome") : l->nome;
            std::string livre = nome;
            for (int n = 2; usados.count(livre); ++n)
                livre = nome + " (" + std::to_string(n) + ")";
            usados.insert(livre);
            if (livre != l->nome) {
                l->nome = livre;
                mudou.insert(l->id);
            }
        }
        for (std::size_t i = 0; i < grupo.size(); ++i) {
            if (grupo[i]->posicao != static_cast<int>(i)) {
                grupo[i]->posicao = static_cast<int>(i);
                mudou.insert(grupo[i]->id);
            }
        }
    }
    for (const std::int64_t id : mudou)
        gravarNo(m, nos_.at(id), true);
    return m;
}

const ListaDeReproducao* ArvoreDeListas::porId(std::int64_t id) const {
    const auto it = nos_.find(id);
    return it == nos_.end() ? nullptr : &it->second;
}

std::vector<const ListaDeReproducao*> ArvoreDeListas::filhos(std::int64_t pai) const {
    std::vector<const ListaDeReproducao*> r;
    for (const auto& [id, l] : nos_)
        if (l.pai == pai) r.push_back(&l);
    std::sort(r.begin(), r.end(), antes);
    return r;
}

std::vector<ListaDeReproducao*> ArvoreDeListas::irmaos(std::int64_t pai) {
    std::vector<ListaDeReproducao*> r;
    for (auto& [id, l] : nos_)
        if (l.pai == pai) r.push_back(&l);
    std::sort(r.begin(), r.end(), antes);
    return r;
}

std::vector<const ListaDeReproducao*> ArvoreDeListas::emOrdem() const {
    std::vector<const ListaDeReproducao*> r;
    r.reserve(nos_.size());
    // Children of every folder at once: one pass instead of one per folder.
    std::map<std::int64_t, std::vector<const ListaDeReproducao*>> porPai;
    for (const auto& [id, l] : nos_)
        porPai[l.pai].push_back(&l);
    for (auto& [pai, grupo] : porPai)
        std::sort(grupo.begin(), grupo.end(), antes);
    std::vector<const ListaDeReproducao*> pilha;
    const auto empilhar = [&](std::int64_t pai) {
        const auto it = porPai.find(pai);
        if (it == porPai.end()) return;
        pilha.insert(pilha.end(), it->second.rbegin(), it->second.rend());
    };
    empilhar(0);
    while (!pilha.empty()) {
        const ListaDeReproducao* l = pilha.back();
        pilha.pop_back();
        r.push_back(l);
        if (l->pasta) empilhar(l->id);
    }
    return r;
}

int ArvoreDeListas::profundidade(std::int64_t id) const {
    int d = 0;
    for (const ListaDeReproducao* l = porId(id); l && l->pai != 0; l = porId(l->pai))
        ++d;
    return d;
}

std::string ArvoreDeListas::caminho(std::int64_t id) const {
    std::string r;
    for (const ListaDeReproducao* l = porId(id); l; l = porId(l->pai))
        r = r.empty() ? l->nome : l->nome + "/" + r;
    return r;
}

const ListaDeReproducao* ArvoreDeListas::porCaminho(std::string_view caminho) const {
    // A name may hold "/" itself (an imported one): the whole rest is tried as
    // one name before it is split.
    std::int64_t pai = 0;
    while (!caminho.empty()) {
        const ListaDeReproducao* achado = nullptr;
        for (const ListaDeReproducao* f : filhos(pai)) {
            if (f->nome == caminho) return f;
            const std::string_view nome(f->nome);
            if (f->pasta && caminho.size() > nome.size() && caminho.substr(0, nome.size()) == nome &&
                caminho[nome.size()] == '/') {
                achado = f;
            }
        }
        if (!achado) return nullptr;
        caminho.remove_prefix(achado->nome.size() + 1);
        pai = achado->id;
    }
    return nullptr;
}

std::vector<const ListaDeReproducao*> ArvoreDeListas::comFaixa(const std::string& chave) const {
    std::vector<const ListaDeReproducao*> r;
    for (const ListaDeReproducao* l : emOrdem())
        if (std::find(l->faixas.begin(), l->faixas.end(), chave) != l->faixas.end()) r.push_back(l);
    return r;
}

std::string ArvoreDeListas::nomeLivre(std::int64_t pai, const std::string& nome) const {
    const auto usado = [&](const std::string& n) {
        return std::any_of(nos_.begin(), nos_.end(),
                           [&](const auto& e) { return e.second.pai == pai && e.second.nome == n; });
    };
    std::string livre = nome;
    for (int n = 2; usado(livre); ++n)
        livre = nome + " (" + std::to_string(n) + ")";
    return livre;
}

ListaDeReproducao& ArvoreDeListas::exigir(std::int64_t id, const char* oQue) {
    const auto it = nos_.find(id);
    if (it == nos_.end()) throw ErroDeLista(std::string(oQue) + " não existe (mais)");
    return it->second;
}

ListaDeReproducao& ArvoreDeListas::exigirLista(std::int64_t id) {
    ListaDeReproducao& l = exigir(id, "a playlist");
    if (l.pasta) throw ErroDeLista("«" + l.nome + "» é uma pasta: músicas vão em playlists");
    return l;
}

std::string ArvoreDeListas::nomeValido(const std::string& nome, std::int64_t pai, std::int64_t id) const {
    std::string n = aparado(nome);
    if (n.empty()) throw ErroDeLista("dê um nome à playlist ou pasta");
    if (n.size() > kMaiorNome) throw ErroDeLista("o nome passa de " + std::to_string(kMaiorNome) + " caracteres");
    for (const auto& [outro, l] : nos_) {
        if (outro != id && l.pai == pai && l.nome == n)
            throw ErroDeLista("já há «" + n + "» " + (pai == 0 ? "no topo" : "nesta pasta"));
    }
    return n;
}

bool ArvoreDeListas::dentroDe(std::int64_t id, std::int64_t pasta) const {
    // Bounded walk: a damaged store could hold a loop.
    std::size_t passos = 0;
    for (const ListaDeReproducao* l = porId(id); l && passos <= nos_.size(); l = porId(l->pai), ++passos) {
        if (l->id == pasta) return true;
    }
    return passos > nos_.size();
}

int ArvoreDeListas::altura(std::int64_t id) const {
    int maior = 0;
    for (const auto& [outro, l] : nos_) {
        if (outro == id || !dentroDe(outro, id)) continue;
        int d = 0;
        for (const ListaDeReproducao* p = &l; p && p->id != id; p = porId(p->pai))
            ++d;
        maior = std::max(maior, d);
    }
    return maior + 1;
}

void ArvoreDeListas::caber(std::int64_t pai, int alturaDoNo) const {
    const int nivelDoPai = pai == 0 ? 0 : profundidade(pai) + 1;
    if (nivelDoPai + alturaDoNo > kMaisFundo)
        throw ErroDeLista("as pastas vão até " + std::to_string(kMaisFundo) + " níveis, uma dentro da outra");
}

void ArvoreDeListas::gravarNo(MudancaDeListas& m, const ListaDeReproducao& l, bool comFaixas) {
    for (MudancaDeListas::No& n : m.gravar) {
        if (n.lista.id == l.id) {
            n.lista = l;
            n.comFaixas = n.comFaixas || comFaixas;
            return;
        }
    }
    m.gravar.push_back({l, comFaixas});
}

void ArvoreDeListas::renumerar(std::int64_t pai, MudancaDeListas& m, std::int64_t fora) {
    int i = 0;
    for (ListaDeReproducao* l : irmaos(pai)) {
        if (l->id == fora) continue;
        if (l->posicao != i) {
            l->posicao = i;
            gravarNo(m, *l, false);
        }
        ++i;
    }
}

MudancaDeListas ArvoreDeListas::criar(const std::string& nome, std::int64_t pai, bool pasta, int posicao) {
    if (pai != 0) {
        const ListaDeReproducao& p = exigir(pai, "a pasta");
        if (!p.pasta) throw ErroDeLista("«" + p.nome + "» é uma playlist, não uma pasta");
    }
    caber(pai, 1);
    ListaDeReproducao l;
    l.nome = nomeValido(nome, pai, 0);
    l.id = ++maiorId_;
    l.pai = pai;
    l.pasta = pasta;
    std::vector<ListaDeReproducao*> grupo = irmaos(pai);
    const int n = static_cast<int>(grupo.size());
    l.posicao = posicao < 0 || posicao > n ? n : posicao;
    MudancaDeListas m;
    for (ListaDeReproducao* g : grupo) {
        if (g->posicao >= l.posicao) {
            ++g->posicao;
            gravarNo(m, *g, false);
        }
    }
    m.criada = l.id;
    gravarNo(m, l, true);
    nos_.emplace(l.id, std::move(l));
    return m;
}

MudancaDeListas ArvoreDeListas::renomear(std::int64_t id, const std::string& nome) {
    ListaDeReproducao& l = exigir(id, "a playlist ou pasta");
    std::string novo = nomeValido(nome, l.pai, id);
    MudancaDeListas m;
    if (novo == l.nome) return m;
    l.nome = std::move(novo);
    gravarNo(m, l, false);
    return m;
}

MudancaDeListas ArvoreDeListas::mover(std::int64_t id, std::int64_t pai, int posicao) {
    ListaDeReproducao& l = exigir(id, "a playlist ou pasta");
    if (pai != 0) {
        const ListaDeReproducao& p = exigir(pai, "a pasta");
        if (!p.pasta) throw ErroDeLista("«" + p.nome + "» é uma playlist, não uma pasta");
        if (dentroDe(pai, id)) throw ErroDeLista("uma pasta não vai para dentro dela mesma");
    }
    const std::string nome = nomeValido(l.nome, pai, id);
    caber(pai, altura(id));
    MudancaDeListas m;
    const std::int64_t paiAntigo = l.pai;
    renumerar(paiAntigo, m, id);
    std::vector<ListaDeReproducao*> grupo = irmaos(pai);
    std::erase(grupo, &l);
    const int n = static_cast<int>(grupo.size());
    const int lugar = posicao < 0 || posicao > n ? n : posicao;
    grupo.insert(grupo.begin() + lugar, &l);
    l.pai = pai;
    l.nome = nome;
    for (std::size_t i = 0; i < grupo.size(); ++i) {
        if (grupo[i]->posicao != static_cast<int>(i) || grupo[i] == &l) {
            grupo[i]->posicao = static_cast<int>(i);
            gravarNo(m, *grupo[i], false);
        }
    }
    return m;
}

MudancaDeListas ArvoreDeListas::apagar(std::int64_t id) {
    const ListaDeReproducao& l = exigir(id, "a playlist ou pasta");
    const std::int64_t pai = l.pai;
    MudancaDeListas m;
    for (const auto& [outro, no] : nos_)
        if (dentroDe(outro, id)) m.apagar.push_back(outro);
    for (const std::int64_t a : m.apagar)
        nos_.erase(a);
    renumerar(pai, m);
    return m;
}

MudancaDeListas ArvoreDeListas::acrescentar(std::int64_t id, const std::vector<std::string>& chaves, int posicao) {
    ListaDeReproducao& l = exigirLista(id);
    std::unordered_set<std::string> ja(l.faixas.begin(), l.faixas.end());
    std::vector<std::string> novas;
    for (const std::string& c : chaves)
        if (ja.insert(c).second) novas.push_back(c);
    MudancaDeListas m;
    if (novas.empty()) return m;
    const std::size_t n = l.faixas.size();
    const std::size_t lugar =
        posicao < 0 || static_cast<std::size_t>(posicao) > n ? n : static_cast<std::size_t>(posicao);
    l.faixas.insert(l.faixas.begin() + static_cast<std::ptrdiff_t>(lugar), novas.begin(), novas.end());
    m.acrescentadas = static_cast<int>(novas.size());
    gravarNo(m, l, true);
    return m;
}

MudancaDeListas ArvoreDeListas::tirar(std::int64_t id, const std::vector<std::string>& chaves) {
    ListaDeReproducao& l = exigirLista(id);
    const std::unordered_set<std::string> fora(chaves.begin(), chaves.end());
    MudancaDeListas m;
    if (std::erase_if(l.faixas, [&](const std::string& c) { return fora.count(c) > 0; }) > 0) gravarNo(m, l, true);
    return m;
}

MudancaDeListas ArvoreDeListas::reordenar(std::int64_t id, const std::vector<std::string>& chaves, int destino) {
    ListaDeReproducao& l = exigirLista(id);
    const std::unordered_set<std::string> movidas(chaves.begin(), chaves.end());
    std::vector<std::string> ficam;
    std::vector<std::string> vao;
    std::size_t lugar = 0;
    for (std::size_t i = 0; i < l.faixas.size(); ++i) {
        if (movidas.count(l.faixas[i])) {
            vao.push_back(l.faixas[i]);
        } else {
            if (static_cast<int>(i) < destino) ++lugar;
            ficam.push_back(l.faixas[i]);
        }
    }
    MudancaDeListas m;
    if (vao.empty()) return m;
    ficam.insert(ficam.begin() + static_cast<std::ptrdiff_t>(lugar), vao.begin(), vao.end());
    if (ficam == l.faixas) return m;
    l.faixas = std::move(ficam);
    gravarNo(m, l, true);
    return m;
}

void ArvoreDeListas::esquecerFaixa(const std::string& chave) {
    for (auto& [id, l] : nos_)
        std::erase(l.faixas, chave);
}

void ArvoreDeListas::trocarChave(const std::string& antiga, const std::string& nova) {
    for (auto& [id, l] : nos_)
        std::replace(l.faixas.begin(), l.faixas.end(), antiga, nova);
}

}  // namespace zunda::library
