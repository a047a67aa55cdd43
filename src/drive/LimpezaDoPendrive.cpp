#include "drive/LimpezaDoPendrive.h"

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

}  // namespace

ResultadoDaLimpeza limparPendrive(GravadorDePendrive& g, const InventarioDoPendrive& antes, const ResumoPdb& novo,
                                  const std::optional<std::string>& copiaNova, ManifestoDoPendrive manifesto) {
    ResultadoDaLimpeza r;
    ConferenciaDeBancos conferencia(g);
    std::set<std::string> nossos = manifesto.feitos;
    nossos.insert(manifesto.pendentes.begin(), manifesto.pendentes.end());
    std::set<std::u16string> guardados = dobrados(arquivosDoBanco(novo));

    // Ours that no kept database names.
    auto aRemover = [&] {
        std::set<std::u16string> r2;
        for (const std::string& c : nossos) {
            const std::u16string d = dobrarCaixa(c);
            if (!guardados.count(d)) r2.insert(d);
        }
        return r2;
    };

    std::vector<std::string> copiasRuins;
    if (copiaNova) {
        // The database just replaced stays restorable, unless it never was.
        const std::optional<ResumoPdb>& velho = antes.atual ? antes.atual->resumo : std::nullopt;
        if (velho) {
            const std::set<std::u16string> seus = dobrados(arquivosDoBanco(*velho));
            std::set<std::u16string> removidos;
            for (const std::u16string& d : aRemover()) {
                if (!seus.count(d)) removidos.insert(d);
            }
            if (conferencia.restauravel(*velho, removidos)) {
                guardados.insert(seus.begin(), seus.end());
            } else {
                copiasRuins.push_back(*copiaNova);
            }
        } else {
            copiasRuins.push_back(*copiaNova);
        }
    }
    const std::set<std::u16string> removidos = aRemover();
    for (const InventarioDoPendrive::Banco& c : antes.copias) {
        if (!c.resumo || !conferencia.restauravel(*c.resumo, removidos)) copiasRuins.push_back(c.caminho);
    }

    // Backups first: a stop from here on leaves no backup naming a missing file.
    for (const std::string& c : copiasRuins) {
        try {
            g.remover(c);
            r.copiasApagadas.push_back(nome(c));
        } catch (const platform::ErroDeArquivo& e) {
            r.falhas.push_back(c + ": " + e.what());
        }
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
