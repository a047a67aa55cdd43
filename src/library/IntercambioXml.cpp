#include "library/IntercambioXml.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace zunda::library {

namespace {

constexpr int kTemposPorCompasso = 4;

std::string normal(const std::string& caminho) {
    return std::filesystem::path(caminho).lexically_normal().string();
}

// The grid of the file's tempo markers: its first line moved back by whole
// beats to the first at or after 0 (our grid starts there), bar 1 from the
// marker's beat in its bar, a drifting tempo when the markers disagree.
void aplicarGrade(Faixa& f, const FaixaXml& x) {
    const TempoXml& t = x.tempos.front();
    const bool varia = std::any_of(x.tempos.begin(), x.tempos.end(),
                                   [&](const TempoXml& o) { return std::abs(o.bpm - t.bpm) >= 0.01; });
    f.bpm = varia && x.bpmMedio > 0 ? x.bpmMedio : t.bpm;
    const double batida = 60000 / t.bpm;
    const double ancora = t.inicioS * 1000;
    const double voltas = std::floor(ancora / batida + 1e-9);
    f.primeiroMs = ancora - voltas * batida;
    // The anchor is beat `batida` of its bar: bar 1 of the grid is that many beats before, or after.
    const long antes = static_cast<long>(voltas) - (t.batida - 1);
    const long aoPrimeiro = ((antes % kTemposPorCompasso) + kTemposPorCompasso) % kTemposPorCompasso;
    f.compassoMs = f.primeiroMs + static_cast<double>(aoPrimeiro) * batida;
    f.tempoVaria = varia;
    f.gradeFixa = true;
}

void aplicarMarcas(Faixa& f, const FaixaXml& x) {
    std::vector<HotCue> hot;
    std::vector<MemoriaCue> memoria;
    for (const MarcaXml& m : x.marcas) {
        const double ms = std::round(m.inicioS * 1e6) / 1e3;
        if (m.num >= 0 && m.num < 8) {
            if (std::none_of(hot.begin(), hot.end(), [&](const HotCue& h) { return h.hot == m.num + 1; }))
                hot.push_back({m.num + 1, ms, m.nome, m.rgb});
        } else if (m.num < 0) {
            memoria.push_back({ms, m.nome, m.rgb});
        }
    }
    if (hot.empty() && memoria.empty()) return;
    std::sort(hot.begin(), hot.end(), [](const HotCue& a, const HotCue& b) { return a.hot < b.hot; });
    std::stable_sort(memoria.begin(), memoria.end(),
                     [](const MemoriaCue& a, const MemoriaCue& b) { return a.ms < b.ms; });
    f.hotCues = std::move(hot);
    f.cuesAuto = false;  // prepared by the DJ: a later analysis keeps them
    if (!memoria.empty()) f.memoria = std::move(memoria);
}

void aplicar(Faixa& f, const FaixaXml& x) {
    const auto seHa = [](std::string& campo, const std::string& v) {
        if (!v.empty()) campo = v;
    };
    seHa(f.titulo, x.nome);
    seHa(f.artista, x.artista);
    seHa(f.album, x.album);
    seHa(f.genero, x.genero);
    f.comentario = x.comentario;
    f.nota = x.nota;
    f.cor = x.cor ? corDaFaixaMaisProxima(*x.cor) : 0;
    if (x.ano > 0) f.ano = x.ano;
    if (x.numero > 0) f.numeroDaFaixa = x.numero;
    // Until our analysis measures the file, the automatic gain has the file's figure.
    if (x.loudness && !f.loudness) f.loudness = x.loudness;
    if (!x.tempos.empty()) aplicarGrade(f, x);
    aplicarMarcas(f, x);
}

// The folder or playlist named `nome` under `pai`, made when missing (a node
// of the other kind with that name leaves the name to it: the new one is "nome (2)").
std::int64_t noDoImporte(Biblioteca& b, std::int64_t pai, const NoXml& n) {
    std::string nome = n.nome.empty() ? std::string("Sem nome") : n.nome;
    // A name past our limit is cut at a character's start, not refused.
    if (nome.size() > kMaiorNome - 8) {
        std::size_t corte = kMaiorNome - 8;
        while (corte > 0 && (static_cast<unsigned char>(nome[corte]) & 0xC0) == 0x80)
            --corte;
        nome.resize(corte);
    }
    for (const ListaDeReproducao* l : b.listas().filhos(pai))
        if (l->nome == nome && l->pasta == n.pasta) return l->id;
    const std::string livre = b.listas().nomeLivre(pai, nome);
    return n.pasta ? b.criarPasta(livre, pai) : b.criarLista(livre, pai);
}

struct Importe {
    Biblioteca& b;
    const std::unordered_map<std::string, std::shared_ptr<Faixa>>& porId;
    const std::unordered_map<std::string, std::shared_ptr<Faixa>>& porCaminho;
    ResumoDoXml& resumo;

