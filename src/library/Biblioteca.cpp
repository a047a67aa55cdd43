#include "library/Biblioteca.h"

#include "analysis/Loudness.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/Pastas.h"
#include "platform/Texto.h"
#include "platform/Threads.h"

namespace zunda::library {

namespace {

constexpr std::size_t kMaxHotCues = 8;

// One analysis per core keeps every core busy; past four the disk and the
// memory bus, not the cores, set the pace.
int trabalhadoresPadrao() {
    const unsigned nucleos = platform::nucleosDisponiveis();
    return static_cast<int>(std::clamp(nucleos, 1u, 4u));
}

std::int64_t agoraMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool existe(const std::string& caminho) {
    std::error_code ec;
    return std::filesystem::is_regular_file(caminho, ec);
}

// Title and artist: the tags when they give a title, else the file name's rule
// (a file named "01 - Faixa.mp3" would otherwise get the artist "01").
void nomear(Faixa& f, const std::optional<platform::Etiquetas>& tags) {
    const platform::ArtistaETitulo doNome = platform::artistaETituloDoArquivo(f.arquivo);
    if (tags && !tags->titulo.empty()) {
        f.titulo = tags->titulo;
        f.artista = tags->artista;
    } else {
        f.titulo = doNome.titulo;
        f.artista = tags && !tags->artista.empty() ? tags->artista : doNome.artista;
    }
    if (tags) {
        f.album = tags->album;
        f.genero = tags->genero;
        f.ano = tags->ano;
        f.numeroDaFaixa = tags->numero;
        f.bitrate = tags->bitrate;
        f.sampleRate = tags->sampleRate;
    }
}

// Takes a successful analysis into the record; hand-set hot cues stay.
void aplicar(Faixa& f, AnaliseDoArquivo&& r) {
    analysis::RespostaAnalise& a = r.resposta;
    f.duracao = r.duracao;
    if (!r.formato.conteiner.empty()) {
        f.formato = r.formato;
        f.sampleRate = r.formato.taxa;
    }
    if (!f.gradeFixa && !f.gradeTravada) {
        f.bpm = a.bpm;
        f.primeiroMs = a.primeiroMs;
        // Bar 1 never lies before the grid's first line (an analysis without one says 0).
        f.compassoMs = std::max(a.compassoMs, a.primeiroMs);
        f.tempoVaria = a.tempoVaria;
        f.variacaoBpm = a.variacaoBpm;
    }
    f.tom = a.tom.confianca > 0 ? std::optional<Tom>(a.tom) : std::nullopt;
    f.ondas = std::make_shared<const OndasCdj>(std::move(a.ondas));
    f.temOndas = true;
    f.energia = a.energia;
    f.secoes = a.secoes;
    f.loudness =
        a.loudness > analysis::MedidorDeLoudness::kSemMedida ? std::optional<double>(a.loudness) : std::nullopt;
    f.estado = kPronta;
    f.ms = r.ms;
    if (f.hotCues.empty() || f.cuesAuto.value_or(false)) {
        std::vector<Secao> secoes = a.secoes;
        if (secoes.empty()) secoes.push_back({f.compasso(), "Intro"});
        f.hotCues.clear();
        for (std::size_t i = 0; i < secoes.size() && i < kMaxHotCues; ++i) {
            f.hotCues.push_back({static_cast<int>(i) + 1, secoes[i].ms, secoes[i].nome});
        }
        f.cuesAuto = true;
    }
    if (f.memoria.empty()) f.memoria.push_back({f.compasso()});
}

}  // namespace

Biblioteca::Biblioteca(platform::Dispatcher& ui, Opcoes opcoes)
    : ui_(ui),
      analisarFila_(opcoes.analisarFila),
      etiquetas_(std::move(opcoes.etiquetas)),
      trabalhadores_(opcoes.trabalhadores > 0 ? opcoes.trabalhadores : trabalhadoresPadrao()) {
    platform::exigirThreadDaUi();
    if (opcoes.usarBanco && !opcoes.abrirBanco) throw std::invalid_argument("Biblioteca: banco sem quem o abra");
    if (opcoes.analisarFila && !opcoes.analise && !opcoes.decodificador)
        throw std::invalid_argument("Biblioteca: análise sem decodificador");
    if (opcoes.usarBanco) {
        const std::filesystem::path arquivo = opcoes.banco.value_or(platform::caminhoDoBanco());
        abrirBanco_ = opcoes.abrirBanco;
        guardarCopia_ = std::move(opcoes.guardarCopia);
        comoVoltarACopia_ = std::move(opcoes.comoVoltarACopia);
        arquivoDoBanco_ = arquivo;
        try {
            banco_ = std::make_unique<TrabalhadorDoBanco>(ui_, opcoes.abrirBanco, arquivo);
            if (banco_->somenteLeitura()) {
                aviso_ = "a pasta de dados " + arquivo.parent_path().string() +
                         " é só de leitura: a coleção é lida, mas nada que mudar nela (importações, análises, cues) "
                         "fica guardado";
            }
        } catch (const std::exception& e) {
            largarBanco(std::string("não consegui abrir o banco da coleção (") + e.what() + ")");
        }
    }
    TrabalhadorDaBiblioteca::Analise analise = std::move(opcoes.analise);
    if (!analise && opcoes.decodificador) {
        analise = [decodificador = std::move(opcoes.decodificador)](const std::filesystem::path& arquivo) {
            return analisarArquivo(*decodificador, arquivo);
        };
    }
    trabalhador_ = std::make_unique<TrabalhadorDaBiblioteca>(ui_, std::move(analise), trabalhadores_);
    leitor_ = std::make_unique<platform::FilaDeTrabalho<Leitura>>([etiquetas = etiquetas_](Leitura& l) {
        l.lidos(lerArquivos(l.arquivos, etiquetas.get(), [](const std::string&) { return true; }));
    });
}

Biblioteca::~Biblioteca() {
    leitor_.reset();
    copia_.reset();  // a copy under way ends whole: it is one read and a rename
    trabalhador_.reset();
    banco_.reset();  // every write still queued reaches the store first
    largado_.reset();
}

// A stored record as the store's thread found it: whether its music file is
// still there and, for a failed one whose file changed since, the file as it
// is now, with its tags.
struct Biblioteca::Guardada {
    Faixa faixa;
    std::optional<Identidade> mudou;
    std::optional<platform::Etiquetas> tags;
};

struct Biblioteca::Lido {
    std::vector<Guardada> guardadas;
    std::vector<ListaDeReproducao> listas;
    std::string erro;
};

// One file of an import as the reading found it.
struct Biblioteca::ArquivoLido {
    std::string absoluto;
    Identidade id;
    std::optional<platform::Etiquetas> tags;
};

std::vector<Biblioteca::Guardada> Biblioteca::lerGuardadas(ArmazemDeFaixas& banco,
                                                           const platform::LeitorDeEtiquetas* etiquetas) {
    std::vector<Faixa> lidas = banco.lerTodas();
    std::vector<Guardada> r;
    r.reserve(lidas.size());
    for (Faixa& f : lidas) {
        Guardada g{std::move(f), std::nullopt, std::nullopt};
        g.faixa.faltando = !existe(g.faixa.caminho);
        // A failed track is decoded again only when its file is no longer the one that failed.
        if (g.faixa.comErro() && !g.faixa.faltando) {
            const std::optional<Identidade> id = identificar(g.faixa.caminho);
            if (id && (id->tamanho != g.faixa.tamanho || id->modificadoMs != g.faixa.modificadoMs)) {
                g.mudou = id;
                if (etiquetas) g.tags = etiquetas->ler(g.faixa.caminho);
            }
        }
        r.push_back(std::move(g));
    }
    return r;
}

std::vector<Biblioteca::ArquivoLido> Biblioteca::lerArquivos(const std::vector<std::filesystem::path>& arquivos,
                                                             const platform::LeitorDeEtiquetas* etiquetas,
                                                             const std::function<bool(const std::string&)>& querTags) {
    std::vector<ArquivoLido> r;
    for (const std::filesystem::path& arquivo : arquivos) {
        if (!extensaoAceita(arquivo.filename().string())) continue;
        std::optional<Identidade> id = identificar(arquivo);
        if (!id) continue;
        std::error_code ec;
        const std::filesystem::path absoluto = std::filesystem::absolute(arquivo, ec).lexically_normal();
        if (ec) continue;
        ArquivoLido l{absoluto.string(), std::move(*id), std::nullopt};
        if (etiquetas && querTags(l.id.chave)) l.tags = etiquetas->ler(absoluto);
        r.push_back(std::move(l));
    }
    return r;
}

// Why a store whose tracks did not read back was let go, and the ways out.
std::string Biblioteca::danificado(const std::string& erro) const {
    const std::string copia = comoVoltarACopia_ ? comoVoltarACopia_(arquivoDoBanco_) : std::string();
    return "o banco da coleção está danificado (" + erro + "); " + (copia.empty() ? "" : copia + "; ou, ") +
           "para recomeçar, feche o programa, guarde " + arquivoDoBanco_.string() +
           " em outro lugar e importe as músicas de novo";
}

void Biblioteca::guardarCopiaSeFaltar() {
    if (!guardarCopia_ || copia_ || !banco_ || banco_->somenteLeitura()) return;
    copia_ = std::make_unique<std::jthread>([guardar = guardarCopia_, arquivo = arquivoDoBanco_] {
        try {
            guardar(arquivo);
        } catch (const std::exception&) {
            // The old copy (or none) stays; the damage report names only what exists.
        }
    });
}

int Biblioteca::restaurar() {
    platform::exigirThreadDaUi();
    if (!banco_ || restaurando_) return 0;
    auto lido = std::make_shared<Lido>();
    banco_->enviar(
        [lido, etiquetas = etiquetas_](ArmazemDeFaixas& b) {
            lido->guardadas = lerGuardadas(b, etiquetas.get());
            lido->listas = b.lerListas();
        },
        [lido](const std::string& erro) { lido->erro = erro; });
    banco_->esperar();
    return receber(*lido);
}

void Biblioteca::restaurarSemEsperar(std::function<void(int)> feito) {
    platform::exigirThreadDaUi();
    if (!banco_ || restaurando_) return;
    restaurando_ = true;
    auto lido = std::make_shared<Lido>();
    banco_->enviar(
        [lido, etiquetas = etiquetas_](ArmazemDeFaixas& b) {
            lido->guardadas = lerGuardadas(b, etiquetas.get());
            lido->listas = b.lerListas();
        },
        [this, lido, feito = std::move(feito)](const std::string& erro) {
            restaurando_ = false;
            lido->erro = erro;
            const int lidas = receber(*lido);
            if (feito) feito(lidas);
        });
    emit("mudou");  // the view can say the collection is being read
}

int Biblioteca::receber(Lido& lido) {
    if (!lido.erro.empty()) {
        // Writing into a file whose tracks do not read back would bury what is
        // left of them: the collection goes on in memory only.
        largarBanco(danificado(lido.erro));
        emit("mudou");
        return 0;
    }
    if (!lido.guardadas.empty()) guardarCopiaSeFaltar();
    return acolher(std::move(lido.guardadas), std::move(lido.listas));
}

int Biblioteca::acolher(std::vector<Guardada> guardadas, std::vector<ListaDeReproducao> listas) {
    std::vector<std::shared_ptr<Faixa>> refazer;
    for (Guardada& g : guardadas) {
        maiorOrdem_ = std::max(maiorOrdem_, g.faixa.ordem);
        if (porChave(g.faixa.chave)) continue;  // imported again before the restore
        auto f = std::make_shared<Faixa>(std::move(g.faixa));
        f->id = static_cast<int>(faixas_.size()) + 1;
        faixas_.push_back(f);
        porChave_.emplace(f->chave, f);
        if (f->comErro()) {
            if (!g.mudou) continue;
            mudouOArquivo(*f, *g.mudou, g.tags);
        }
        if (!f->pronta()) refazer.push_back(f);
    }
    // Entries of tracks the collection no longer has are dropped (a store edited by hand).
    for (ListaDeReproducao& l : listas)
        std::erase_if(l.faixas, [&](const std::string& c) { return !porChave(c); });
    const MudancaDeListas reparo = listas_.carregar(std::move(listas));
    if (!reparo.vazia() && banco_ && !banco_->somenteLeitura()) mudarListas(reparo);
    emit("listas");
    emit("mudou");
    fila_.insert(fila_.end(), refazer.begin(), refazer.end());
    proxima();
    return static_cast<int>(guardadas.size());
}

std::vector<std::shared_ptr<Faixa>> Biblioteca::adicionar(const std::vector<std::filesystem::path>& arquivos) {
    platform::exigirThreadDaUi();
    // Tags only for what the collection does not hold under that key (new or changed files).
    return acolherArquivos(
        lerArquivos(arquivos, etiquetas_.get(), [this](const std::string& chave) { return !porChave(chave); }));
}

void Biblioteca::adicionarSemEsperar(std::vector<std::filesystem::path> arquivos,
                                     std::function<void(std::vector<std::shared_ptr<Faixa>>)> feito) {
    platform::exigirThreadDaUi();
    leitor_->enviar({std::move(arquivos), [this, vivo = vivo_.sinal(), &ui = ui_,
                                           feito = std::move(feito)](std::vector<ArquivoLido> lidos) mutable {
                         auto l = std::make_shared<std::vector<ArquivoLido>>(std::move(lidos));
                         ui.post([this, vivo, l, feito = std::move(feito)] {
                             if (!vivo) return;
                             std::vector<std::shared_ptr<Faixa>> novas = acolherArquivos(std::move(*l));
                             if (feito) feito(std::move(novas));
                         });
                     }});
}

std::vector<std::shared_ptr<Faixa>> Biblioteca::acolherArquivos(std::vector<ArquivoLido> lidos) {
    std::vector<std::shared_ptr<Faixa>> novas;
    std::vector<std::shared_ptr<Faixa>> religadas;
    atualizadas.clear();
    const std::int64_t base = std::max(agoraMs(), maiorOrdem_ + 1);
    for (ArquivoLido& l : lidos) {
        if (const auto ja = porChave(l.id.chave)) {
            // The same file seen at a new place: the user moved the music folder.
            if (ja->faltando) {
                ja->caminho = l.absoluto;
                ja->faltando = false;
                religadas.push_back(ja);
            }
            continue;
        }
        if (const auto ja = porCaminho(l.absoluto)) {
            // The same file, changed since (new tags, a new master): one track still.
            if (std::find(atualizadas.begin(), atualizadas.end(), ja) == atualizadas.end()) {
                mudouOArquivo(*ja, l.id, l.tags);
                atualizadas.push_back(ja);
            }
            continue;
        }
        auto f = std::make_shared<Faixa>();
        f->id = static_cast<int>(faixas_.size()) + 1;
        f->ordem = base + static_cast<std::int64_t>(novas.size());
        f->chave = l.id.chave;
        f->caminho = l.absoluto;
        f->arquivo = l.id.nome;
        f->tamanho = l.id.tamanho;
        f->modificadoMs = l.id.modificadoMs;
        nomear(*f, l.tags);
        maiorOrdem_ = std::max(maiorOrdem_, f->ordem);
        faixas_.push_back(f);
        porChave_.emplace(f->chave, f);
        novas.push_back(f);
    }
    std::vector<Faixa*> guardar;
    guardar.reserve(novas.size() + religadas.size());
    for (const auto& f : novas)
        guardar.push_back(f.get());
    for (const auto& f : religadas)
        guardar.push_back(f.get());
    if (!guardar.empty()) guardarVarias(guardar);
    if (!novas.empty() || !religadas.empty() || !atualizadas.empty()) emit("mudou");
    fila_.insert(fila_.end(), novas.begin(), novas.end());
    // One running now read the file as it was: the new one waits its turn after it.
    for (const auto& f : atualizadas) {
        if (std::find(fila_.begin(), fila_.end(), f) == fila_.end()) fila_.push_back(f);
    }
    // A relinked track that never got its analysis (its file was missing) gets it now.
    for (const auto& f : religadas) {
        const bool naFila = emAnalise(f) || std::find(fila_.begin(), fila_.end(), f) != fila_.end();
        if (!f->pronta() && !naFila) fila_.push_back(f);
    }
    proxima();
    return novas;
}

void Biblioteca::falhouNoBanco(const std::string& erro) {
    erroDoBanco_ = erro;
    emit("erroDoBanco");
}

bool Biblioteca::guardarVarias(const std::vector<Faixa*>& faixas) {
    if (!banco_) return false;
    // The records as they are now travel to the store's thread; the list keeps changing meanwhile.
    auto copias = std::make_shared<std::vector<Faixa>>();
    copias->reserve(faixas.size());
    for (const Faixa* f : faixas)
        copias->push_back(*f);
    auto criadas = std::make_shared<std::vector<std::string>>();
    banco_->enviar(
        [copias, criadas](ArmazemDeFaixas& b) {
            std::vector<const Faixa*> ps;
            ps.reserve(copias->size());
            for (const Faixa& f : *copias)
                ps.push_back(&f);
            *criadas = b.guardar(std::span<const Faixa* const>(ps.data(), ps.size()));
        },
        [this, copias, criadas](const std::string& erro) {
            if (!erro.empty()) {
                falhouNoBanco(erro);
                return;
            }
            criadasNoBanco_.insert(criadas->begin(), criadas->end());
            // Stored waveforms leave memory; ondas() reads them back when needed.
            // Not those of a record analysed again meanwhile: they are not stored yet.
            for (const Faixa& c : *copias) {
                const auto f = porChave(c.chave);
                if (f && c.ondas && f->ondas == c.ondas) f->ondas.reset();
            }
        });
    return true;
}

bool Biblioteca::guardar(Faixa& f) {
    platform::exigirThreadDaUi();
    // A record that left the list (still held by a deck, say) must not come back into the store.
    if (!naColecao(&f)) return false;
    return guardarVarias({&f});
}

bool Biblioteca::editarGrade(const std::shared_ptr<Faixa>& f, const std::function<bool(Faixa&)>& edicao) {
    platform::exigirThreadDaUi();
    if (!f || !naColecao(f.get()) || !f->pronta()) return false;
    Faixa nova = *f;
    if (!edicao(nova)) return false;
    *f = std::move(nova);
    guardar(*f);  // a failed write is said by erroDoBanco; the edit stands for the session
    emit("mudou");
    return true;
}

void Biblioteca::esperarOBanco() {
    platform::exigirThreadDaUi();
    if (banco_) banco_->esperar();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): by value, `f` may be a reference into the list
void Biblioteca::remover(std::shared_ptr<Faixa> f) {
    platform::exigirThreadDaUi();
    if (!naColecao(f.get())) return;
    tirarDaLista(f);
    const bool emListas = apagarDoBanco(f);
    emit("mudou");
    if (emListas) emit("listas");
}

void Biblioteca::esconder(const std::shared_ptr<Faixa>& f) {
    platform::exigirThreadDaUi();
    if (!f || !naColecao(f.get())) return;
    tirarDaLista(f);
    emit("mudou");
}

bool Biblioteca::devolver(const std::shared_ptr<Faixa>& f) {
    platform::exigirThreadDaUi();
    if (!f || porChave_.count(f->chave) > 0) return false;
    const auto depois =
        std::find_if(faixas_.begin(), faixas_.end(), [&](const auto& g) { return g->ordem > f->ordem; });
    faixas_.insert(depois, f);
    porChave_.emplace(f->chave, f);
    renumerar();
    if (!f->pronta() && !f->comErro()) analisar(f);
    emit("mudou");
    return true;
}

void Biblioteca::esquecer(const std::shared_ptr<Faixa>& f) {
    platform::exigirThreadDaUi();
    if (!f || porChave_.count(f->chave) > 0) return;
    if (apagarDoBanco(f)) emit("listas");
}

void Biblioteca::tirarDaLista(const std::shared_ptr<Faixa>& f) {
    const auto it = std::find(faixas_.begin(), faixas_.end(), f);
    if (it == faixas_.end()) return;
    faixas_.erase(it);
    porChave_.erase(f->chave);
    // A queued analysis of it is dropped when its turn comes; a running one is
    // not stored (it would bring the deleted row back).
    std::erase(fila_, f);
    renumerar();
}

bool Biblioteca::apagarDoBanco(const std::shared_ptr<Faixa>& f) {
    // The playlists keep a hidden track until now; the store drops their entries with the row.
    const bool emListas = !listas_.comFaixa(f->chave).empty();
    listas_.esquecerFaixa(f->chave);
    if (banco_) {
        banco_->enviar([chave = f->chave](ArmazemDeFaixas& b) { b.remover(chave); },
                       [this](const std::string& erro) {
                           if (!erro.empty()) falhouNoBanco(erro);
                       });
    }
    return emListas;
}

std::shared_ptr<Faixa> Biblioteca::porCaminho(const std::string& caminho) const {
    for (const auto& f : faixas_) {
        if (f->caminho == caminho) return f;
    }
    return nullptr;
}

void Biblioteca::mudouOArquivo(Faixa& f, const Identidade& id, const std::optional<platform::Etiquetas>& tags) {
    const std::string antiga = f.chave;
    const auto dono = porChave_.find(antiga);
    std::shared_ptr<Faixa> mesma = dono == porChave_.end() ? nullptr : dono->second;
    if (mesma) porChave_.erase(dono);
    f.chave = id.chave;
    f.arquivo = id.nome;
    f.tamanho = id.tamanho;
    f.modificadoMs = id.modificadoMs;
    f.faltando = false;
    nomear(f, tags);
    f.estado = kNaFila;
    // The old waveforms drew the old file; the analysis queued next draws the new one.
    f.ondas.reset();
    f.temOndas = false;
    if (mesma) porChave_.emplace(f.chave, std::move(mesma));
    listas_.trocarChave(antiga, f.chave);
    if (!banco_) return;
    banco_->enviar([antiga, copia = f](ArmazemDeFaixas& b) { b.substituir(antiga, copia); },
                   [this](const std::string& erro) {
                       if (!erro.empty()) falhouNoBanco(erro);
                   });
}

void Biblioteca::largarBanco(std::string motivo) {
    // Its thread finishes what was queued and closes the connection at the end.
    if (banco_) largado_ = std::move(banco_);
    falhaDoBanco_ = std::move(motivo);
    aviso_ = falhaDoBanco_ + ": nada é gravado nele, e as músicas ficam só na memória até fechar o programa.";
}

void Biblioteca::renumerar() {
    int id = 0;
    for (const auto& f : faixas_)
        f->id = ++id;
}

void Biblioteca::analisar(const std::shared_ptr<Faixa>& f) {
    platform::exigirThreadDaUi();
    if (!naColecao(f.get())) return;
    fila_.push_back(f);
    proxima();
}

void Biblioteca::ondas(const Faixa& f, std::function<void(std::shared_ptr<const OndasCdj>)> pronto) {
    platform::exigirThreadDaUi();
    if (f.ondas || !f.temOndas || !banco_) {
        pronto(f.ondas);
        return;
    }
    auto lidas = std::make_shared<std::shared_ptr<const OndasCdj>>();
    banco_->enviar(
        [lidas, chave = f.chave](ArmazemDeFaixas& b) {
            if (auto o = b.lerOndas(chave)) *lidas = std::make_shared<const OndasCdj>(std::move(*o));
        },
        [this, lidas, pronto = std::move(pronto)](const std::string& erro) {
            if (!erro.empty()) falhouNoBanco(erro);
            pronto(*lidas);
        });
}

std::shared_ptr<const OndasCdj> Biblioteca::ondasEsperando(const Faixa& f) {
    std::shared_ptr<const OndasCdj> r;
    ondas(f, [&r](std::shared_ptr<const OndasCdj> o) { r = std::move(o); });
    esperarOBanco();
    return r;
}
std::vector<std::shared_ptr<Faixa>> Biblioteca::prontas() const {
    std::vector<std::shared_ptr<Faixa>> r;
    for (const auto& f : faixas_) {
        if (f->pronta()) r.push_back(f);
    }
    return r;
}

std::shared_ptr<Faixa> Biblioteca::porChave(const std::string& chave) const {
    const auto it = porChave_.find(chave);
    return it == porChave_.end() ? nullptr : it->second;
}

bool Biblioteca::naColecao(const Faixa* f) const {
    const auto it = porChave_.find(f->chave);
    return it != porChave_.end() && it->second.get() == f;
}

bool Biblioteca::emAnalise(const std::shared_ptr<Faixa>& f) const {
    return std::any_of(emAnalise_.begin(), emAnalise_.end(), [&](const auto& e) { return e.second == f; });
}

// Starts queued analyses while a worker is free, in queue order, with one
// "mudou" for all it started. A track already in analysis waits its turn (two
// analyses of one track at once would race to be stored).
void Biblioteca::proxima() {
    if (!analisarFila_) return;
    bool comecou = false;
    for (auto it = fila_.begin(); it != fila_.end() && static_cast<int>(emAnalise_.size()) < trabalhadores_;) {
        std::shared_ptr<Faixa> f = *it;
        if (!naColecao(f.get())) {
            it = fila_.erase(it);
            continue;
        }
        if (emAnalise(f)) {
            ++it;
            continue;
        }
        it = fila_.erase(it);
        f->estado = kAnalisando;
        const int numero = ++numeroAtual_;
        emAnalise_.emplace(numero, f);
        trabalhador_->enviar(numero, f->caminho, [this](int n, AnaliseDoArquivo r) { concluir(n, std::move(r)); });
        comecou = true;
    }
    if (comecou) emit("mudou");
}

void Biblioteca::concluir(int numero, AnaliseDoArquivo r) {
    platform::exigirThreadDaUi();
    const auto it = emAnalise_.find(numero);
    if (it == emAnalise_.end()) return;
    std::shared_ptr<Faixa> f = std::move(it->second);
    emAnalise_.erase(it);
    if (r.erro) {
        f->estado = std::string(kErro) + *r.erro;
        f->faltando = r.faltando;
        // A file that does not decode keeps its failure across restarts; a
        // missing one may come back, and is relinked then.
        if (!f->faltando) guardar(*f);
    } else {
        aplicar(*f, std::move(r));
        f->faltando = false;
        guardar(*f);  // not when it left the collection meanwhile
    }
    ultimaAnalisada = f;
    emit("analisada");
    emit("mudou");
    // The next analysis starts once this one is stored: a crash in it never
    // costs the one already shown as done.
    if (!banco_) {
        proxima();
        return;
    }
    banco_->enviar([](ArmazemDeFaixas&) {}, [this](const std::string&) { proxima(); });
}

void Biblioteca::mudarListas(const MudancaDeListas& m) {
    if (m.vazia()) return;
    if (banco_) {
        banco_->enviar([m](ArmazemDeFaixas& b) { b.mudarListas(m); },
                       [this](const std::string& erro) {
                           if (!erro.empty()) falhouNoBanco(erro);
                       });
    }
    emit("listas");
}

std::vector<std::string> Biblioteca::chaves(const std::vector<std::shared_ptr<Faixa>>& faixas) {
    std::vector<std::string> r;
    r.reserve(faixas.size());
    for (const auto& f : faixas)
        if (f) r.push_back(f->chave);
    return r;
}

std::int64_t Biblioteca::criarPasta(const std::string& nome, std::int64_t pai, int posicao) {
    platform::exigirThreadDaUi();
    const MudancaDeListas m = listas_.criar(nome, pai, true, posicao);
    mudarListas(m);
    return m.criada;
}

std::int64_t Biblioteca::criarLista(const std::string& nome, std::int64_t pai, int posicao) {
    platform::exigirThreadDaUi();
    const MudancaDeListas m = listas_.criar(nome, pai, false, posicao);
    mudarListas(m);
    return m.criada;
}

std::int64_t Biblioteca::pastaDoCaminho(const std::string& caminho) {
    platform::exigirThreadDaUi();
    std::int64_t pai = 0;
    std::size_t inicio = 0;
    while (inicio < caminho.size()) {
        std::size_t fim = caminho.find('/', inicio);
        if (fim == std::string::npos) fim = caminho.size();
        const std::string nome = caminho.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (nome.empty()) continue;
        const ListaDeReproducao* achada = nullptr;
        for (const ListaDeReproducao* l : listas_.filhos(pai))
            if (l->nome == nome) achada = l;
        if (achada && !achada->pasta) throw ErroDeLista("«" + nome + "» é uma playlist, não uma pasta");
        pai = achada ? achada->id : criarPasta(nome, pai);
    }
    return pai;
}

std::int64_t Biblioteca::listaDoCaminho(const std::string& pasta, const std::string& nome) {
    platform::exigirThreadDaUi();
    const std::int64_t pai = pastaDoCaminho(pasta);
    for (const ListaDeReproducao* l : listas_.filhos(pai)) {
        if (l->nome != nome) continue;
        if (l->pasta) throw ErroDeLista("«" + nome + "» é uma pasta, não uma playlist");
        return l->id;
    }
    return criarLista(nome, pai);
}

void Biblioteca::renomearLista(std::int64_t id, const std::string& nome) {
    platform::exigirThreadDaUi();
    mudarListas(listas_.renomear(id, nome));
}

void Biblioteca::moverLista(std::int64_t id, std::int64_t pai, int posicao) {
    platform::exigirThreadDaUi();
    mudarListas(listas_.mover(id, pai, posicao));
}

void Biblioteca::apagarLista(std::int64_t id) {
    platform::exigirThreadDaUi();
    mudarListas(listas_.apagar(id));
}

int Biblioteca::adicionarALista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas, int posicao) {
    platform::exigirThreadDaUi();
    std::vector<std::string> daColecao;
    for (const auto& f : faixas)
        if (f && naColecao(f.get())) daColecao.push_back(f->chave);
    const MudancaDeListas m = listas_.acrescentar(id, daColecao, posicao);
    mudarListas(m);
    return m.acrescentadas;
}

void Biblioteca::tirarDaLista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas) {
    platform::exigirThreadDaUi();
    mudarListas(listas_.tirar(id, chaves(faixas)));
}

void Biblioteca::reordenarLista(std::int64_t id, const std::vector<std::shared_ptr<Faixa>>& faixas, int destino) {
    platform::exigirThreadDaUi();
    mudarListas(listas_.reordenar(id, chaves(faixas), destino));
}

std::vector<std::shared_ptr<Faixa>> Biblioteca::faixasDaLista(std::int64_t id) const {
    platform::exigirThreadDaUi();
    std::vector<std::shared_ptr<Faixa>> r;
    const ListaDeReproducao* l = listas_.porId(id);
    if (!l) return r;
    r.reserve(l->faixas.size());
    for (const std::string& c : l->faixas)
        if (auto f = porChave(c)) r.push_back(std::move(f));
    return r;
}

}  // namespace zunda::library
