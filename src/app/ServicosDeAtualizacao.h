#pragma once
// What the self-update needs from the outside world, put together for the
// window program: libcurl (with room for a whole package and time for a slow
// line), OpenSSL, libarchive, the POSIX file system, the settings record
// "rezodiz.atualizacao" over the build's defaults, and the installation the
// running program belongs to.
//
// Thread rules: UI thread only.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "atualizacao/Atualizador.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"
#include "platform/curl/ClienteHttpCurl.h"
#include "platform/libarchive/DesempacotadorLibarchive.h"
#include "platform/openssl/CriptoOpenSsl.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::app {

class ServicosDeAtualizacao {
public:
    using Relancar = std::function<void(const std::filesystem::path& programa)>;
    // `executavel`: the running program's real path; `relancar` is called once
    // an update is installed (the program quits and starts it).
    ServicosDeAtualizacao(platform::Dispatcher& ui, platform::KeyValueStore& config,
                          const std::filesystem::path& executavel, Relancar relancar);
    atualizacao::Atualizador& atualizador() { return atualizador_; }

    // The build's defaults (-DZUNDA_SERVIDOR_DE_ATUALIZACAO, -DZUNDA_CHAVE_DE_ATUALIZACAO) with this program's version.
    static atualizacao::Configuracao padrao();

private:
    platform::ClienteHttpCurl http_;
    platform::CriptoOpenSsl cripto_;
    platform::DesempacotadorLibarchive desempacotador_;
    platform::SistemaDeArquivosPosix arquivos_;
    atualizacao::Atualizador atualizador_;  // last: goes first, before what it uses
};

// Replaces this process with `programa`, given `argumentos` (without the
// program's name). Returns only when that failed, with the status to exit
// with, after saying so on standard error. Main thread, once the event loop
// has ended and everything is torn down.
int relancar(const std::filesystem::path& programa, const std::vector<std::string>& argumentos);

}  // namespace zunda::app
