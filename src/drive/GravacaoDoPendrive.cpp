#include "drive/GravacaoDoPendrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "drive/ImpressaoDigital.h"
#include "drive/InventarioDoPendrive.h"
#include "drive/JuncaoDoPendrive.h"
#include "drive/NomesDoPendrive.h"

namespace zunda::drive {

namespace {

constexpr std::size_t kLote = 32;  // tracks whose waveforms are fetched at once

std::uint64_t emBlocos(std::uint64_t bytes, std::uint64_t bloco) {
    return bloco == 0 ? bytes : (bytes + bloco - 1) / bloco * bloco;
}

std::span<const std::uint8_t> bytesDe(const std::string& texto) {
    return {reinterpret_cast<const std::uint8_t*>(texto.data()), texto.size()};
}

enum class Destino { livre, igual, ocupado };

// What of the drive's export.pdb stays beside ours; throws Insubstituivel when
// it does not read whole.
JuncaoDoPendrive juncaoCom(GravadorDePendrive& g, const ManifestoDoPendrive& m) {
    std::set<std::u16string> nossos;
    for (const std::set<std::string>* lista : {&m.feitos, &m.pendentes}) {
        for (const std::string& c : *lista)
            nossos.insert(dobrarCaixa(c));
    }
    std::string porque;
    try {
        if (auto j = prepararJuncao(
                g.ler(kCaminhoDoBanco, &conferirCabecalhoDePdb),
                [&](const std::string& c) { return nossos.count(dobrarCaixa(c)) > 0; }, porque))
            return std::move(*j);
    } catch (const std::exception& e) {
        porque = e.what();
    }
    throw GravacaoDoPendrive::Insubstituivel(
        "O export.pdb que já está no pendrive não pode ser lido inteiro (" + porque +
        "), então não dá para manter o que ele lista ao lado das nossas músicas. Nada foi gravado. Para substituí-lo "
        "(ele fica guardado numa cópia de segurança ao lado), escolha substituir.");
}

}  // namespace

std::string tamanhoLegivel(std::uint64_t bytes) {
    char texto[32];
    if (bytes < (1u << 20)) {
        std::snprintf(texto, sizeof texto, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
        return texto;
    }
    const bool giga = bytes >= (1ull << 30);
    const double v = static_cast<double>(bytes) / static_cast<double>(giga ? 1ull << 30 : 1ull << 20);
    std::snprintf(texto, sizeof texto, "%.1f %s", std::ceil(v * 10) / 10, giga ? "GB" : "MB");
    std::string t = texto;
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// What the export does with one track of the plan.
struct GravacaoDoPendrive::Trilha {
    bool copiarMusica = false;
    std::string pastaAnlz;
    bool gravarDat = false;
    bool gravarExt = false;
    std::uint64_t bytesDat = 0;
    std::uint64_t bytesExt = 0;
};

GravacaoDoPendrive::GravacaoDoPendrive(Opcoes o) : o_(std::move(o)) {
    if (!o_.fs) throw std::invalid_argument("GravacaoDoPendrive: sem sistema de arquivos");
}

void GravacaoDoPendrive::checarCancelamento() const {
    if (o_.cancelado && o_.cancelado()) throw Cancelada{};
}

std::vector<std::shared_ptr<const analysis::OndasCdj>> GravacaoDoPendrive::ondas(
    const PlanoDoPendrive& p, const std::vector<std::size_t>& indices) {
    std::vector<std::shared_ptr<const analysis::OndasCdj>> r(indices.size());
    std::vector<std::size_t> buscar, onde;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (p.faixas[indices[k]].anlz.ondas) {
            r[k] = p.faixas[indices[k]].anlz.ondas;
        } else {
            buscar.push_back(p.faixas[indices[k]].indice);
            onde.push_back(k);
        }
    }
    if (!buscar.empty() && o_.buscarOndas) {
        const auto achadas = o_.buscarOndas(buscar);
        for (std::size_t k = 0; k < onde.size() && k < achadas.size(); ++k)
            r[onde[k]] = achadas[k];
    }
    return r;
}

GravacaoDoPendrive::Resultado GravacaoDoPendrive::gravar(PlanoDoPendrive p) {
    // The drive's own folder is never created: when the drive is gone, its mount
    // point must not become a folder on the computer's disk.
    if (!o_.fs->existe(o_.raiz))
        throw Falha("Não gravei o pendrive: a pasta " + o_.raiz.string() + " não existe (o pendrive foi tirado?)");
    GravadorDePendrive g(*o_.fs, o_.raiz, o_.agora);
    std::unique_ptr<platform::Trava> trava;
    try {
        const auto limite = std::chrono::steady_clock::now() + o_.esperaPelaTrava;
        while (!(trava = g.travar())) {
            if (std::chrono::steady_clock::now() >= limite) throw Falha(kOutroGravando);
            checarCancelamento();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const platform::ErroDeArquivo& e) {
        throw Falha(std::string("Não gravei o pendrive: ") + e.what());
    }
    std::optional<InventarioDoPendrive> antes;
    try {
        antes.emplace(g);
    } catch (const platform::ErroDeArquivo& e) {
        throw Falha(std::string("Não li o que o pendrive já tem: ") + e.what());
    }
    std::optional<JuncaoDoPendrive> juncao;
    if (antes->atual && !o_.substituir) juncao = juncaoCom(g, antes->manifesto);
    Resultado r;
    std::vector<Trilha> trilhas(p.faixas.size());

    // Music paths: the track's own name, unless the drive holds something else there.
    CaminhosUnicos caminhos;
    std::map<std::string, ManifestoDoPendrive::Marca> conferidas;  // kept music, as checked now
    for (std::size_t i = 0; i < p.faixas.size(); ++i) {
        checarCancelamento();
        FaixaNoPendrive& f = p.faixas[i];
        if (f.origem.empty()) {
            definirMusica(f, caminhos.arquivo(f.pasta, f.nome));
            continue;
        }
        std::optional<std::uint64_t> daOrigem;
        Destino ultimo = Destino::livre;
        auto destino = [&](const std::string& c) {
            if (!g.existe(c)) return antes->referenciado(c) ? Destino::ocupado : Destino::livre;
            try {
                if (g.tamanho(c) != f.tamanho) return Destino::ocupado;
                // The sampled fingerprint only for a file still as we left it;
                // any other is read whole (a stick's damage is anywhere).
                const auto marca = antes->manifesto.marcas.find(c);
                const std::optional<std::int64_t> quando = g.modificado(c);
                const bool comoDeixamos = marca != antes->manifesto.marcas.end() && quando &&
                                          marca->second == ManifestoDoPendrive::Marca{f.tamanho, *quando};
                if (!comoDeixamos) {
                    if (!g.igualA(c, f.origem, f.tamanho)) return Destino::ocupado;
                    if (quando) conferidas[c] = {f.tamanho, *quando};
                    return Destino::igual;
                }
                if (!daOrigem) {
                    try {
                        daOrigem = impressaoDoArquivo(*o_.fs->abrir(f.origem), f.tamanho);
                    } catch (const platform::ErroDeArquivo& e) {
                        throw Falha("Não consegui ler " + f.origem + ": " + e.what() + ". Nada foi gravado.");
                    }
                }
                return g.impressao(c, f.tamanho) == *daOrigem ? Destino::igual : Destino::ocupado;
            } catch (const platform::ErroDeArquivo&) {
                return Destino::ocupado;
            }
        };
        definirMusica(f, caminhos.arquivo(f.pasta, f.nome, [&](const std::string& c) {
            ultimo = destino(c);
            return ultimo != Destino::ocupado;
        }));
        trilhas[i].copiarMusica = ultimo == Destino::livre;
        (trilhas[i].copiarMusica ? r.musicasCopiadas : r.musicasMantidas) += 1;
    }

    // Analysis folders, named by their content: kept when already there.
    std::set<std::uint32_t> usadas;
    for (std::size_t inicio = 0; inicio < p.faixas.size(); inicio += kLote) {
        checarCancelamento();
        std::vector<std::size_t> lote;
        for (std::size_t i = inicio; i < std::min(p.faixas.size(), inicio + kLote); ++i)
            lote.push_back(i);
        const auto todas = ondas(p, lote);
        for (std::size_t k = 0; k < lote.size(); ++k) {
            FaixaNoPendrive& f = p.faixas[lote[k]];
            Trilha& t = trilhas[lote[k]];
            if (!todas[k]) {
                r.semOndas.push_back(f.indice);
                continue;
            }
            EntradaAnlz entrada = f.anlz;
            entrada.ondas = todas[k];
            const Bytes dat = montarDat(entrada);
            const Bytes ext = montarExt(entrada);
            for (std::uint32_t n = numeroDaAnalise(entrada, hashOndas(entrada.ondas.get()));; ++n) {
                if (usadas.count(n)) continue;
                const std::string pasta = pastaDeAnalise(n);
                const std::string cd = pasta + "/ANLZ0000.DAT", ce = pasta + "/ANLZ0000.EXT";
                const bool temDat = g.existe(cd), temExt = g.existe(ce);
                if (!temDat && !temExt && (antes->referenciado(cd) || antes->referenciado(ce))) continue;
                try {
                    if (temDat && g.ler(cd, &conferirCabecalhoDeAnlz) != dat) continue;
                    if (temExt && g.tamanho(ce) != ext.size()) continue;
                } catch (const std::exception&) {
                    continue;  // unreadable: not ours to reuse
                }
                usadas.insert(n);
                definirAnalise(f, pasta);
                t = {t.copiarMusica, pasta, !temDat, !temExt, dat.size(), ext.size()};
                break;
            }
            (t.gravarDat || t.gravarExt ? r.analisesGravadas : r.analisesMantidas) += 1;
        }
    }
    if (!r.semOndas.empty()) {
        // Left out: the rows close ranks, ids and playlist positions from 1.
        PlanoDoPendrive ficam;
        ficam.banco = std::move(p.banco);
        std::map<std::uint32_t, std::uint32_t> ids;
        std::vector<Trilha> suas;
        for (std::size_t i = 0; i < p.faixas.size(); ++i) {
            if (trilhas[i].pastaAnlz.empty()) {
                if (trilhas[i].copiarMusica)
                    --r.musicasCopiadas;
                else if (!p.faixas[i].origem.empty())
                    --r.musicasMantidas;
                continue;
            }
            FaixaNoPendrive& f = ficam.faixas.emplace_back(std::move(p.faixas[i]));
            const auto t = static_cast<std::uint32_t>(ficam.faixas.size());
            ids[f.linha.id] = t;
            f.linha.id = t;
            suas.push_back(trilhas[i]);
        }
        renumerarFaixas(ficam.banco, ids);
        p = std::move(ficam);
        trilhas = std::move(suas);
    }
    if (juncao) {
        juntar(p, *juncao);
        r.faixasMantidas = juncao->faixasMantidas;
        r.playlistsMantidas = juncao->playlistsMantidas;
    }
    const Bytes banco = montarBanco(p);

    // Room for it all, counted in the drive's whole blocks, before the first write.
    platform::Volume volume;
    std::uint64_t precisa = 0;
    int aGravar = 1;  // export.pdb
    try {
        volume = g.volume();
        for (std::size_t i = 0; i < p.faixas.size(); ++i) {
            const Trilha& t = trilhas[i];
            if (t.copiarMusica) precisa += emBlocos(p.faixas[i].tamanho, volume.bloco), ++aGravar;
            if (t.gravarDat) precisa += emBlocos(t.bytesDat, volume.bloco), ++aGravar;
            if (t.gravarExt) precisa += emBlocos(t.bytesExt, volume.bloco), ++aGravar;
        }
        precisa += emBlocos(banco.size(), volume.bloco);
        if (antes->atual) precisa += emBlocos(g.tamanho(kCaminhoDoBanco), volume.bloco);  // its backup
    } catch (const platform::ErroDeArquivo& e) {
        throw Falha(std::string("Não li o espaço livre do pendrive: ") + e.what());
    }

    // Our list of files, with what this export is about to write marked pending.
    ManifestoDoPendrive manifesto = antes->manifesto;
    for (const auto& [c, marca] : conferidas)
        manifesto.marcas[c] = marca;
    for (std::size_t i = 0; i < p.faixas.size(); ++i) {
        const Trilha& t = trilhas[i];
        if (t.copiarMusica) manifesto.pendentes.insert(p.faixas[i].linha.filePath);
        if (t.gravarDat) manifesto.pendentes.insert(t.pastaAnlz + "/ANLZ0000.DAT");
        if (t.gravarExt) manifesto.pendentes.insert(t.pastaAnlz + "/ANLZ0000.EXT");
    }
    const std::string textoDoManifesto = manifesto.texto();
    precisa += 2 * emBlocos(textoDoManifesto.size(), volume.bloco);
    if (precisa > volume.livre) {
        throw Falha("O pendrive não tem espaço para esta exportação: ela precisa de " + tamanhoLegivel(precisa) +
                    " e há " + tamanhoLegivel(volume.livre) + " livres. Nada foi gravado.");
    }
    auto gravarOuFalhar = [&](const std::string& caminho, const std::function<void()>& escrever) {
        try {
            escrever();
        } catch (const platform::ErroDeArquivo& e) {
            throw Falha("Não gravei " + caminho + ": " + e.what());
        }
    };
    if (!(manifesto == antes->manifesto)) {
        gravarOuFalhar(kCaminhoDoManifesto, [&] { g.gravar(kCaminhoDoManifesto, bytesDe(textoDoManifesto)); });
    }

    int feitos = 0;
    auto avancar = [&] {
        if (o_.progresso) o_.progresso(++feitos, aGravar);
    };
    // The files, track by track; the waveforms of the tracks to write fetched
    // again, a batch at a time.
    std::map<std::size_t, std::shared_ptr<const analysis::OndasCdj>> lote;
    for (std::size_t i = 0; i < p.faixas.size(); ++i) {
        checarCancelamento();
        FaixaNoPendrive& f = p.faixas[i];
        const Trilha& t = trilhas[i];
        if (t.gravarDat || t.gravarExt) {
            if (!lote.count(i)) {
                std::vector<std::size_t> indices;
                for (std::size_t j = i; j < p.faixas.size() && indices.size() < kLote; ++j) {
                    if (trilhas[j].gravarDat || trilhas[j].gravarExt) indices.push_back(j);
                }
                const auto achadas = ondas(p, indices);
                lote.clear();
                for (std::size_t k = 0; k < indices.size(); ++k)
                    lote[indices[k]] = achadas[k];
            }
            EntradaAnlz entrada = f.anlz;
            entrada.ondas = lote[i];
            if (!entrada.ondas) throw Falha("As ondas de " + f.linha.filename + " deixaram de poder ser lidas.");
            const std::string cd = t.pastaAnlz + "/ANLZ0000.DAT", ce = t.pastaAnlz + "/ANLZ0000.EXT";
            if (t.gravarDat) {
                gravarOuFalhar(cd, [&] { g.gravar(cd, montarDat(entrada)); });
                avancar();
            }
            if (t.gravarExt) {
                gravarOuFalhar(ce, [&] { g.gravar(ce, montarExt(entrada)); });
                avancar();
            }
        }
        if (t.copiarMusica) {
            gravarOuFalhar(f.linha.filePath, [&] { g.copiar(f.linha.filePath, f.origem, f.tamanho); });
            try {
                if (const auto quando = g.modificado(f.linha.filePath))
                    manifesto.marcas[f.linha.filePath] = {f.tamanho, *quando};
            } catch (const platform::ErroDeArquivo&) {
                manifesto.marcas.erase(f.linha.filePath);  // compared in full next time
            }
            avancar();
        }
    }

    // The database last, then read back what the players will read.
    checarCancelamento();
    gravarOuFalhar(kCaminhoDoBanco, [&] { g.gravar(kCaminhoDoBanco, banco); });
    avancar();
    try {
        r.lido = lerPdb(g.ler(kCaminhoDoBanco, &conferirCabecalhoDePdb));
    } catch (const std::exception& e) {
        throw Falha(std::string("Não li de volta ") + kCaminhoDoBanco + ": " + e.what());
    }
    const std::size_t esperadas = p.faixas.size() + r.faixasMantidas;
    if (r.lido.incompleto || r.lido.faixas.size() != esperadas) {
        throw Falha("O export.pdb lido de volta não confere: " + std::to_string(r.lido.faixas.size()) + " de " +
                    std::to_string(esperadas) + " faixas.");
    }

    std::optional<std::string> copia;
    if (g.copiaDeSeguranca()) copia = aoLadoDoBanco(g.copiaDeSeguranca()->filename().string());
    r.limpeza = limparPendrive(g, *antes, r.lido, copia, std::move(manifesto));
    if (copia && std::find(r.limpeza.copiasApagadas.begin(), r.limpeza.copiasApagadas.end(),
                           g.copiaDeSeguranca()->filename().string()) == r.limpeza.copiasApagadas.end()) {
        r.copiaDeSeguranca = g.copiaDeSeguranca();
    }
    return r;
}

}  // namespace zunda::drive
