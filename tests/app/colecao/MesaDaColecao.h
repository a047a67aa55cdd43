#pragma once
// The collection as the program builds it, over the test booth: records are
// laid into an in-memory store before the collection restores them (any
// tempo, key, cues and waveforms a test wants), music files are small WAVs
// written into a temporary folder, and nothing is analysed unless a test
// says so.

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ArquivosDeAudio.h"
#include "CabineDeTeste.h"
#include "Sinais.h"
#include "TempDir.h"
#include "analysis/OndasCdj.h"
#include "app/colecao/Colecao.h"
#include "library/ArmazemDeFaixas.h"
#include "library/Importacao.h"
#include "platform/KeyValueStore.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::testing {

// The collection's store kept in memory; the test reads what was written.
class ArmazemNaMemoria final : public library::ArmazemDeFaixas {
public:
    struct Dados {
        std::map<std::string, library::Faixa> faixas;
        std::map<std::string, library::OndasCdj> ondas;
        std::map<std::int64_t, library::ListaDeReproducao> listas;
        int gravacoes = 0;
    };
    explicit ArmazemNaMemoria(std::shared_ptr<Dados> d) : d_(std::move(d)) {}

    std::vector<std::string> guardar(std::span<const library::Faixa* const> faixas) override {
        std::vector<std::string> criadas;
        for (const library::Faixa* f : faixas) {
            if (!d_->faixas.count(f->chave)) criadas.push_back(f->chave);
            library::Faixa copia = *f;
            if (f->ondas) d_->ondas[f->chave] = *f->ondas;
            copia.ondas.reset();
            copia.temOndas = d_->ondas.count(f->chave) > 0;
            d_->faixas[f->chave] = std::move(copia);
        }
        ++d_->gravacoes;
        return criadas;
    }
    void remover(const std::string& chave) override {
        d_->faixas.erase(chave);
        d_->ondas.erase(chave);
        for (auto& [id, l] : d_->listas)
            std::erase(l.faixas, chave);
    }
    void substituir(const std::string& antiga, const library::Faixa& f) override {
        d_->faixas.erase(antiga);
        d_->ondas.erase(antiga);
        for (auto& [id, l] : d_->listas)
            std::replace(l.faixas.begin(), l.faixas.end(), antiga, f.chave);
        library::ArmazemDeFaixas::guardar(f);
    }
    std::vector<library::Faixa> lerTodas() override {
        std::vector<library::Faixa> r;
        for (const auto& [chave, f] : d_->faixas)
            r.push_back(f);
        std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.ordem < b.ordem; });
        for (auto& f : r) {
            f.id = 0;
            f.ondas.reset();
            f.temOndas = d_->ondas.count(f.chave) > 0;
        }
        return r;
    }
    std::vector<library::ListaDeReproducao> lerListas() override {
        std::vector<library::ListaDeReproducao> r;
        for (const auto& [id, l] : d_->listas)
            r.push_back(l);
        return r;
    }
    void mudarListas(const library::MudancaDeListas& m) override {
        for (const std::int64_t id : m.apagar)
            d_->listas.erase(id);
        for (const auto& n : m.gravar) {
            auto& guardada = d_->listas[n.lista.id];
            const std::vector<std::string> faixas = guardada.faixas;
            guardada = n.lista;
            if (!n.comFaixas) guardada.faixas = faixas;
        }
    }
    std::optional<library::OndasCdj> lerOndas(const std::string& chave) override {
        const auto it = d_->ondas.find(chave);
        if (it == d_->ondas.end()) return std::nullopt;
        return it->second;
    }

private:
    std::shared_ptr<Dados> d_;
};

// The titles the browser's rows show, top to bottom; none for the empty table.
inline QStringList titulos(const app::ModeloDaColecao& m) {
    QStringList r;
    if (m.vazia()) return r;
    for (int linha = 0; linha < m.rowCount(); ++linha)
        r << m.index(linha, app::ModeloDaColecao::cTitulo).data().toString();
    return r;
}

struct MesaDaColecao {
    TempDir dir;
    std::shared_ptr<ArmazemNaMemoria::Dados> banco = std::make_shared<ArmazemNaMemoria::Dados>();
    CabineDeTeste booth;
    platform::SistemaDeArquivosPosix fsReal;
    std::unique_ptr<app::Colecao> colecao;

