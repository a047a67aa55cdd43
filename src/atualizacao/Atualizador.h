#pragma once
// The program's self-update: asks the maker's server for a newer version,
// and on the user's word downloads it, checks it, installs it beside the
// current one and starts it.
//
// Design notes
// - Only an installation laid out by the self-updatable archive updates
//   itself (Instalacao::doExecutavel); a system package, a build folder, or a
//   program without a server or a readable key never asks anything.
// - Checking is silent: no answer, a bad answer, no newer version, no package
//   for this platform — all end the same way, with nothing; the next start
//   tries again.
// - The downloaded bytes are checked against the maker's key before anything
//   else reads them. Then the package's own signed description must name this
//   product, this platform and the offered version, newer than the running
//   one: a manifest cannot talk the program into an older or foreign package.
// - Verification and installation run on a worker; answers come back on the
//   UI thread through the dispatcher.
//
// Thread rules: UI thread only, every member; continuations are called on the
// UI thread, at most once, never after the object is destroyed.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "atualizacao/Assinatura.h"
#include "atualizacao/Instalacao.h"
#include "platform/ClienteHttp.h"
#include "platform/Cripto.h"
#include "platform/Desempacotador.h"
#include "platform/Dispatcher.h"
#include "platform/FilaDeTrabalho.h"
#include "platform/KeyValueStore.h"
#include "platform/SistemaDeArquivos.h"
#include "platform/Vivo.h"

namespace zunda::atualizacao {

// The key-value record holding the settings: {"servidor": "https://…", "chave": "<base64>"}.
inline constexpr const char* kChave = "rezodiz.atualizacao";

struct Configuracao {
    std::string servidor;      // the maker's server, "https://host[:porta][/base]"
    std::string chavePublica;  // base64 of the public key file (Assinatura.h), 152 characters
    std::string versaoEmExecucao;
    std::string plataforma;  // plataformaDestePrograma()
};

// `padrao` (the build's defaults) with the stored record's "servidor" and
// "chave" over it; a stored server that is neither https nor http on this
// machine is ignored.
Configuracao lerConfiguracao(platform::KeyValueStore& kv, Configuracao padrao);

class Atualizador {
public:
    struct Dependencias {
        platform::ClienteHttp& http;
        platform::Cripto& cripto;                  // used on the worker
        platform::Desempacotador& desempacotador;  // used on the worker only
        platform::SistemaDeArquivos& arquivos;     // used on the worker only
        platform::Dispatcher& ui;
        // Where this program runs from; nothing when it may not update itself.
        std::optional<Instalacao> instalacao;
        // Starts `programa` in this process's place (the program quits first).
        std::function<void(const std::filesystem::path& programa)> relancar;
    };
    struct Oferta {
        std::string versao;
        std::string notas;
    };

    Atualizador(Dependencias d, Configuracao c);
    ~Atualizador();
    Atualizador(const Atualizador&) = delete;
    Atualizador& operator=(const Atualizador&) = delete;

    // Self-updatable, with a usable server and a readable key.
    bool podeAtualizar() const;
    // Asks for a newer version; `aoSaber` only when there is one to offer.
    void procurar(std::function<void(const Oferta&)> aoSaber);
    // Downloads, verifies and installs the last offer, then calls relancar.
    // `aoFalhar` gets the reason when any step fails (nothing is installed then).
    void atualizar(std::function<void(const std::string& motivo)> aoFalhar);
    // This version has started: the one kept for the way back goes (on the worker).
    void confirmarInicio();

private:
    struct Pacote {
        std::string url;
        std::string assinatura;
        std::string versao;
    };
    // A job for the worker, which reads only members that never change after construction.
    struct Trabalho {
        std::function<std::string()> executar;  // empty text: done
        std::function<void(const std::string&)> aoTerminar;
    };
    std::string verificarEInstalar(const std::string& pacote, const Pacote& esperado) const;

    Dependencias d_;
    Configuracao config_;
    std::optional<ChavePublica> chave_;
    std::optional<Pacote> oferta_;
    bool atualizando_ = false;
    platform::Vivo vivo_;
    platform::FilaDeTrabalho<Trabalho> fila_;  // last: joined before the rest goes
};

}  // namespace zunda::atualizacao
