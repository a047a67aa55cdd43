#pragma once
// A file system that forwards to the real one and fails where a test says: the
// Nth file created, written, flushed or renamed. A yanked drive keeps failing
// every call after its first failure. The drive's kind and free space can be
// injected.

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/SistemaDeArquivos.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

namespace zunda::testing {

class SistemaComFalhas final : public platform::SistemaDeArquivos {
public:
    // 1-based counts of files created; 0 never fails.
    int falharAoCriar = 0;
    int falharAoEscrever = 0;  // after half of that file's first write
    int falharAoSincronizar = 0;
    int falharAoRenomear = 0;
    int erro = ENOSPC;
    bool arrancado = false;  // after the first failure, everything fails with EIO

    std::optional<platform::Volume> volumeInjetado;  // what volume() answers, when set
    std::optional<std::string> tipoInjetado;         // the kind volume() answers, the rest real

    int criados = 0;
    std::vector<std::string> renomeados;  // final names, in order

    bool caiu() const { return caido_; }

    void criarPastas(const std::filesystem::path& p) override {
        vivo();
        real_.criarPastas(p);
    }
    bool existe(const std::filesystem::path& p) override { return real_.existe(p); }
    std::uint64_t tamanho(const std::filesystem::path& p) override {
        vivo();
        return real_.tamanho(p);
    }
    std::optional<std::int64_t> modificado(const std::filesystem::path& p) override { return real_.modificado(p); }
    std::unique_ptr<platform::ArquivoDeSaida> criar(const std::filesystem::path& p) override {
        vivo();
        const int n = ++criados;
        if (n == falharAoCriar) falhar();
        return std::make_unique<Saida>(*this, real_.criar(p), n);
    }
    std::unique_ptr<platform::ArquivoDeEntrada> abrir(const std::filesystem::path& p) override {
        vivo();
        return real_.abrir(p);
    }
    void renomear(const std::filesystem::path& de, const std::filesystem::path& para) override {
        vivo();
        if (static_cast<int>(renomeados.size()) + 1 == falharAoRenomear) falhar();
        real_.renomear(de, para);
        renomeados.push_back(para.filename().string());
    }
    void sincronizarPasta(const std::filesystem::path& p) override {
        vivo();
        real_.sincronizarPasta(p);
    }
    void remover(const std::filesystem::path& p) noexcept override { real_.remover(p); }
    void removerPasta(const std::filesystem::path& p) noexcept override { real_.removerPasta(p); }
    std::vector<platform::ItemDaPasta> listar(const std::filesystem::path& p) override {
        vivo();
        return real_.listar(p);
    }
    platform::Volume volume(const std::filesystem::path& p) override {
        vivo();
        if (volumeInjetado) return *volumeInjetado;
        platform::Volume v = real_.volume(p);
        if (tipoInjetado) v.tipo = *tipoInjetado;
        return v;
    }

private:
    class Saida final : public platform::ArquivoDeSaida {
    public:
        Saida(SistemaComFalhas& dono, std::unique_ptr<platform::ArquivoDeSaida> real, int n)
            : dono_(dono), real_(std::move(real)), n_(n) {}
        void escrever(std::span<const std::uint8_t> b) override {
            dono_.vivo();
            if (n_ == dono_.falharAoEscrever) {
                real_->escrever(b.first(b.size() / 2));  // half of it reached the device
                dono_.falhar();
            }
            real_->escrever(b);
        }
        void sincronizar() override {
            dono_.vivo();
            if (n_ == dono_.falharAoSincronizar) dono_.falhar();
            real_->sincronizar();
        }
        void fechar() override { real_->fechar(); }

    private:
        SistemaComFalhas& dono_;
        std::unique_ptr<platform::ArquivoDeSaida> real_;
        int n_;
    };

    void vivo() const {
        if (caido_) throw platform::ErroDeArquivo(platform::descricaoDoErro(EIO));
    }
    [[noreturn]] void falhar() {
        if (arrancado) caido_ = true;
        throw platform::ErroDeArquivo(platform::descricaoDoErro(erro));
    }

    platform::SistemaDeArquivosPosix real_;
    bool caido_ = false;
};

}  // namespace zunda::testing
