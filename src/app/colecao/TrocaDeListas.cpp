#include "app/colecao/TrocaDeListas.h"

#include "cli/LerLimitado.h"
#include "library/IntercambioXml.h"
#include "library/M3u8.h"

namespace zunda::app {

namespace {

std::string nomeDe(const std::filesystem::path& p) {
    return p.filename().string();
}

}  // namespace

TrocaDeListas::TrocaDeListas(library::Biblioteca& biblioteca, platform::Dispatcher& ui)
    : biblioteca_(biblioteca), ui_(ui) {}

TrocaDeListas::~TrocaDeListas() {
    *vivo_ = false;
}

void TrocaDeListas::avisar(std::string texto) {
    aviso = std::move(texto);
    emit("mudou");
}

void TrocaDeListas::noTrabalhador(std::function<std::function<void()>()> fazer) {
    ++emAndamento;
    trabalhador_.enviar({[this, vivo = vivo_, fazer = std::move(fazer), &ui = ui_] {
        auto depois = std::make_shared<std::function<void()>>(fazer());
        ui.post([this, vivo, depois] {
            if (!*vivo) return;
            --emAndamento;
            (*depois)();
        });
    }});
}

void TrocaDeListas::importarM3u8(const std::filesystem::path& arquivo, std::int64_t pasta) {
    avisar("Lendo " + nomeDe(arquivo) + "…");
    noTrabalhador([this, arquivo, pasta]() -> std::function<void()> {
        const auto lido = cli::lerLimitado(arquivo, library::kMaiorM3u8);
        if (!lido || lido->demais) {
            return [this, arquivo, lido = lido.has_value()] {
                avisar((lido ? "Grande demais para uma playlist: " : "Não consegui ler ") + arquivo.string());
            };
        }
        std::error_code ec;
        auto caminhos = library::lerM3u8(lido->texto, std::filesystem::absolute(arquivo, ec).parent_path());
        return [this, arquivo, pasta, caminhos = std::move(caminhos)]() mutable {
            const std::size_t pedidas = caminhos.size();
            biblioteca_.adicionarSemEsperar(caminhos, [this, arquivo, pasta, caminhos, pedidas](auto) {
                std::vector<std::shared_ptr<library::Faixa>> faixas;
                for (const auto& c : caminhos)
                    for (const auto& f : biblioteca_.faixas())
                        if (f->caminho == c.string()) faixas.push_back(f);
                try {
                    const std::int64_t dentro = biblioteca_.listas().porId(pasta) ? pasta : 0;
                    const std::int64_t id =
                        biblioteca_.criarLista(biblioteca_.listas().nomeLivre(dentro, arquivo.stem().string()), dentro);
                    const int postas = biblioteca_.adicionarALista(id, faixas);
                    std::string texto =
                        "Criei «" + biblioteca_.listas().caminho(id) + "» com " + std::to_string(postas) + " música(s)";
                    if (faixas.size() < pedidas)
                        texto += "; " + std::to_string(pedidas - faixas.size()) + " da lista não encontrei";
                    avisar(texto + ".");
                } catch (const library::ErroDeLista& e) {
                    avisar(std::string("Não importei a playlist: ") + e.what());
                }
            });
        };
    });
}

void TrocaDeListas::exportarM3u8(std::int64_t lista, const std::filesystem::path& destino) {
    const library::ListaDeReproducao* l = biblioteca_.listas().porId(lista);
    if (!l || l->pasta) return;
    auto m = std::make_shared<library::M3u8>(library::escreverM3u8(biblioteca_.faixasDaLista(lista)));
    const std::string nome = biblioteca_.listas().caminho(lista);
    avisar("Gravando " + nomeDe(destino) + "…");
    noTrabalhador([this, m, nome, destino]() -> std::function<void()> {
        const bool ok = cli::gravarInteiro(destino, m->texto);
        return [this, ok, nome, destino, deFora = m->deFora] {
            if (!ok) return avisar("Não consegui gravar " + destino.string());
            avisar("Gravei «" + nome + "» em " + destino.string() +
                   (deFora ? " (" + std::to_string(deFora) + " com quebra de linha no caminho ficaram de fora)" : "") +
                   ".");
        };
    });
}

void TrocaDeListas::importarXml(const std::filesystem::path& arquivo) {
    avisar("Lendo " + nomeDe(arquivo) + "…");
    noTrabalhador([this, arquivo]() -> std::function<void()> {
        std::string erro;
        std::shared_ptr<library::ColecaoXml> xml;
        const auto lido = cli::lerLimitado(arquivo, library::kMaiorXml);
        if (!lido || lido->demais) {
            erro = (lido ? "O arquivo passa do limite de uma coleção: " : "Não consegui ler ") + arquivo.string();
        } else {
            try {
                xml = std::make_shared<library::ColecaoXml>(library::lerColecaoXml(lido->texto));
            } catch (const library::ErroDeXml& e) {
                erro = nomeDe(arquivo) + ": " + e.what();
            }
        }
        return [this, erro, xml] {
            if (!xml) return avisar(erro);
            avisar("Trazendo " + std::to_string(xml->faixas.size()) + " músicas…");
            library::importarColecaoXmlSemEsperar(biblioteca_, xml, [this](library::ResumoDoXml r) {
                avisar(std::to_string(r.novas) + " músicas novas, " + std::to_string(r.atualizadas) + " atualizadas, " +
                       std::to_string(r.semArquivo.size()) + " sem arquivo aqui; " + std::to_string(r.listas) +
                       " playlists. Onde o XML trazia grade e cues, eles ficaram.");
            });
        };
    });
}

void TrocaDeListas::exportarXml(const std::filesystem::path& destino) {
    // The records live on this thread: they are copied here as the file's
    // records, as they are now; the text (megabytes for a large library) is
    // built and written on the worker.
    auto colecao = std::make_shared<const library::ColecaoXml>(library::colecaoXmlDe(biblioteca_));
    const std::size_t faixas = colecao->faixas.size();
    avisar("Gravando " + nomeDe(destino) + "…");
    noTrabalhador([this, colecao, faixas, destino]() -> std::function<void()> {
        const bool ok = cli::gravarInteiro(destino, library::escreverColecaoXml(*colecao));
        return [this, ok, faixas, destino] {
            avisar(ok ? "Gravei " + std::to_string(faixas) + " músicas e as playlists em " + destino.string() + "."
                      : "Não consegui gravar " + destino.string());
        };
    });
}

}  // namespace zunda::app
