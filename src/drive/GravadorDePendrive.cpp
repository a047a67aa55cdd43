#include "drive/GravadorDePendrive.h"

#include <algorithm>
#include <vector>

#include "drive/ImpressaoDigital.h"

namespace zunda::drive {

namespace {

constexpr std::size_t kBloco = 1 << 20;  // bytes per read when copying music

void copiarDe(platform::ArquivoDeEntrada& de, platform::ArquivoDeSaida& para, std::uint64_t esperado) {
    std::vector<std::uint8_t> bloco(kBloco);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t n = de.ler(bloco);
        if (n == 0) break;
        total += n;
        if (total > esperado) break;
        para.escrever(std::span(bloco).first(n));
    }
    if (total != esperado) throw platform::ErroDeArquivo("o arquivo de origem mudou de tamanho durante a cópia");
}

}  // namespace

std::optional<std::filesystem::path> comporCaminho(const std::filesystem::path& raiz, std::string_view caminho) {
    if (caminho.find('\\') != std::string_view::npos || caminho.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t inicio = caminho.find_first_not_of('/');
    const std::string_view resto = inicio == std::string_view::npos ? std::string_view{} : caminho.substr(inicio);
    for (std::size_t i = 0; i <= resto.size();) {
        const std::size_t fim = std::min(resto.find('/', i), resto.size());
        const std::string_view parte = resto.substr(i, fim - i);
        if (parte == "." || parte == "..") return std::nullopt;
        i = fim + 1;
    }
    const std::filesystem::path relativo(resto);
    if (relativo.is_absolute() || relativo.has_root_name()) return std::nullopt;
    return raiz / relativo;
}

std::string nomeDaCopiaDeSeguranca(std::int64_t segundos) {
    return std::string(kPrefixoDaCopia) + std::to_string(segundos < 0 ? 0 : segundos);
}

Bytes lerConferido(platform::SistemaDeArquivos& fs, const std::filesystem::path& arquivo, const Conferir& conferir) {
    std::unique_ptr<platform::ArquivoDeEntrada> entrada = fs.abrir(arquivo);
    const std::uint64_t tamanho = fs.tamanho(arquivo);
    auto encher = [&](Bytes& bytes, std::size_t desde) {
        while (desde < bytes.size()) {
            const std::size_t n = entrada->ler(std::span(bytes).subspan(desde));
            if (n == 0) break;
            desde += n;
        }
        bytes.resize(desde);
    };
    // The first page first: a file whose header or size is impossible is
    // refused before it takes its size in memory.
    Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(tamanho, 4096)));
    encher(bytes, 0);
    if (conferir) conferir(bytes, tamanho);
    const std::size_t lidos = bytes.size();
    bytes.resize(static_cast<std::size_t>(tamanho));
    encher(bytes, lidos);
    return bytes;
}

GravadorDePendrive::GravadorDePendrive(platform::SistemaDeArquivos& fs, std::filesystem::path raiz, Relogio agora)
    : fs_(fs), jaula_(fs.confinadoEm(raiz)), raiz_(std::move(raiz)), agora_(std::move(agora)) {
    if (jaula_) pendrive_ = jaula_.get();
}

std::filesystem::path GravadorDePendrive::preparar(std::string_view caminho) {
    const std::optional<std::filesystem::path> destino = comporCaminho(raiz_, caminho);
    if (!destino) throw platform::ErroDeArquivo("caminho inválido");
    // Folders below the drive are created, never the drive's own folder: when the
    // drive is gone, its mount point must not become a folder on the computer's disk.
    if (!pendrive_->existe(raiz_))
        throw platform::ErroDeArquivo("a pasta " + raiz_.string() + " não existe (o pendrive foi tirado?)");
    if (destino->has_parent_path()) criarPastas(destino->parent_path());
    if (destino->filename() == "export.pdb" && pendrive_->existe(*destino)) guardarCopia(*destino);
    return *destino;
}

void GravadorDePendrive::criarPastas(const std::filesystem::path& pasta) {
    std::vector<std::filesystem::path> novas;
    for (std::filesystem::path p = pasta; p != raiz_ && p.has_relative_path() && !pendrive_->existe(p);
         p = p.parent_path())
        novas.push_back(p);
    if (novas.empty()) return;
    pendrive_->criarPastas(pasta);
    // A new folder is an entry of the folder above it: until that one is
    // flushed, a power loss takes the new folder and everything written in it,
    // while the database flushed later still names those files.
    for (auto p = novas.rbegin(); p != novas.rend(); ++p)
        pendrive_->sincronizarPasta(p->parent_path());
}

void GravadorDePendrive::gravarComSeguranca(const std::filesystem::path& destino, const Conteudo& conteudo) {
    const std::filesystem::path pasta = destino.parent_path();
    const std::filesystem::path temporario = pasta / (std::string(kPrefixoTemporario) + destino.filename().string());
    try {
        std::unique_ptr<platform::ArquivoDeSaida> saida = pendrive_->criar(temporario);
        conteudo(*saida);
        saida->sincronizar();
        saida->fechar();
        pendrive_->renomear(temporario, destino);
    } catch (...) {
        pendrive_->remover(temporario);
        throw;
    }
    pendrive_->sincronizarPasta(pasta);
}

