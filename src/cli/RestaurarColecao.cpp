#include "cli/RestaurarColecao.h"

#include <ostream>

#include "cli/Argumentos.h"
#include "cli/Plataforma.h"
#include "library/Biblioteca.h"
#include "library/banco/BancoDeFaixas.h"
#include "platform/Dispatcher.h"
#include "platform/Pastas.h"

namespace zunda::cli {

int restaurarColecao(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"banco"}, {"mesmo-assim"});
    if (!a.erro.empty() || !a.posicionais.empty()) {
        erros << "restaurar-colecao: " << (a.erro.empty() ? "não quero arquivos, só --banco" : a.erro) << "\n"
              << "uso: zunda-cli restaurar-colecao [--banco ARQ] [--mesmo-assim]\n";
        return 2;
    }
    const std::filesystem::path banco = a.opcao("banco").value_or(platform::caminhoDoBanco());
    std::filesystem::path guardado;
    try {
        guardado = library::BancoDeFaixas::restaurarCopiaBoa(banco, a.tem("mesmo-assim"));
    } catch (const std::exception& e) {
        erros << "restaurar-colecao: " << e.what() << "\n";
        return 1;
    }
    if (!guardado.empty()) saida << "O banco antigo ficou guardado em " << guardado.string() << ".\n";
    // Read back as every verb reads it: the count says what came back.
    platform::ManualDispatcher ui;
    library::Biblioteca::Opcoes opcoes = opcoesDaColecao(banco);
    opcoes.analisarFila = false;
    library::Biblioteca b(ui, opcoes);
    const int lidas = b.restaurar();
    if (!b.falhaDoBanco().empty()) {
        erros << "restaurar-colecao: a cópia foi posta no lugar, mas " << b.falhaDoBanco() << "\n";
        return 1;
    }
    saida << "Pus de volta a cópia boa da coleção, com " << lidas << " música(s).\n";
    return 0;
}

}  // namespace zunda::cli