    void filhos(const NoXml& pasta, std::int64_t pai, int profundidade) {
        if (profundidade > kMaiorProfundidade) return;
        for (const NoXml& n : pasta.filhos) {
            std::int64_t id = 0;
            try {
                id = noDoImporte(b, pai, n);
            } catch (const ErroDeLista& e) {
                resumo.recusadas.push_back("«" + n.nome + "»: " + e.what());
                continue;
            }
            if (n.pasta) {
                filhos(n, id, profundidade + 1);
                continue;
            }
            std::vector<std::shared_ptr<Faixa>> faixas;
            for (const std::string& k : n.chaves) {
                if (n.porLocal) {
                    const auto caminho = caminhoDaLocalizacao(k);
                    const auto it = caminho ? porCaminho.find(normal(*caminho)) : porCaminho.end();
                    if (it != porCaminho.end()) faixas.push_back(it->second);
                } else if (const auto it = porId.find(k); it != porId.end()) {
                    faixas.push_back(it->second);
                }
            }
            resumo.entradas += b.adicionarALista(id, faixas);
            ++resumo.listas;
        }
    }
};

const char* tipoDoArquivo(const Faixa& f) {
    const std::string& c = f.formato.conteiner;
    const std::string ext = f.arquivo.substr(std::min(f.arquivo.size(), f.arquivo.rfind('.') + 1));
    const auto e = [&](const char* x) { return c == x || ext == x; };
    if (e("mp3")) return "MP3 File";
    if (e("wav")) return "WAV File";
    if (e("aiff") || e("aif")) return "AIFF File";
    if (e("flac")) return "FLAC File";
    if (e("mp4") || e("m4a")) return "M4A File";
    return "Audio File";
}

// The files of the XML, in its order (the collection's import skips those that are not here).
std::vector<std::filesystem::path> arquivosDoXml(const ColecaoXml& c) {
    std::vector<std::filesystem::path> arquivos;
    for (const FaixaXml& x : c.faixas)
        if (!x.caminho.empty()) arquivos.emplace_back(normal(x.caminho));
    return arquivos;
}

// After the files are in the collection: what the XML says of each, and its tree.
void aplicarXml(Biblioteca& b, const ColecaoXml& c, ResumoDoXml& resumo) {
    std::unordered_map<std::string, std::shared_ptr<Faixa>> porCaminho;
    for (const auto& f : b.faixas())
        porCaminho.emplace(normal(f->caminho), f);
    std::unordered_map<std::string, std::shared_ptr<Faixa>> porId;
    for (const FaixaXml& x : c.faixas) {
        const auto it = x.caminho.empty() ? porCaminho.end() : porCaminho.find(normal(x.caminho));
        if (it == porCaminho.end()) {
            resumo.semArquivo.push_back(x.local);
            continue;
        }
        aplicar(*it->second, x);
        b.guardar(*it->second);
        if (!x.id.empty()) porId.emplace(x.id, it->second);
    }
    resumo.atualizadas = std::max(static_cast<int>(porId.size()) - resumo.novas, 0);
    Importe{b, porId, porCaminho, resumo}.filhos(c.raiz, 0, 0);
}

}  // namespace

