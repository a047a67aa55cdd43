// The self-update's readers of what comes from the network, on any bytes:
// the manifest, the package's description, the key and signature files, the
// version texts and the package reader (listing, one file, a folder written
// out to a scratch folder). A value or nothing, never an exception or a crash,
// and nothing written outside the scratch folder. The first byte picks the reader.

#include <filesystem>

#include "Alvo.h"
#include "TempDir.h"
#include "atualizacao/Assinatura.h"
#include "atualizacao/Manifesto.h"
#include "atualizacao/Versao.h"
#include "platform/SistemaDeArquivos.h"
#include "platform/libarchive/DesempacotadorLibarchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    namespace za = zunda::atualizacao;
    zunda::fuzz::Leitor l(dados, tamanho);
    const int qual = l.byte() % 6;
    const std::string texto = l.texto();
    switch (qual) {
        case 0:
            if (const auto m = za::lerManifesto(texto)) {
                if (!za::lerVersao(m->versao)) std::abort();
                for (const auto& [plataforma, pacote] : m->plataformas)
                    if (pacote.url.empty() || pacote.assinatura.empty()) std::abort();
            }
            break;
        case 1:
            if (const auto d = za::lerDescricaoDoPacote(texto); d && (d->produto.empty() || d->versao.empty()))
                std::abort();
            break;
        case 2:
            (void)za::lerChavePublica(texto);
            break;
        case 3:
            (void)za::lerAssinatura(texto);
            break;
        case 4:
            if (const auto v = za::lerVersao(texto); v && za::comparar(*v, *v) != 0) std::abort();
            break;
        default: {
            zunda::platform::DesempacotadorLibarchive d;
            const auto entradas = d.entradas(texto);
            if (!entradas) break;
            for (const auto& e : *entradas)
                (void)d.lerArquivo(texto, e.caminho, 1 << 16);
            // Everything under the first entry's top folder, as an update takes its version folder.
            const std::string topo =
                entradas->empty() ? "" : entradas->front().caminho.substr(0, entradas->front().caminho.find('/'));
            zunda::testing::TempDir t;
            const auto destino = t.path() / "saida";
            try {
                d.extrair(texto, topo, destino);
            } catch (const zunda::platform::ErroDeArquivo&) {
            }
            // Nothing may land beside the destination.
            for (const auto& e : std::filesystem::directory_iterator(t.path()))
                if (e.path() != destino) std::abort();
            break;
        }
    }
    return 0;
}
