#include "library/TrabalhadorDaBiblioteca.h"

#include <chrono>
#include <cmath>
#include <new>

#include "analysis/Mono.h"

namespace zunda::library {

AnaliseDoArquivo analisarArquivo(const platform::Decodificador& decodificador, const std::filesystem::path& arquivo) {
    AnaliseDoArquivo r;
    try {
        std::vector<float> mono;
        {
            platform::AudioDecodificado audio = decodificador.decodificar(arquivo);
            if (!audio.ok()) {
                r.erro = audio.erro;
                return r;
            }
            r.duracao = audio.duracao();
            r.formato = audio.formato;
            mono = analysis::monoEsquerdaDireita(audio.canais);
        }  // the decoded channels go before the analysis allocates its own arrays
        const auto inicio = std::chrono::steady_clock::now();
        r.resposta = analysis::analisarFaixa(mono, decodificador.taxa());
        r.ms = static_cast<int>(
            std::lround(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count()));
        if (r.resposta.erro) r.erro = *r.resposta.erro;
    } catch (const std::bad_alloc&) {
        r.erro = "memória insuficiente para analisar " + arquivo.filename().string();
    } catch (const std::exception& e) {
        r.erro = e.what();
    }
    return r;
}

TrabalhadorDaBiblioteca::TrabalhadorDaBiblioteca(platform::Dispatcher& ui, Analise analise)
    : ui_(ui), analise_(std::move(analise)) {}

// The worker is joined first (the queue is the last member); results already
// posted then find `vivo_` gone.
TrabalhadorDaBiblioteca::~TrabalhadorDaBiblioteca() = default;

void TrabalhadorDaBiblioteca::enviar(int numero, std::filesystem::path arquivo, Pronto pronto) {
    fila_.enviar({numero, std::move(arquivo), std::move(pronto)});
}

void TrabalhadorDaBiblioteca::executar(Trabalho& t) {
    const std::weak_ptr<int> vivo = vivo_;
    AnaliseDoArquivo r;
    try {
        r = analise_(t.arquivo);
    } catch (const std::exception& e) {
        r = {};
        r.erro = e.what();
    } catch (...) {
        r = {};
        r.erro = "falha desconhecida na análise";
    }
    if (r.erro && r.erro->empty()) r.erro = "falha desconhecida na análise";
    ui_.post([vivo, numero = t.numero, pronto = std::move(t.pronto), r = std::move(r)]() mutable {
        if (vivo.lock()) pronto(numero, std::move(r));
    });
}

}  // namespace zunda::library