ResumoDoXml importarColecaoXml(Biblioteca& b, const ColecaoXml& c) {
    ResumoDoXml resumo;
    const std::vector<std::filesystem::path> arquivos = arquivosDoXml(c);
    resumo.novas = static_cast<int>(b.adicionar(arquivos).size());
    aplicarXml(b, c, resumo);
    return resumo;
}

void importarColecaoXmlSemEsperar(Biblioteca& b, std::shared_ptr<const ColecaoXml> c,
                                  std::function<void(ResumoDoXml)> feito) {
    auto resumo = std::make_shared<ResumoDoXml>();
    std::vector<std::filesystem::path> arquivos = arquivosDoXml(*c);
    // Never called after the collection is gone: `b` is still there when it runs.
    b.adicionarSemEsperar(std::move(arquivos),
                          [&b, c, resumo, feito = std::move(feito)](std::vector<std::shared_ptr<Faixa>> novas) {
                              resumo->novas = static_cast<int>(novas.size());
                              aplicarXml(b, *c, *resumo);
                              if (feito) feito(std::move(*resumo));
                          });
}

ColecaoXml colecaoXmlDe(const Biblioteca& b) {
    ColecaoXml c;
    std::unordered_map<const Faixa*, std::string> ids;
    for (const auto& f : b.faixas()) {
        FaixaXml x;
        x.id = std::to_string(c.faixas.size() + 1);
        ids.emplace(f.get(), x.id);
        x.caminho = f->caminho;
        x.nome = f->titulo;
        x.artista = f->artista;
        x.album = f->album;
        x.genero = f->genero;
        x.tipo = tipoDoArquivo(*f);
        x.comentario = f->comentario;
        if (const Tom* t = f->tomConhecido()) x.tom = t->nome;
        x.tamanho = f->tamanho;
        x.duracaoS = f->duracao;
        x.ano = f->ano;
        x.numero = f->numeroDaFaixa;
        x.bpmMedio = f->bpm;
        x.bitrate = f->bitrate;
        x.sampleRate = f->sampleRate;
        x.loudness = f->loudness;
        x.nota = std::clamp(f->nota, 0, kMaiorNota);
        if (f->cor >= 1 && f->cor <= static_cast<int>(std::size(kCoresDaFaixa))) x.cor = kCoresDaFaixa[f->cor - 1].rgb;
        if (f->bpm > 0) {
            const double batida = 60000 / f->bpm;
            const long k = std::lround((f->primeiroMs - f->compasso()) / batida);
            const int noCompasso =
                static_cast<int>(((k % kTemposPorCompasso) + kTemposPorCompasso) % kTemposPorCompasso);
            x.tempos.push_back({f->primeiroMs / 1000, f->bpm, "4/4", noCompasso + 1});
        }
        for (const MemoriaCue& m : f->memoria)
            x.marcas.push_back({m.nome, 0, m.ms / 1000, std::nullopt, -1, m.cor});
        for (const HotCue& h : f->hotCues)
            x.marcas.push_back({h.nome, 0, h.ms / 1000, std::nullopt, h.hot - 1, h.cor});
        c.faixas.push_back(std::move(x));
    }
    const ArvoreDeListas& arvore = b.listas();
    const auto encher = [&](auto& self, NoXml& destino, std::int64_t pai) -> void {
        for (const ListaDeReproducao* l : arvore.filhos(pai)) {
            NoXml n;
            n.pasta = l->pasta;
            n.nome = l->nome;
            if (l->pasta) {
                self(self, n, l->id);
            } else {
                for (const auto& f : b.faixasDaLista(l->id))
                    n.chaves.push_back(ids.at(f.get()));
            }
            destino.filhos.push_back(std::move(n));
        }
    };
    c.raiz.nome = "ROOT";
    encher(encher, c.raiz, 0);
    return c;
}

}  // namespace zunda::library
