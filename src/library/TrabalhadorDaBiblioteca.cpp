#include "library/TrabalhadorDaBiblioteca.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include "analysis/AnaliseEmFluxo.h"
#include "platform/Threads.h"

namespace zunda::library {

AnaliseDoArquivo analisarArquivo(const platform::Decodificador& decodificador, const std::filesystem::path& arquivo) {
    platform::exigirForaDaThreadDaUi();  // seconds of decoding and analysis
    AnaliseDoArquivo r;
    const auto inicio = std::chrono::steady_clock::now();
    analysis::AnaliseDoFluxo a = analysis::analisarEmFluxo(decodificador, arquivo);
    if (a.erro) {
        r.erro = std::move(a.erro);
        return r;
    }
    r.duracao = a.duracao;
    r.formato = std::move(a.formato);
    r.resposta = std::move(a.resposta);
    r.ms = static_cast<int>(
        std::lround(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count()));
    return r;
}

TrabalhadorDaBiblioteca::TrabalhadorDaBiblioteca(platform::Dispatcher& ui, Analise analise, int trabalhadores)
    : ui_(ui), analise_(std::move(analise)), fila_([this](Trabalho& t) { executar(t); }, trabalhadores) {}

// The worker is joined first (the queue is the last member); results already
// posted then find `vivo_` gone.
TrabalhadorDaBiblioteca::~TrabalhadorDaBiblioteca() = default;

void TrabalhadorDaBiblioteca::enviar(int numero, std::filesystem::path arquivo, Pronto pronto) {
    fila_.enviar({numero, std::move(arquivo), std::move(pronto)});
}

void TrabalhadorDaBiblioteca::executar(Trabalho& t) {
    platform::rebaixarEstaThread();  // seconds of decoding: the window's frames come first
    const platform::Vivo::Sinal vivo = vivo_.sinal();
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
    if (r.erro) {
        std::error_code ec;
        r.faltando = !std::filesystem::is_regular_file(t.arquivo, ec);
    }
    ui_.post([vivo, numero = t.numero, pronto = std::move(t.pronto), r = std::move(r)]() mutable {
        if (vivo) pronto(numero, std::move(r));
    });
}

}  // namespace zunda::library
