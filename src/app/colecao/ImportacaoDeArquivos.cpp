#include "app/colecao/ImportacaoDeArquivos.h"

#include <algorithm>
#include <system_error>

#include "library/Importacao.h"

namespace zunda::app {

namespace fs = std::filesystem;

ImportacaoDeArquivos::ImportacaoDeArquivos(library::Biblioteca& biblioteca, platform::Dispatcher& ui)
    : biblioteca_(biblioteca), ui_(ui) {}

ImportacaoDeArquivos::~ImportacaoDeArquivos() {
    vivo_.encerrar();
}

void ImportacaoDeArquivos::importar(std::vector<fs::path> caminhos) {
    if (caminhos.empty()) return;
    if (!importando()) feitos = total = novas = 0;
    ++caminhando_;
    trabalhador_.enviar({std::move(caminhos)});
    emit("mudou");
}

void ImportacaoDeArquivos::caminhar(Caminhada& c) {
    auto arquivos = std::make_shared<std::vector<fs::path>>();
    for (const fs::path& p : c.caminhos) {
        std::vector<fs::path> achados = library::musicasEm(p);
        arquivos->insert(arquivos->end(), achados.begin(), achados.end());
    }
    ui_.post([this, vivo = vivo_.sinal(), arquivos] {
        if (vivo) receber(std::move(*arquivos));
    });
}

void ImportacaoDeArquivos::receber(std::vector<fs::path> arquivos) {
    --caminhando_;
    total += static_cast<int>(arquivos.size());
    fila_.insert(fila_.end(), arquivos.begin(), arquivos.end());
    if (agendado_) {
        emit("mudou");  // the batches already under way take these too
        return;
    }
    proximoLote();
}

void ImportacaoDeArquivos::proximoLote() {
    agendado_ = false;
    if (fila_.empty()) {
        emit("mudou");
        return;
    }
    std::vector<fs::path> lote;
    while (!fila_.empty() && lote.size() < kLote) {
        lote.push_back(std::move(fila_.front()));
        fila_.pop_front();
    }
    const int n = static_cast<int>(lote.size());
    // One batch at a time: the collection reads its files on its worker and
    // takes them in on the UI loop; the next batch goes when this one is in.
    agendado_ = true;
    biblioteca_.adicionarSemEsperar(std::move(lote), [this, vivo = vivo_.sinal(), n](const auto& adicionadas) {
        if (!vivo) return;
        feitos += n;
        novas += static_cast<int>(adicionadas.size());
        proximoLote();
    });
}

std::string ImportacaoDeArquivos::progresso() const {
    if (!importando()) return {};
    return "Importando " + std::to_string(feitos) + " de " + std::to_string(total) + " músicas...";
}

}  // namespace zunda::app
