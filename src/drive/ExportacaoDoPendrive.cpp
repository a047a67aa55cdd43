#include "drive/ExportacaoDoPendrive.h"

#include <cstdio>
#include <future>
#include <stdexcept>

#include "drive/GravadorDePendrive.h"
#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

constexpr std::size_t kMaxNomeDaPlaylist = 60;

std::int64_t segundos(std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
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
};

ExportacaoDoPendrive::ExportacaoDoPendrive(platform::Dispatcher& ui, library::Biblioteca& biblioteca, Opcoes opcoes)
    : ui_(ui),
      biblioteca_(biblioteca),
      fs_(opcoes.fs ? *opcoes.fs : throw std::invalid_argument("ExportacaoDoPendrive: sem sistema de arquivos")),
      agora_(opcoes.agora ? std::move(opcoes.agora) : [] { return std::chrono::system_clock::now(); }) {}

ExportacaoDoPendrive::~ExportacaoDoPendrive() {
    cancelar_ = true;
    if (trabalhador_.joinable()) trabalhador_.join();
    vivo_.reset();
}

void ExportacaoDoPendrive::selecionarPlaylist(const std::string& nome, std::vector<std::string> chaves) {
    selecao.playlist = nome;
    selecao.chaves = std::move(chaves);
    nomeDaPlaylist = cortarUtf16(nome, kMaxNomeDaPlaylist);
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

    estado = Estado::gravando;
    destaque.clear();
    log = "Preparando o pendrive...";
    feitos = total = 0;
    lido.reset();
    copiaDeSeguranca.reset();
    emit("mudou");
    trabalhador_ = std::thread([this, t] { trabalhar(t); });
    return true;
}

void ExportacaoDoPendrive::postar(std::function<void(ExportacaoDoPendrive&)> mudanca) {
    std::weak_ptr<int> vivo = vivo_;
    ui_.post([this, vivo, mudanca = std::move(mudanca)] {
        if (vivo.expired()) return;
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

std::shared_ptr<const analysis::OndasCdj> ExportacaoDoPendrive::ondasNaUi(const library::Faixa& f) {
    auto promessa = std::make_shared<std::promise<std::shared_ptr<const analysis::OndasCdj>>>();
    auto futuro = promessa->get_future();
    std::weak_ptr<int> vivo = vivo_;
    ui_.post([this, vivo, promessa, f] {
        if (vivo.expired()) return;
        try {
            promessa->set_value(biblioteca_.ondas(f));
        } catch (...) {
            promessa->set_exception(std::current_exception());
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

void ExportacaoDoPendrive::gravarTudo(Trabalho& t) {
    // Every music file is measured before the first write: its size goes into
    // the database, and a file FAT32 cannot hold stops the export while the drive
    // is still untouched.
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
        f.tamanho = static_cast<std::int64_t>(tamanho);
    }

    const std::vector<ArquivoDoPendrive> arquivos = montarPendrive(t.faixas, t.opcoes);
    const int n = static_cast<int>(arquivos.size());
    postar([n](ExportacaoDoPendrive& x) { x.total = n; });

    GravadorDePendrive gravador(fs_, t.destino, [this] { return segundos(agora_()); });
    std::size_t faixaDasOndas = SIZE_MAX;
    std::shared_ptr<const analysis::OndasCdj> ondas;
    for (int k = 0; k < n; ++k) {
        if (cancelar_) throw Cancelado{};
        const ArquivoDoPendrive& a = arquivos[k];
        try {
            switch (a.tipo) {
                case ArquivoDoPendrive::Tipo::dat:
                case ArquivoDoPendrive::Tipo::ext: {
                    std::shared_ptr<const EntradaAnlz> entrada = a.anlz;
                    if (!entrada->ondas) {
                        if (faixaDasOndas != a.faixa) {
                            ondas = ondasNaUi(t.faixas[a.faixa]);
                            faixaDasOndas = a.faixa;
                        }
                        auto comOndas = std::make_shared<EntradaAnlz>(*entrada);
                        comOndas->ondas = ondas;
                        entrada = std::move(comOndas);
                    }
                    const Bytes bytes =
                        a.tipo == ArquivoDoPendrive::Tipo::dat ? montarDat(*entrada) : montarExt(*entrada);
                    gravador.gravar(a.caminho, bytes);
                    break;
                }
                case ArquivoDoPendrive::Tipo::musica:
                    ondas.reset();  // this track's analysis files are written
                    gravador.copiar(a.caminho, a.origem, a.tamanho);
                    break;
                case ArquivoDoPendrive::Tipo::banco:
                    gravador.gravar(a.caminho, a.bytes);
                    break;
            }
        } catch (const platform::ErroDeArquivo& e) {
            terminar(Estado::falhou, "", "Não gravei " + a.caminho + ": " + e.what());
            return;
        }
        postar([k, n](ExportacaoDoPendrive& x) {
            x.feitos = k + 1;
            x.log = "Gravando " + std::to_string(k + 1) + " de " + std::to_string(n) + " arquivos...";
        });
    }

    // Read back what the players will read.
    ResumoPdb r;
    try {
        r = lerPdb(gravador.ler(kCaminhoDoBanco));
    } catch (const std::exception& e) {
        terminar(Estado::falhou, "", std::string("Não li de volta ") + kCaminhoDoBanco + ": " + e.what());
        return;
    }
    if (r.incompleto || r.faixas.size() != t.faixas.size()) {
        terminar(Estado::falhou, "",
                 "O export.pdb lido de volta não confere: " + std::to_string(r.faixas.size()) + " de " +
                     std::to_string(t.faixas.size()) + " faixas.");
        return;
    }
    std::string texto = "Lido de volta: " + std::to_string(r.faixas.size()) + " faixas, playlist \"" +
                        (r.playlists.empty() ? std::string() : r.playlists.front().name) + "\". ";
    if (gravador.copiaDeSeguranca()) texto += "Já havia um export.pdb: cópia de segurança guardada ao lado. ";
    texto += "Ejete o pendrive antes de tirar.";
    terminar(Estado::pronto, "Pendrive pronto.", std::move(texto),
             [r = std::move(r), copia = gravador.copiaDeSeguranca()](ExportacaoDoPendrive& x) mutable {
                 x.lido = std::move(r);
                 x.copiaDeSeguranca = std::move(copia);
             });
}

}  // namespace zunda::drive
