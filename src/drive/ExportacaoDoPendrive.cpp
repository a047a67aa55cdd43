#include "drive/ExportacaoDoPendrive.h"

#include <cstdio>
#include <future>
#include <map>
#include <stdexcept>
#include <utility>

#include "drive/GravacaoDoPendrive.h"
#include "drive/Utf16.h"
#include "library/Importacao.h"
#include "platform/Threads.h"

namespace zunda::drive {

namespace {

constexpr std::size_t kMaxNomeDaPlaylist = 60;
constexpr const char* kChaveDosAparelhos = "rezodiz.pendrive.aparelhos";

std::string juntar(const std::vector<std::string>& itens) {
    std::string r;
    for (const std::string& i : itens)
        r += (r.empty() ? "" : ", ") + i;
    return r;
}

// "1 faixa", "3 faixas".
std::string contagem(std::size_t n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

// "Lido de volta: 3 faixas, playlist "Sexta". ", or the tree's counts, and what
// another program's export kept.
std::string lidoDeVolta(const GravacaoDoPendrive::Resultado& r) {
    const auto nossas = r.lido.playlists.size() - std::min<std::size_t>(r.playlistsMantidas, r.lido.playlists.size());
    const std::size_t faixas = r.lido.faixas.size() - std::min<std::size_t>(r.faixasMantidas, r.lido.faixas.size());
    std::string t = "Lido de volta: " + contagem(faixas, "faixa", "faixas") + ", ";
    std::size_t pastas = 0;
    for (std::size_t i = r.playlistsMantidas; i < r.lido.playlists.size(); ++i)
        pastas += r.lido.playlists[i].folder;
    if (nossas == 1 && pastas == 0) {
        t += "playlist \"" + r.lido.playlists.back().name + "\". ";
    } else {
        t += contagem(nossas - pastas, "playlist", "playlists") +
             (pastas == 0 ? std::string(". ") : " em " + contagem(pastas, "pasta", "pastas") + ". ");
    }
    if (r.faixasMantidas > 0 || r.playlistsMantidas > 0) {
        t += "O export que já estava no pendrive continua lá: " + contagem(r.faixasMantidas, "faixa", "faixas") +
             " e " + contagem(r.playlistsMantidas, "playlist ou pasta", "playlists e pastas") + ". ";
    }
    return t;
}

// A file whose size or time is not what its record took at the analysis; any
// thread. A record that kept neither is not judged.
bool mudouDepoisDaAnalise(const std::string& caminho, std::int64_t tamanho, std::int64_t modificadoMs) {
    if (tamanho <= 0 || modificadoMs <= 0) return false;
    const std::optional<library::Identidade> id = library::identificar(caminho);
    return id && (id->tamanho != tamanho || id->modificadoMs != modificadoMs);
}

std::int64_t segundos(std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The tree's playlists that hold no track that goes ("Pasta/Lista"); the drive leaves them off.
void playlistsVazias(const std::vector<PlaylistDoPendrive>& nos, const std::string& acima,
                     std::vector<std::string>& vazias) {
    for (const PlaylistDoPendrive& n : nos) {
        const std::string caminho = acima.empty() ? n.nome : acima + "/" + n.nome;
        if (n.pasta)
            playlistsVazias(n.filhos, caminho, vazias);
        else if (n.faixas.empty())
            vazias.push_back(caminho);
    }
}

}  // namespace

std::string dataUtc(std::chrono::system_clock::time_point t) {
    const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(t)};
    char texto[16];
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return texto;
}

struct ExportacaoDoPendrive::Trabalho {
    std::vector<library::Faixa> faixas;  // copies: the collection may change meanwhile
    std::filesystem::path destino;
    OpcoesPendrive opcoes;
    Aparelhos aparelhos = Aparelhos::nxs2;
    bool mesmoAssim = false;
    bool substituir = false;
    std::vector<PlaylistParaExportar> arvore;  // entries as keys, to positions once the tracks are final
};

namespace {

// The chosen tree with its entries as positions among the tracks that go.
std::vector<PlaylistDoPendrive> arvoreDoPendrive(const std::vector<PlaylistParaExportar>& nos,
                                                 const std::map<std::string, std::size_t>& posicoes) {
    std::vector<PlaylistDoPendrive> r;
    for (const PlaylistParaExportar& n : nos) {
        PlaylistDoPendrive& d = r.emplace_back();
        d.nome = n.nome;
        d.pasta = n.pasta;
        d.filhos = arvoreDoPendrive(n.filhos, posicoes);
        for (const std::string& chave : n.chaves) {
            if (const auto it = posicoes.find(chave); it != posicoes.end()) d.faixas.push_back(it->second);
        }
    }
    return r;
}

}  // namespace

ExportacaoDoPendrive::ExportacaoDoPendrive(platform::Dispatcher& ui, library::Biblioteca& biblioteca, Opcoes opcoes)
    : ui_(ui),
      biblioteca_(biblioteca),
      fs_(opcoes.fs ? *opcoes.fs : throw std::invalid_argument("ExportacaoDoPendrive: sem sistema de arquivos")),
      decodificador_(std::move(opcoes.decodificador)),
      preferencias_(opcoes.preferencias),
      agora_(opcoes.agora ? std::move(opcoes.agora) : [] { return std::chrono::system_clock::now(); }),
      esperaPelaTrava_(opcoes.esperaPelaTrava) {
    if (preferencias_) {
        if (const auto lembrados = preferencias_->get(kChaveDosAparelhos)) {
            if (const auto a = aparelhosDoNome(*lembrados)) aparelhos = *a;
        }
    }
}

void ExportacaoDoPendrive::escolherAparelhos(Aparelhos a) {
    aparelhos = a;
    // A setting that cannot be kept is chosen for this session all the same.
    if (preferencias_) (void)preferencias_->set(kChaveDosAparelhos, std::string(nomeDosAparelhos(a)));
    emit("mudou");
}

ExportacaoDoPendrive::~ExportacaoDoPendrive() {
    cancelar_ = true;
    if (trabalhador_.joinable()) trabalhador_.join();
    if (conferente_.joinable()) conferente_.join();
    vivo_.encerrar();
}

bool ExportacaoDoPendrive::conferirFaixas() {
    if (conferindo_) {
        deNovo_ = true;  // the files may have changed since this one started
        return false;
    }
    struct Exame {
        std::string chave, caminho;
        std::int64_t tamanho, modificadoMs;
        bool semFormato;
    };
    std::vector<Exame> faixas;
    for (const auto& f : faixasParaExportar(selecao, biblioteca_)) {
        const bool semFormato = decodificador_ && f->formato.conteiner.empty() && !exame_.ilegiveis.count(f->chave);
        faixas.push_back({f->chave, f->caminho, f->tamanho, f->modificadoMs, semFormato});
    }
    if (faixas.empty()) return false;
    if (conferente_.joinable()) conferente_.join();  // the last one, already over
    conferindo_ = true;
    conferente_ = std::thread([this, faixas = std::move(faixas)] {
        for (const Exame& f : faixas) {
            if (cancelar_) return;
            if (mudouDepoisDaAnalise(f.caminho, f.tamanho, f.modificadoMs)) {
                postar([chave = f.chave](ExportacaoDoPendrive& x) { x.exame_.mudaram.insert(chave); });
                continue;
            }
            if (!f.semFormato) continue;
            const platform::FormatoDeAudio formato = decodificador_->examinar(f.caminho);
            if (formato.conteiner.empty()) {
                postar([chave = f.chave](ExportacaoDoPendrive& x) { x.exame_.ilegiveis.insert(chave); });
            } else {
                guardarFormato(f.chave, formato);
            }
        }
        postar([](ExportacaoDoPendrive& x) {
            x.conferindo_ = false;
            if (std::exchange(x.deNovo_, false)) x.conferirFaixas();
        });
    });
    return true;
}

void ExportacaoDoPendrive::guardarFormato(const std::string& chave, const platform::FormatoDeAudio& formato) {
    if (formato.conteiner.empty()) return;
    postar([chave, formato](ExportacaoDoPendrive& x) {
        if (auto g = x.biblioteca_.porChave(chave); g && g->formato.conteiner.empty()) {
            g->formato = formato;
            if (formato.taxa > 0) g->sampleRate = formato.taxa;
            x.biblioteca_.guardar(*g);
        }
    });
}

void ExportacaoDoPendrive::selecionarPlaylist(const std::string& nome, std::vector<std::string> chaves) {
    selecao = {};  // one playlist instead of a chosen tree
    selecao.playlist = nome;
    selecao.chaves = std::move(chaves);
    nomeDaPlaylist = cortarUtf16(nome, kMaxNomeDaPlaylist);
    destaque.clear();
    log.clear();
    emit("mudou");
}

void ExportacaoDoPendrive::selecionarPlaylists(std::vector<PlaylistParaExportar> arvore) {
    selecao = {};
    selecao.arvore = std::move(arvore);
    nomeDaPlaylist = "Zunda DJ";
    destaque.clear();
    log.clear();
    emit("mudou");
}

void ExportacaoDoPendrive::usarColecaoToda() {
    selecao = {};
    nomeDaPlaylist = "Zunda DJ";
    emit("mudou");
}

bool ExportacaoDoPendrive::exportar(const std::filesystem::path& destino) {
    if (gravando()) return false;
    const std::vector<std::shared_ptr<library::Faixa>> faixas = faixasParaExportar(selecao, biblioteca_);
    if (faixas.empty()) {
        destaque.clear();
        log = "Importe e espere analisar pelo menos uma música.";
        emit("mudou");
        return false;
    }
    if (trabalhador_.joinable()) trabalhador_.join();  // the previous export, already over

    auto t = std::make_shared<Trabalho>();
    for (const auto& f : faixas)
        t->faixas.push_back(*f);
    t->destino = destino;
    t->opcoes.playlist = nomeDaPlaylist.empty() ? "Zunda DJ" : nomeDaPlaylist;
    t->opcoes.data = dataUtc(agora_());
    t->opcoes.aparelho = "Zunda DJ";
    t->aparelhos = aparelhos;
    t->mesmoAssim = mesmoAssim;
    t->substituir = substituir;
    t->arvore = selecao.arvore;
    precisaSubstituir = false;

    estado = Estado::gravando;
    destaque.clear();
    log = "Preparando o pendrive...";
    feitos = total = 0;
    lido.reset();
    copiaDeSeguranca.reset();
    musicasCopiadas = musicasMantidas = 0;
    deFora.clear();
    gravadasMesmoAssim.clear();
    emit("mudou");
    trabalhador_ = std::thread([this, t] {
        platform::rebaixarEstaThread();  // copying gigabytes must not make a frame late
        trabalhar(t);
    });
    return true;
}

void ExportacaoDoPendrive::postar(std::function<void(ExportacaoDoPendrive&)> mudanca) {
    const platform::Vivo::Sinal vivo = vivo_.sinal();
    ui_.post([this, vivo, mudanca = std::move(mudanca)] {
        if (!vivo) return;
        mudanca(*this);
        emit("mudou");
    });
}

void ExportacaoDoPendrive::terminar(Estado e, std::string d, std::string texto,
                                    std::function<void(ExportacaoDoPendrive&)> resultado) {
    postar([e, d = std::move(d), texto = std::move(texto), resultado = std::move(resultado)](ExportacaoDoPendrive& x) {
        if (resultado) resultado(x);
        x.estado = e;
        x.destaque = d;
        x.log = texto;
        x.emit("fim");
    });
}

std::vector<std::shared_ptr<const analysis::OndasCdj>> ExportacaoDoPendrive::ondasDaColecao(
    std::vector<library::Faixa> faixas) {
    using Ondas = std::vector<std::shared_ptr<const analysis::OndasCdj>>;
    auto promessa = std::make_shared<std::promise<Ondas>>();
    auto futuro = promessa->get_future();
    const platform::Vivo::Sinal vivo = vivo_.sinal();
    // The collection is asked on the UI thread and reads them on its store's
    // thread; the last to arrive hands the batch over.
    struct Juntando {
        Ondas ondas;
        std::size_t faltam = 0;
    };
    ui_.post([this, vivo, promessa, faixas = std::move(faixas)] {
        if (!vivo) return;
        auto j = std::make_shared<Juntando>();
        j->ondas.resize(faixas.size());
        j->faltam = faixas.size();
        if (faixas.empty()) promessa->set_value({});
        for (std::size_t i = 0; i < faixas.size(); ++i) {
            biblioteca_.ondas(faixas[i], [j, promessa, i](std::shared_ptr<const analysis::OndasCdj> o) {
                j->ondas[i] = std::move(o);
                if (--j->faltam == 0) promessa->set_value(std::move(j->ondas));
            });
        }
    });
    while (futuro.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (cancelar_) throw Cancelado{};
    }
    return futuro.get();
}

void ExportacaoDoPendrive::trabalhar(std::shared_ptr<Trabalho> t) {
    try {
        gravarTudo(*t);
    } catch (const Cancelado&) {
    } catch (const std::exception& e) {
        terminar(Estado::falhou, "", std::string("Não gravei o pendrive: ") + e.what());
    }
}

bool ExportacaoDoPendrive::conferirAparelhos(Trabalho& t, std::vector<std::string>& avisos,
                                             std::vector<std::string>& deFora, std::vector<std::string>& mesmoAssim) {
    const std::string quem(descricaoDosAparelhos(t.aparelhos));
    // The drive: a missing folder is the writer's to report.
    if (fs_.existe(t.destino)) {
        std::optional<ProblemaDoSistema> problema;
        try {
            problema = conferirSistemaDeArquivos(fs_.volume(t.destino).tipo, t.aparelhos);
        } catch (const platform::ErroDeArquivo& e) {
            terminar(Estado::falhou, "", "Não li o pendrive " + t.destino.string() + ": " + e.what());
            return false;
        }
        if (problema && problema->impede && !t.mesmoAssim) {
            terminar(Estado::falhou, "", problema->texto + " Nada foi gravado.");
            return false;
        }
        if (problema) avisos.push_back(problema->texto + (problema->impede ? " Gravado mesmo assim." : ""));
    }
    // Each track, by what the decoder found it to be.
    std::vector<library::Faixa> vao;
    for (library::Faixa& f : t.faixas) {
        if (cancelar_) throw Cancelado{};
        if (f.formato.conteiner.empty() && decodificador_) {
            f.formato = decodificador_->examinar(f.caminho);
            if (f.formato.taxa > 0) f.sampleRate = f.formato.taxa;
            guardarFormato(f.chave, f.formato);
        }
        if (const std::optional<std::string> motivo = conferirFormato(f.formato, t.aparelhos)) {
            if (!t.mesmoAssim) {
                deFora.push_back(f.arquivo + " (" + *motivo + ")");
                continue;
            }
            mesmoAssim.push_back(f.arquivo + " (" + *motivo + ")");
        }
        vao.push_back(std::move(f));
    }
    if (vao.empty()) {
        terminar(Estado::falhou, "",
                 "Nenhuma das músicas toca no " + quem + ": " + juntar(deFora) + ". Nada foi gravado.",
                 [deFora](ExportacaoDoPendrive& x) { x.deFora = deFora; });
        return false;
    }
    t.faixas = std::move(vao);
    return true;
}

void ExportacaoDoPendrive::gravarTudo(Trabalho& t) {
    // Every music file is measured before the first write: its size goes into
    // the database, and a file FAT32 cannot hold stops the export while the drive
    // is still untouched. One that changed since its analysis (size or time)
    // would go with another file's grid and length: it stays out, named, and is
    // analysed again for the next export.
    std::vector<std::string> avisos, deFora, mesmoAssimLista, mudaram;
    std::vector<library::Faixa> atuais;
    for (library::Faixa& f : t.faixas) {
        if (cancelar_) throw Cancelado{};
        std::uint64_t tamanho = 0;
        try {
            tamanho = fs_.tamanho(f.caminho);
        } catch (const platform::ErroDeArquivo& e) {
            terminar(Estado::falhou, "", "Não consegui ler " + f.caminho + ": " + e.what() + ". Nada foi gravado.");
            return;
        }
        if (tamanho > kMaxArquivoFat32) {
            terminar(Estado::falhou, "",
                     f.arquivo +
                         " tem 4 GB ou mais, e um pendrive em FAT32 não guarda um arquivo desse tamanho. "
                         "Nada foi gravado.");
            return;
        }
        if (mudouDepoisDaAnalise(f.caminho, f.tamanho, f.modificadoMs)) {
            deFora.push_back(f.arquivo + " (" + kMudouDepoisDaAnalise + ")");
            mudaram.push_back(f.caminho);
            continue;
        }
        f.tamanho = static_cast<std::int64_t>(tamanho);
        atuais.push_back(std::move(f));
    }
    if (!mudaram.empty()) {
        postar([mudaram](ExportacaoDoPendrive& x) {
            std::vector<std::filesystem::path> p(mudaram.begin(), mudaram.end());
            x.biblioteca_.adicionarSemEsperar(p);  // takes the new size and time and queues the analysis
        });
    }
    if (atuais.empty()) {
        terminar(Estado::falhou, "", "Ficaram de fora: " + juntar(deFora) + ". Nada foi gravado.",
                 [deFora](ExportacaoDoPendrive& x) { x.deFora = deFora; });
        return;
    }
    t.faixas = std::move(atuais);

    if (!conferirAparelhos(t, avisos, deFora, mesmoAssimLista)) return;

    GravacaoDoPendrive::Opcoes o;
    o.fs = &fs_;
    o.raiz = t.destino;
    o.agora = [this] { return segundos(agora_()); };
    o.buscarOndas = [this, &t](const std::vector<std::size_t>& indices) {
        std::vector<library::Faixa> faixas;
        for (std::size_t i : indices)
            faixas.push_back(t.faixas[i]);
        return ondasDaColecao(std::move(faixas));
    };
    o.progresso = [this](int k, int n) {
        postar([k, n](ExportacaoDoPendrive& x) {
            x.feitos = k;
            x.total = n;
            x.log = "Gravando " + std::to_string(k) + " de " + std::to_string(n) + " arquivos...";
        });
    };
    o.cancelado = [this] { return cancelar_.load(); };
    o.esperaPelaTrava = esperaPelaTrava_;
    o.substituir = t.substituir;
    if (!t.arvore.empty()) {
        std::map<std::string, std::size_t> posicoes;
        for (std::size_t i = 0; i < t.faixas.size(); ++i)
            posicoes.emplace(t.faixas[i].chave, i);
        t.opcoes.arvore = arvoreDoPendrive(t.arvore, posicoes);
    }
    std::vector<std::string> vazias;
    playlistsVazias(t.opcoes.arvore, "", vazias);
    GravacaoDoPendrive::Resultado r;
    try {
        r = GravacaoDoPendrive(std::move(o)).gravar(planejarPendrive(t.faixas, t.opcoes));
    } catch (const GravacaoDoPendrive::Insubstituivel& e) {
        terminar(Estado::falhou, "", e.what(), [](ExportacaoDoPendrive& x) { x.precisaSubstituir = true; });
        return;
    } catch (const GravacaoDoPendrive::Falha& e) {
        terminar(Estado::falhou, "", e.what());
        return;
    } catch (const GravacaoDoPendrive::Cancelada&) {
        throw Cancelado{};
    }

    std::vector<std::string> chavesDeFora;
    for (std::size_t i : r.semOndas) {
        deFora.push_back(t.faixas[i].arquivo +
                         " (as ondas guardadas no banco estão danificadas; vai ser analisada de novo)");
        chavesDeFora.push_back(t.faixas[i].chave);
    }
    std::string texto;
    for (const std::string& a : avisos)
        texto += a + " ";
    if (!deFora.empty()) texto += "Ficaram de fora: " + juntar(deFora) + ". ";
    if (!vazias.empty())
        texto += "Sem nenhuma música que fosse, ficaram fora do pendrive as playlists " + juntar(vazias) + ". ";
    if (!mesmoAssimLista.empty())
        texto += "Gravadas mesmo assim, mas não tocam no " + std::string(descricaoDosAparelhos(t.aparelhos)) + ": " +
                 juntar(mesmoAssimLista) + ". ";
    texto += lidoDeVolta(r);
    texto += "Músicas: " + contagem(r.musicasCopiadas, "copiada", "copiadas") + ", " +
             contagem(r.musicasMantidas, "já estava", "já estavam") + " no pendrive. ";
    if (r.copiaDeSeguranca) texto += "Já havia um export.pdb: cópia de segurança guardada ao lado. ";
    if (!r.limpeza.copiasApagadas.empty()) {
        const std::size_t n = r.limpeza.copiasApagadas.size();
        texto += "Das cópias de segurança dos exports do Zunda DJ, guardo as " + std::to_string(kCopiasDoZunda) +
                 " mais novas: apaguei " + std::to_string(n) + (n == 1 ? " mais antiga. " : " mais antigas. ");
    }
    if (r.limpeza.removidos > 0)
        texto += "Apaguei " + std::to_string(r.limpeza.removidos) + " arquivo(s) que nada mais usava. ";
    if (!r.limpeza.falhas.empty())
        texto += "Não consegui apagar " + std::to_string(r.limpeza.falhas.size()) + " arquivo(s) velhos. ";
    texto += "Ejete o pendrive antes de tirar.";
    terminar(Estado::pronto, "Pendrive pronto.", std::move(texto),
             [r = std::move(r), deFora = std::move(deFora), mesmoAssimLista = std::move(mesmoAssimLista),
              chavesDeFora = std::move(chavesDeFora)](ExportacaoDoPendrive& x) mutable {
                 x.lido = std::move(r.lido);
                 x.copiaDeSeguranca = std::move(r.copiaDeSeguranca);
                 x.musicasCopiadas = r.musicasCopiadas;
                 x.musicasMantidas = r.musicasMantidas;
                 x.deFora = std::move(deFora);
                 x.gravadasMesmoAssim = std::move(mesmoAssimLista);
                 // What could not go is analysed again, so the next export takes it.
                 for (const std::string& chave : chavesDeFora) {
                     if (auto f = x.biblioteca_.porChave(chave)) x.biblioteca_.analisar(f);
                 }
             });
}

}  // namespace zunda::drive
