#include "atualizacao/Atualizador.h"

#include <nlohmann/json.hpp>

#include "atualizacao/Manifesto.h"
#include "atualizacao/Versao.h"

namespace zunda::atualizacao {

namespace {

constexpr std::size_t kMaiorDescricao = 64 * 1024;

std::string semBarraNoFim(std::string u) {
    while (!u.empty() && u.back() == '/')
        u.pop_back();
    return u;
}

// "<top>/versoes/<v>/share/zunda-dj/pacote.json": the top folder and the version folder's name.
std::optional<std::pair<std::string, std::string>> lugarDaDescricao(std::string_view caminho) {
    const std::string_view fim = "/share/zunda-dj/pacote.json";
    if (!caminho.ends_with(fim)) return std::nullopt;
    caminho.remove_suffix(fim.size());
    const auto barra = caminho.find('/');
    if (barra == std::string_view::npos) return std::nullopt;
    const std::string_view topo = caminho.substr(0, barra);
    std::string_view resto = caminho.substr(barra + 1);
    if (!resto.starts_with("versoes/")) return std::nullopt;
    resto.remove_prefix(8);
    if (topo.empty() || resto.empty() || resto.find('/') != std::string_view::npos) return std::nullopt;
    return std::pair{std::string(topo), std::string(resto)};
}

}  // namespace

Configuracao lerConfiguracao(platform::KeyValueStore& kv, Configuracao padrao) {
    const auto texto = kv.get(kChave);
    if (!texto) return padrao;
    const auto j = nlohmann::json::parse(*texto, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return padrao;
    if (const auto s = j.find("servidor");
        s != j.end() && s->is_string() && platform::enderecoSeguro(s->get<std::string>()))
        padrao.servidor = s->get<std::string>();
    if (const auto k = j.find("chave"); k != j.end() && k->is_string()) padrao.chavePublica = k->get<std::string>();
    return padrao;
}

Atualizador::Atualizador(Dependencias d, Configuracao c)
    : d_(std::move(d)),
      config_(std::move(c)),
      chave_(lerChavePublica(config_.chavePublica)),
      fila_([](Trabalho& t) { t.aoTerminar(t.executar()); }) {
    config_.servidor = semBarraNoFim(config_.servidor);
}

Atualizador::~Atualizador() = default;

bool Atualizador::podeAtualizar() const {
    return d_.instalacao && chave_ && platform::enderecoSeguro(config_.servidor) &&
           lerVersao(config_.versaoEmExecucao).has_value();
}

void Atualizador::procurar(std::function<void(const Oferta&)> aoSaber) {
    if (!podeAtualizar()) return;
    platform::PedidoHttp pedido;
    pedido.url = config_.servidor + kCaminhoDoManifesto;
    pedido.cabecalhos = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    d_.http.enviar(std::move(pedido),
                   [this, vivo = vivo_.sinal(), aoSaber = std::move(aoSaber)](platform::RespostaHttp r) {
                       if (!vivo || !r.sucesso()) return;
                       const auto m = lerManifesto(r.corpo);
                       if (!m || !maisNova(m->versao, config_.versaoEmExecucao)) return;
                       const auto p = m->plataformas.find(config_.plataforma);
                       if (p == m->plataformas.end() || !platform::enderecoSeguro(p->second.url) ||
                           !lerAssinatura(p->second.assinatura))
                           return;
                       oferta_ = Pacote{p->second.url, p->second.assinatura, m->versao};
                       aoSaber(Oferta{m->versao, m->notas});
                   });
}

void Atualizador::atualizar(std::function<void(const std::string& motivo)> aoFalhar) {
    if (!oferta_ || !podeAtualizar()) return aoFalhar("nenhuma atualização oferecida");
    if (atualizando_) return;
    atualizando_ = true;
    const Pacote esperado = *oferta_;
    auto terminar = [this, vivo = vivo_.sinal(), aoFalhar](const std::string& motivo) {
        if (!vivo) return;
        atualizando_ = false;
        if (motivo.empty()) {
            d_.relancar(d_.instalacao->programa());
        } else {
            aoFalhar(motivo);
        }
    };
    platform::PedidoHttp pedido;
    pedido.url = esperado.url;
    d_.http.enviar(std::move(pedido), [this, vivo = vivo_.sinal(), esperado, terminar](platform::RespostaHttp r) {
        if (!vivo) return;
        if (!r.sucesso()) {
            terminar(r.status ? "o servidor respondeu " + std::to_string(r.status) + " ao baixar o pacote"
                              : "não consegui baixar o pacote: " + r.erro);
            return;
        }
        fila_.enviar(
            Trabalho{[this, pacote = std::move(r.corpo), esperado] { return verificarEInstalar(pacote, esperado); },
                     [ui = &d_.ui, terminar](const std::string& motivo) {
                         ui->post([terminar, motivo] { terminar(motivo); });
                     }});
    });
}

void Atualizador::confirmarInicio() {
    if (!d_.instalacao) return;
    fila_.enviar(Trabalho{[this] {
                              Instalacao i = *d_.instalacao;
                              i.confirmarInicio(config_.versaoEmExecucao);
                              return std::string();
                          },
                          [](const std::string&) {}});
}

std::string Atualizador::verificarEInstalar(const std::string& pacote, const Pacote& esperado) const {
    // The signature first: nothing reads the bytes before they are known to be the maker's.
    const auto assinatura = lerAssinatura(esperado.assinatura);
    if (!assinatura) return "assinatura ilegível";
    if (std::string erro = verificar(d_.cripto, *chave_, *assinatura, pacote); !erro.empty()) return erro;

    const auto entradas = d_.desempacotador.entradas(pacote);
    if (!entradas) return "pacote ilegível";
    std::optional<std::pair<std::string, std::string>> lugar;
    std::string caminho;
    for (const auto& e : *entradas) {
        auto l = lugarDaDescricao(e.caminho);
        if (!l || e.tipo != platform::EntradaDoPacote::Tipo::arquivo) continue;
        if (lugar) return "o pacote traz mais de uma versão";
        lugar = std::move(l);
        caminho = e.caminho;
    }
    if (!lugar) return "o pacote não traz a sua descrição";
    const auto texto = d_.desempacotador.lerArquivo(pacote, caminho, kMaiorDescricao);
    const auto descricao = texto ? lerDescricaoDoPacote(*texto) : std::nullopt;
    if (!descricao) return "a descrição do pacote é ilegível";
    if (descricao->produto != kProduto) return "o pacote é de outro programa: " + descricao->produto;
    if (descricao->plataforma != config_.plataforma)
        return "o pacote é para outra plataforma: " + descricao->plataforma;
    if (descricao->versao != lugar->second) return "a versão do pacote não confere com a sua pasta";
    if (!maisNova(descricao->versao, config_.versaoEmExecucao))
        return "o pacote (" + descricao->versao + ") não é mais novo que esta versão (" + config_.versaoEmExecucao +
               ")";
    if (descricao->versao != esperado.versao)
        return "o pacote (" + descricao->versao + ") não é a versão anunciada (" + esperado.versao + ")";

    try {
        Instalacao i = *d_.instalacao;
        i.instalar(pacote, lugar->first + "/versoes/" + lugar->second + "/", descricao->versao, d_.desempacotador,
                   d_.arquivos);
    } catch (const std::exception& e) {
        return std::string("não consegui instalar: ") + e.what();
    }
    return {};
}

}  // namespace zunda::atualizacao