void GravadorDePendrive::guardarCopia(const std::filesystem::path& banco) {
    const std::filesystem::path pasta = banco.parent_path();
    const std::string base = nomeDaCopiaDeSeguranca(agora_());
    // Two exports within one second must not replace the first one's backup.
    std::filesystem::path copia = pasta / base;
    for (int n = 2; pendrive_->existe(copia); ++n)
        copia = pasta / (base + "-" + std::to_string(n));
    const std::uint64_t tamanho = pendrive_->tamanho(banco);
    gravarComSeguranca(copia, [&](platform::ArquivoDeSaida& saida) {
        std::unique_ptr<platform::ArquivoDeEntrada> entrada = pendrive_->abrir(banco);
        copiarDe(*entrada, saida, tamanho);
    });
    copia_ = copia;
}

void GravadorDePendrive::gravar(std::string_view caminho, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path destino = preparar(caminho);
    gravarComSeguranca(destino, [&](platform::ArquivoDeSaida& saida) { saida.escrever(bytes); });
}

void GravadorDePendrive::copiar(std::string_view caminho, const std::filesystem::path& origem, std::uint64_t tamanho) {
    std::unique_ptr<platform::ArquivoDeEntrada> entrada = fs_.abrir(origem);
    const std::filesystem::path destino = preparar(caminho);
    gravarComSeguranca(destino, [&](platform::ArquivoDeSaida& saida) { copiarDe(*entrada, saida, tamanho); });
}

std::filesystem::path GravadorDePendrive::noPendrive(std::string_view caminho) const {
    const std::optional<std::filesystem::path> arquivo = comporCaminho(raiz_, caminho);
    if (!arquivo) throw platform::ErroDeArquivo("caminho inválido");
    return *arquivo;
}

Bytes GravadorDePendrive::ler(std::string_view caminho, const Conferir& conferir) {
    return lerConferido(*pendrive_, noPendrive(caminho), conferir);
}

bool GravadorDePendrive::existe(std::string_view caminho) {
    return pendrive_->existe(noPendrive(caminho));
}

std::uint64_t GravadorDePendrive::tamanho(std::string_view caminho) {
    return pendrive_->tamanho(noPendrive(caminho));
}

std::uint64_t GravadorDePendrive::impressao(std::string_view caminho, std::uint64_t tamanho) {
    std::unique_ptr<platform::ArquivoDeEntrada> entrada = pendrive_->abrir(noPendrive(caminho));
    return impressaoDoArquivo(*entrada, tamanho);
}

bool GravadorDePendrive::igualA(std::string_view caminho, const std::filesystem::path& origem, std::uint64_t tamanho) {
    std::unique_ptr<platform::ArquivoDeEntrada> aqui = pendrive_->abrir(noPendrive(caminho));
    std::unique_ptr<platform::ArquivoDeEntrada> la = fs_.abrir(origem);
    std::vector<std::uint8_t> a(kBloco), b(kBloco);
    std::uint64_t total = 0;
    auto encher = [](platform::ArquivoDeEntrada& e, std::vector<std::uint8_t>& v) {
        std::size_t n = 0;
        while (n < v.size()) {
            const std::size_t k = e.ler(std::span(v).subspan(n));
            if (k == 0) break;
            n += k;
        }
        return n;
    };
    for (;;) {
        const std::size_t n = encher(*aqui, a), m = encher(*la, b);
        if (n != m || !std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin())) return false;
        total += n;
        if (n < kBloco || total > tamanho) break;
    }
    return total == tamanho;
}

std::optional<std::int64_t> GravadorDePendrive::modificado(std::string_view caminho) {
    return pendrive_->modificado(noPendrive(caminho));
}

std::vector<platform::ItemDaPasta> GravadorDePendrive::listar(std::string_view pasta) {
    return pendrive_->listar(noPendrive(pasta));
}

void GravadorDePendrive::remover(std::string_view caminho) {
    const std::filesystem::path arquivo = noPendrive(caminho);
    pendrive_->remover(arquivo);
    if (pendrive_->existe(arquivo)) throw platform::ErroDeArquivo("não consegui apagar " + std::string(caminho));
    pendrive_->sincronizarPasta(arquivo.parent_path());
}

void GravadorDePendrive::removerPastaVazia(std::string_view pasta) noexcept {
    const std::optional<std::filesystem::path> p = comporCaminho(raiz_, pasta);
    if (p && *p != raiz_) pendrive_->removerPasta(*p);
}

platform::Volume GravadorDePendrive::volume() {
    return pendrive_->volume(raiz_);
}

std::unique_ptr<platform::Trava> GravadorDePendrive::travar() {
    return pendrive_->travar(raiz_);
}

}  // namespace zunda::drive
