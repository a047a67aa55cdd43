#include "app/colecao/Colecao.h"

#include <system_error>

#include "library/Importacao.h"

namespace zunda::app {

namespace {

drive::ExportacaoDoPendrive::Opcoes opcoesDaExportacao(platform::SistemaDeArquivos& fs,
                                                       std::shared_ptr<const platform::Decodificador> decodificador,
                                                       platform::KeyValueStore* preferencias) {
    drive::ExportacaoDoPendrive::Opcoes o;
    o.fs = &fs;
    // Tracks imported before their records kept their format are asked once, at export.
    o.decodificador = std::move(decodificador);
    o.preferencias = preferencias;
    return o;
}

}  // namespace

Colecao::Colecao(platform::Dispatcher& ui, Cabine& cabine, const platform::Decodificador& decodificador,
                 library::Biblioteca::Opcoes opcoes, platform::SistemaDeArquivos& fs,
                 platform::KeyValueStore* preferencias)
    : biblioteca(ui, opcoes),
      carregador(cabine, biblioteca, ui, decodificador),
      grade(cabine, biblioteca, carregador),
      ondasDosArquivos(cabine, ui),
      importacao(biblioteca, ui),
      troca(biblioteca, ui),
      reanalise(biblioteca),
      exportacao(ui, biblioteca, opcoesDaExportacao(fs, opcoes.decodificador, preferencias)),
      modelo(biblioteca, carregador),
      controlavel(biblioteca, modelo, carregador),
      vigiaDeCues(cabine, carregador, desfazer) {}

std::shared_ptr<library::Faixa> Colecao::registroDe(const std::filesystem::path& arquivo) const {
    std::error_code ec;
    const std::string absoluto = std::filesystem::absolute(arquivo, ec).lexically_normal().string();
    for (const auto& f : biblioteca.faixas())
        if (f->caminho == absoluto) return f;
    const auto id = library::identificar(arquivo);
    return id ? biblioteca.porChave(id->chave) : nullptr;
}

bool Colecao::carregarArquivo(int n, const std::filesystem::path& arquivo, CarregadorDeFaixas::Feito feito) {
    auto f = registroDe(arquivo);
    if (!f) return false;
    carregador.carregar(n, std::move(f), std::move(feito));
    return true;
}

void Colecao::tirar(const std::vector<std::shared_ptr<library::Faixa>>& faixas) {
    if (faixas.empty()) return;
    for (const auto& f : faixas)
        biblioteca.esconder(f);
    const std::string quais =
        faixas.size() == 1 ? "“" + faixas.front()->titulo + "”" : std::to_string(faixas.size()) + " músicas";
    desfazer.registrar(
        {quais + " de volta à coleção",
         [this, faixas] {
             for (const auto& f : faixas)
                 biblioteca.devolver(f);
         },
         [this, faixas] {
             for (const auto& f : faixas)
                 biblioteca.esquecer(f);
         }},
        quais + (faixas.size() == 1 ? " saiu" : " saíram") + " da coleção (o arquivo fica). Ctrl+Z traz de volta.");
}

}  // namespace zunda::app