    // A WAV of clicks at 120 BPM (first beat at 0.5 s) in the test folder.
    std::filesystem::path musica(const std::string& nome, double segundos = 4, int canais = 2) {
        const auto x = clickTrack(120, segundos, 44100, 0.5);
        const std::filesystem::path p = dir.path() / nome;
        gravar(p, wav16(Canais(static_cast<std::size_t>(canais), x), 44100));
        return p;
    }

    // A ready record (tempo, key, energy, waveforms) of a music file.
    library::Faixa registro(const std::string& titulo, const std::string& artista, double bpm = 120,
                            const std::string& camelot = "8A", int energia = 6) {
        library::Faixa f;
        f.titulo = titulo;
        f.artista = artista;
        f.arquivo = (artista.empty() ? titulo : artista + " - " + titulo) + ".wav";
        const std::filesystem::path p = musica(f.arquivo);
        f.caminho = p.string();
        f.chave = f.arquivo + "|" + std::to_string(std::filesystem::file_size(p)) + "|1";
        const auto id = library::identificar(p);
        f.tamanho = id->tamanho;
        f.modificadoMs = id->modificadoMs;
        f.formato = {"wav", "pcm", 44100, 16};
        f.sampleRate = 44100;
        f.estado = library::kPronta;
        f.bpm = bpm;
        f.primeiroMs = 500;
        if (!camelot.empty()) f.tom = library::Tom{"Am", 9, true, camelot, 0.8};
        f.duracao = 4;
        f.energia = energia;
        f.hotCues = {{1, 500, "Intro"}};
        f.memoria = {{500}};
        f.cuesAuto = true;
        f.temOndas = true;
        return f;
    }

    // Lays the records into the store (their waveforms read from their files)
    // and builds the collection over it, restored. With `analise`, tracks not
    // ready are analysed by it.
    void abrir(std::vector<library::Faixa> faixas, platform::SistemaDeArquivos* fs = nullptr,
               library::TrabalhadorDaBiblioteca::Analise analise = {}) {
        std::int64_t ordem = 0;
        for (library::Faixa& f : faixas) {
            f.ordem = ++ordem;
            if (f.temOndas) {
                const auto x = clickTrack(120, f.duracao > 0 ? f.duracao : 4, 44100, 0.5);
                banco->ondas[f.chave] = analysis::ondasCdj(x, 44100);
            }
            banco->faixas[f.chave] = f;
        }
        library::Biblioteca::Opcoes o;
        o.banco = dir.path() / "colecao.sqlite3";
        o.abrirBanco = [d = banco](const std::filesystem::path&) { return std::make_unique<ArmazemNaMemoria>(d); };
        o.analisarFila = static_cast<bool>(analise);
        o.analise = std::move(analise);
        colecao = std::make_unique<app::Colecao>(booth.despachante, booth.cabine, booth.decodificador, std::move(o),
                                                 fs ? *fs : fsReal, &ajustes);
        colecao->biblioteca.restaurar();
    }

    platform::MemoryKeyValueStore ajustes;  // the program's settings, kept by the test

    library::Biblioteca& bib() { return colecao->biblioteca; }
    app::CarregadorDeFaixas& carregador() { return colecao->carregador; }
    std::shared_ptr<library::Faixa> faixa(int i) { return bib().faixas().at(static_cast<std::size_t>(i)); }

    // Runs the UI loop until `pronto` holds (at most 10 s).
    static bool esperar(const std::function<bool()>& pronto) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pronto()) {
            if (std::chrono::steady_clock::now() > fim) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

    // Loads record `i` onto deck `n` and waits for the load to finish.
    std::string carregar(int n, int i) {
        std::string erro = "não terminou";
        bool feito = false;
        carregador().carregar(n, faixa(i), [&](const std::string& e) {
            erro = e;
            feito = true;
        });
        esperar([&] { return feito; });
        bib().esperarOBanco();  // the strip's waveforms come from the store's thread
        return erro;
    }
};

}  // namespace zunda::testing
