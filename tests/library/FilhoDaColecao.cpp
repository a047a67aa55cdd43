// The child of the collection's kill test: opens the collection in the given
// database and, until it is killed, imports, edits cues (with a new set of
// waveforms, as an analysis would) and removes tracks at random. Before each
// operation it prints "vou N CHAVE…" (the tracks it may touch); once the
// operation is saved (the store's thread has written it) it prints its whole collection ("f " + one canonical line
// per track) and then "ok N".
//
// filho_da_colecao BANCO PASTA_DE_MUSICAS SEMENTE

#include <cstdio>
#include <iostream>
#include <random>

#include "ColecaoCanonica.h"
#include "PlataformaDeTeste.h"
#include "library/Biblioteca.h"
#include "platform/Dispatcher.h"

using namespace zunda;

namespace {

std::shared_ptr<const library::OndasCdj> ondasAleatorias(std::mt19937& rng) {
    auto o = std::make_shared<library::OndasCdj>();
    const std::size_t pontos = 50 + rng() % 2000;
    o->prev400.h.assign(400, static_cast<std::uint8_t>(rng() % 32));
    o->prev400.w.assign(400, static_cast<std::uint8_t>(rng() % 8));
    o->detalhe.h.assign(pontos, static_cast<std::uint8_t>(rng() % 32));
    o->detalhe.w.assign(pontos, static_cast<std::uint8_t>(rng() % 8));
    o->cor.assign(pontos, {1, 2, 3, static_cast<std::uint8_t>(rng() % 32)});
    return o;
}

// Writes go to the store's thread: an operation is saved once they are done.
void imprimir(library::Biblioteca& b, int n) {
    b.esperarOBanco();
    for (const auto& f : b.faixas())
        std::cout << "f " << testing::canonica(*f) << "\n";
    std::cout << "ok " << n << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::filesystem::path pasta = argv[2];
    std::mt19937 rng(static_cast<unsigned>(std::stoul(argv[3])));
    std::vector<std::filesystem::path> musicas;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        musicas.push_back(e.path());
    std::sort(musicas.begin(), musicas.end());

    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes;
    opcoes.banco = argv[1];
    opcoes.analisarFila = false;
    library::Biblioteca b(ui, zunda::testes::comPlataforma(opcoes));
    if (!b.temBanco()) return 3;
    b.restaurar();

    for (int n = 1;; ++n) {
        const int op = static_cast<int>(rng() % 10);
        const auto& faixas = b.faixas();
        if (faixas.empty() || (op < 4 && faixas.size() < 12)) {
            std::vector<std::filesystem::path> novas;
            for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k)
                novas.push_back(musicas[rng() % musicas.size()]);
            std::cout << "vou " << n;
            for (const auto& p : novas)
                std::cout << " " << p.filename().string();
            std::cout << std::endl;
            b.adicionar(novas);
        } else if (op < 8) {
            const std::shared_ptr<library::Faixa> f = faixas[rng() % faixas.size()];
            std::cout << "vou " << n << " " << f->arquivo << std::endl;
            f->hotCues.clear();
            for (int k = 1 + static_cast<int>(rng() % 8), hot = 1; hot <= k; ++hot)
                f->hotCues.push_back({hot, static_cast<double>(rng() % 300000) / 7.0, hot == 1 ? "Intro" : ""});
            f->memoria = {{static_cast<double>(rng() % 1000)}};
            f->cuesAuto = false;
            f->estado = library::kPronta;
            f->bpm = 60 + static_cast<double>(rng() % 12000) / 100.0;
            f->ondas = ondasAleatorias(rng);
            f->temOndas = true;
            if (!b.guardar(*f)) return 4;
        } else {
            const std::shared_ptr<library::Faixa> f = faixas[rng() % faixas.size()];
            std::cout << "vou " << n << " " << f->arquivo << std::endl;
            b.remover(f);
        }
        if (!b.erroDoBanco().empty()) return 5;
        imprimir(b, n);
    }
}
