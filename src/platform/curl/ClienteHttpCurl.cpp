#include "platform/curl/ClienteHttpCurl.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/Texto.h"

namespace zunda::platform {

namespace {

struct Coleta {
    std::string corpo;
    std::map<std::string, std::string> cabecalhos;
    std::size_t limite = 0;
    bool grandeDemais = false;
    const std::atomic<bool>* parar = nullptr;
};

std::size_t aoReceberCorpo(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
    auto* c = static_cast<Coleta*>(usuario);
    const std::size_t bytes = tamanho * n;
    if (c->corpo.size() + bytes > c->limite) {
        c->grandeDemais = true;
        return 0;  // makes curl stop with a write error
    }
    c->corpo.append(dados, bytes);
    return bytes;
}

std::size_t aoReceberCabecalho(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
    auto* c = static_cast<Coleta*>(usuario);
    const std::string linha(dados, tamanho * n);
    // A new status line (after a 100 Continue) starts a new set of headers.
    if (linha.rfind("HTTP/", 0) == 0) c->cabecalhos.clear();
    const std::size_t doisPontos = linha.find(':');
    if (doisPontos != std::string::npos)
        c->cabecalhos[minusculas(aparado(linha.substr(0, doisPontos)))] = aparado(linha.substr(doisPontos + 1));
    return tamanho * n;
}

int aoProgredir(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Coleta*>(usuario)->parar->load() ? 1 : 0;
}

}  // namespace

ClienteHttpCurl::ClienteHttpCurl(Dispatcher& ui, Opcoes opcoes)
    : ui_(ui), opcoes_(opcoes), fila_([this](Trabalho& t) { executar(t); }) {
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ClienteHttpCurl::~ClienteHttpCurl() {
    parar_->store(true);
}

void ClienteHttpCurl::enviar(PedidoHttp pedido, AoResponder aoResponder) {
    fila_.enviar(Trabalho{std::move(pedido), std::move(aoResponder)});
}

void ClienteHttpCurl::executar(Trabalho& t) {
    RespostaHttp r;
    Coleta coleta;
    coleta.limite = opcoes_.maiorResposta;
    coleta.parar = parar_.get();
    char erro[CURL_ERROR_SIZE] = {};

    CURL* curl = curl_easy_init();
    curl_slist* cabecalhos = nullptr;
    if (!curl) {
        r.erro = "não consegui iniciar a rede";
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, t.pedido.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // A proxy from the environment serves the internet, never this machine.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, opcoes_.segundosParaConectar);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, opcoes_.segundosNoTotal);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, aoReceberCorpo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &coleta);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, aoReceberCabecalho);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &coleta);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, aoProgredir);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &coleta);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "ZundaDJ");
        for (const auto& [nome, valor] : t.pedido.cabecalhos)
            cabecalhos = curl_slist_append(cabecalhos, (nome + ": " + valor).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
        if (t.pedido.metodo == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.pedido.corpo.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.pedido.corpo.data());
        }
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            r.status = static_cast<int>(status);
            r.corpo = std::move(coleta.corpo);
            r.cabecalhos = std::move(coleta.cabecalhos);
        } else if (coleta.grandeDemais) {
            r.erro = "resposta grande demais";
        } else {
            r.erro = erro[0] ? erro : curl_easy_strerror(rc);
        }
        curl_slist_free_all(cabecalhos);
        curl_easy_cleanup(curl);
    }
    if (parar_->load()) return;
    ui_.post([resposta = std::move(r), aoResponder = std::move(t.aoResponder)]() mutable {
        aoResponder(std::move(resposta));
    });
}

}  // namespace zunda::platform
