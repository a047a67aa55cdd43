#include "drive/LimpezaDoPendrive.h"

#include <algorithm>
#include <set>

#include "drive/NomesDoPendrive.h"
#include "drive/Pendrive.h"

namespace zunda::drive {

namespace {

std::set<std::u16string> dobrados(const std::vector<std::string>& caminhos) {
    std::set<std::u16string> r;
    for (const std::string& c : caminhos)
        r.insert(dobrarCaixa(c));
    return r;
}

std::string pai(const std::string& caminho) {
    const std::size_t barra = caminho.rfind('/');
    return barra == std::string::npos || barra == 0 ? std::string("/") : caminho.substr(0, barra);
}

std::string nome(const std::string& caminho) {
    return caminho.substr(caminho.rfind('/') + 1);
}

// A backup's age from its name, "export.pdb.antes-zundadj-{seconds}[-{n}]".
std::pair<long long, long long> idade(const std::string& caminho) {
    const std::string n = nome(caminho).substr(kPrefixoDaCopia.size());
    const std::size_t traco = n.find('-');
    auto numero = [](const std::string& t) {
        try {
            return t.empty() ? 0LL : std::stoll(t);
        } catch (const std::exception&) {
            return 0LL;
        }
    };
    return {numero(n.substr(0, traco)), traco == std::string::npos ? 0LL : numero(n.substr(traco + 1))};
}

}  // namespace

ResultadoDaLimpeza limparPendrive(GravadorDePendrive& g, const InventarioDoPendrive& antes, const ResumoPdb& novo,
                                  const std::optional<std::string>& copiaNova, ManifestoDoPendrive manifesto) {
    ResultadoDaLimpeza r;
    std::set<std::string> nossos = manifesto.feitos;
    nossos.insert(manifesto.pendentes.begin(), manifesto.pendentes.end());
    const std::set<std::u16string> nossosDobrados = dobrados({nossos.begin(), nossos.end()});
    // A database of ours: it reads and names files our exports wrote, and
    // nothing else but what the new database names too (another program's
    // tracks it kept, which the new one keeps as well).
    const std::set<std::u16string> doNovo = dobrados(arquivosDoBanco(novo));
    auto doZunda = [&](const std::optional<ResumoPdb>& banco) {
        if (!banco || banco->faixas.empty()) return false;
        bool algumNosso = false;
        for (const std::string& c : arquivosDoBanco(*banco)) {
            const std::u16string d = dobrarCaixa(c);
            const bool meu = nossosDobrados.count(d) > 0;
            if (!meu && !doNovo.count(d)) return false;
            algumNosso = algumNosso || meu;
        }
        return algumNosso;
    };

    // The backups, the one just made among them (it holds the database replaced).
    std::vector<InventarioDoPendrive::Banco> copias = antes.copias;
    if (copiaNova) copias.push_back({*copiaNova, antes.atual ? antes.atual->resumo : std::nullopt});
    std::vector<const InventarioDoPendrive::Banco*> nossasCopias;
    for (const InventarioDoPendrive::Banco& c : copias) {
        if (c.caminho != copiaNova && doZunda(c.resumo)) nossasCopias.push_back(&c);
    }
    std::sort(nossasCopias.begin(), nossasCopias.end(),
              [](const auto* a, const auto* b) { return idade(a->caminho) > idade(b->caminho); });
    const std::size_t ficamDoZunda = copiaNova && doZunda(copias.back().resumo) ? kCopiasDoZunda - 1 : kCopiasDoZunda;
    std::set<std::string> copiasAApagar;
    for (std::size_t i = ficamDoZunda; i < nossasCopias.size(); ++i)
        copiasAApagar.insert(nossasCopias[i]->caminho);

    // Backups first: a stop from here on leaves no backup naming a missing file.
    std::set<std::u16string> guardados = doNovo;
    for (const InventarioDoPendrive::Banco& c : copias) {
        if (copiasAApagar.count(c.caminho)) {
            try {
                g.remover(c.caminho);
                r.copiasApagadas.push_back(nome(c.caminho));
                continue;
            } catch (const platform::ErroDeArquivo& e) {
                r.falhas.push_back(c.caminho + ": " + e.what());
            }
        }
        if (c.resumo) {
            const std::set<std::u16string> seus = dobrados(arquivosDoBanco(*c.resumo));
            guardados.insert(seus.begin(), seus.end());
        }
    }
    std::set<std::u16string> removidos;
    for (const std::string& c : nossos) {
        const std::u16string d = dobrarCaixa(c);
        if (!guardados.count(d)) removidos.insert(d);
    }

    std::set<std::string> pastas = {"/PIONEER", pai(kCaminhoDoBanco)};
    std::set<std::string> ficam;
    for (const std::string& c : nossos) {
        pastas.insert(pai(c));
        try {
            if (!g.existe(c)) continue;
            if (!removidos.count(dobrarCaixa(c))) {
                ficam.insert(c);
                continue;
            }
            g.remover(c);
            ++r.removidos;
        } catch (const platform::ErroDeArquivo& e) {
            r.falhas.push_back(c + ": " + e.what());
            ficam.insert(c);
        }
    }
    // What stopped exports left half written.
    for (const std::string& p : pastas) {
        try {
            for (const platform::ItemDaPasta& item : g.listar(p)) {
                if (item.pasta || !item.nome.starts_with(kPrefixoTemporario)) continue;
                g.remover(p + "/" + item.nome);
                ++r.removidos;
            }
        } catch (const platform::ErroDeArquivo& e) {
            r.falhas.push_back(p + ": " + e.what());
        }
    }
    // Folders emptied: the analysis folder and its P folder, the artist's folder.
    for (const std::string& p : pastas) {
        if (p.starts_with("/PIONEER/USBANLZ/") || p.starts_with("/Contents/")) {
            g.removerPastaVazia(p);
            if (p.starts_with("/PIONEER/USBANLZ/P") && pai(p) != "/PIONEER/USBANLZ") g.removerPastaVazia(pai(p));
        }
    }

    ManifestoDoPendrive depois;
    depois.feitos = std::move(ficam);
    depois.marcas = manifesto.marcas;
    if (!(depois == manifesto)) {
        try {
            const std::string t = depois.texto();
            g.gravar(kCaminhoDoManifesto, std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
        } catch (const platform::ErroDeArquivo& e) {
            r.falhas.push_back(std::string(kCaminhoDoManifesto) + ": " + e.what());
        }
    }
    return r;
}

}  // namespace zunda::drive
