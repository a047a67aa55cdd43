#include "app/ServicosDeAtualizacao.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "atualizacao/Manifesto.h"
#include "platform/VersaoDoPrograma.h"

#ifndef ZUNDA_SERVIDOR_DE_ATUALIZACAO
#define ZUNDA_SERVIDOR_DE_ATUALIZACAO ""
#endif
#ifndef ZUNDA_CHAVE_DE_ATUALIZACAO
#define ZUNDA_CHAVE_DE_ATUALIZACAO ""
#endif

namespace zunda::app {

namespace {

platform::ClienteHttpCurl::Opcoes opcoesDoDownload() {
    platform::ClienteHttpCurl::Opcoes o;
    o.segundosNoTotal = 30 * 60;
    o.maiorResposta = std::size_t{512} << 20;
    return o;
}

}  // namespace

atualizacao::Configuracao ServicosDeAtualizacao::padrao() {
    return {ZUNDA_SERVIDOR_DE_ATUALIZACAO, ZUNDA_CHAVE_DE_ATUALIZACAO, platform::versao(),
            atualizacao::plataformaDestePrograma()};
}

ServicosDeAtualizacao::ServicosDeAtualizacao(platform::Dispatcher& ui, platform::KeyValueStore& config,
                                             const std::filesystem::path& executavel, Relancar relancar)
    : http_(ui, opcoesDoDownload()),
      atualizador_({http_, cripto_, desempacotador_, arquivos_, ui, atualizacao::Instalacao::doExecutavel(executavel),
                    std::move(relancar)},
                   atualizacao::lerConfiguracao(config, padrao())) {}

int relancar(const std::filesystem::path& programa, const std::vector<std::string>& argumentos) {
    std::vector<std::string> textos{programa.string()};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (std::string& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::fprintf(stderr, "não consegui reabrir o Zunda DJ (%s): %s\n", argv[0], std::strerror(errno));
    return 1;
}

}  // namespace zunda::app
