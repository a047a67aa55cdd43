#include "drive/InventarioDoPendrive.h"

#include "drive/Anlz.h"
#include "drive/NomesDoPendrive.h"
#include "drive/Pendrive.h"

namespace zunda::drive {

namespace {

// A file of the drive that cannot be read names itself: the drive holds many.
Bytes lerDoPendrive(GravadorDePendrive& g, const std::string& caminho, const Conferir& conferir) {
    try {
        return g.ler(caminho, conferir);
    } catch (const platform::ErroDeArquivo& e) {
        throw platform::ErroDeArquivo(caminho + ": " + e.what());
    }
}

std::optional<ResumoPdb> lerBanco(GravadorDePendrive& g, const std::string& caminho) {
    try {
        return lerPdb(lerDoPendrive(g, caminho, &conferirCabecalhoDePdb));
    } catch (const ErroDePdb&) {
        return std::nullopt;
    }
}

std::string extDoDat(const std::string& dat) {
    const std::size_t ponto = dat.rfind('.');
    return (ponto == std::string::npos ? dat : dat.substr(0, ponto)) + ".EXT";
}

}  // namespace

std::vector<std::string> arquivosDoBanco(const ResumoPdb& r) {
    std::vector<std::string> a;
    a.reserve(3 * r.faixas.size());
    for (const FaixaLida& f : r.faixas) {
        if (!f.filePath.empty()) a.push_back(f.filePath);
        if (!f.analyzePath.empty()) {
            a.push_back(f.analyzePath);
            a.push_back(extDoDat(f.analyzePath));
        }
    }
    return a;
}

std::string aoLadoDoBanco(const std::string& nome) {
    const std::string banco = kCaminhoDoBanco;
    return banco.substr(0, banco.rfind('/') + 1) + nome;
}

InventarioDoPendrive::InventarioDoPendrive(GravadorDePendrive& g) {
    if (g.existe(kCaminhoDoBanco)) atual = Banco{kCaminhoDoBanco, lerBanco(g, kCaminhoDoBanco)};
    for (const platform::ItemDaPasta& item : g.listar(aoLadoDoBanco(""))) {
        if (item.pasta || !item.nome.starts_with(kPrefixoDaCopia)) continue;
        const std::string caminho = aoLadoDoBanco(item.nome);
        copias.push_back({caminho, lerBanco(g, caminho)});
    }
    if (g.existe(kCaminhoDoManifesto)) {
        const Bytes b = lerDoPendrive(g, kCaminhoDoManifesto, {});
        manifesto = ManifestoDoPendrive::deTexto(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    auto anotar = [this](const std::optional<Banco>& banco) {
        if (!banco || !banco->resumo) return;
        for (const std::string& c : arquivosDoBanco(*banco->resumo))
            referenciados_.insert(dobrarCaixa(c));
    };
    anotar(atual);
    for (const Banco& c : copias)
        anotar(c);
}

bool InventarioDoPendrive::referenciado(const std::string& caminho) const {
    return referenciados_.count(dobrarCaixa(caminho)) > 0;
}

std::optional<std::uint64_t> ConferenciaDeBancos::tamanho(const std::string& caminho) {
    auto [it, novo] = tamanhos_.try_emplace(caminho);
    if (novo) {
        try {
            if (g_.existe(caminho)) it->second = g_.tamanho(caminho);
        } catch (const platform::ErroDeArquivo&) {
        }
    }
    return it->second;
}

std::optional<std::string> ConferenciaDeBancos::caminhoNoDat(const std::string& dat) {
    auto [it, novo] = caminhos_.try_emplace(dat);
    if (novo) {
        try {
            for (const SecaoAnlz& s : lerAnlz(g_.ler(dat, &conferirCabecalhoDeAnlz))) {
                if (s.caminho) it->second = *s.caminho;
            }
        } catch (const std::exception&) {
        }
    }
    return it->second;
}

bool ConferenciaDeBancos::restauravel(const ResumoPdb& r, const std::set<std::u16string>& removidos) {
    auto presente = [&](const std::string& c) { return !removidos.count(dobrarCaixa(c)) && tamanho(c).has_value(); };
    for (const FaixaLida& f : r.faixas) {
        if (f.fileSize > 0 && (!presente(f.filePath) || *tamanho(f.filePath) != f.fileSize)) return false;
        if (f.analyzePath.empty()) continue;
        if (!presente(f.analyzePath) || !presente(extDoDat(f.analyzePath))) return false;
        if (caminhoNoDat(f.analyzePath) != f.filePath) return false;
    }
    return true;
}

}  // namespace zunda::drive
