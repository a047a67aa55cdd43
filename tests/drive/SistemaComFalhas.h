#pragma once
// A file system that forwards to the real one and fails where a test says: the
// Nth file created, written, flushed or renamed. A yanked drive keeps failing
// every call after its first failure. The drive's kind and free space can be
// injected.
//
// Power loss: the Nth change (a folder made, a file created, written, flushed,
// renamed or removed, a folder flushed) never happens and nothing after it
// does; then perderONaoSincronizado() puts on the disk what a device keeps:
// a file's bytes as of its last flush, and a folder's entries (a new file or
// folder, a rename, a removal) as of that folder's last flush. Paths untouched
// since the test began count as flushed.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
    bool arrancado = false;   // after the first failure, everything fails with EIO
    int cortarEnergiaEm = 0;  // 1-based count of changes; 0 never
    int mudancas = 0;         // changes made or tried so far

    std::optional<platform::Volume> volumeInjetado;  // what volume() answers, when set
    std::optional<std::string> tipoInjetado;         // the kind volume() answers, the rest real

    int criados = 0;
    std::vector<std::string> renomeados;  // final names, in order

    bool caiu() const { return caido_; }

    void criarPastas(const std::filesystem::path& p) override {
        vivo();
        std::vector<std::filesystem::path> novas;
        for (std::filesystem::path a = normal(p); a.has_relative_path() && !real_.existe(a); a = a.parent_path())
            novas.push_back(a);
        if (!novas.empty()) mudar();
        for (const std::filesystem::path& a : novas)
            acompanhar(a);
        real_.criarPastas(p);
        for (const std::filesystem::path& a : novas)
            atual_[a] = std::make_shared<Inode>(Inode{.pasta = true});
    }
    bool existe(const std::filesystem::path& p) override { return real_.existe(p); }
    std::uint64_t tamanho(const std::filesystem::path& p) override {
        vivo();
        return real_.tamanho(p);
    }
    std::optional<std::int64_t> modificado(const std::filesystem::path& p) override { return real_.modificado(p); }
    std::unique_ptr<platform::ArquivoDeSaida> criar(const std::filesystem::path& p) override {
        vivo();
        mudar();
        const int n = ++criados;
        if (n == falharAoCriar) falhar();
        acompanhar(p);
        auto saida = std::make_unique<Saida>(*this, real_.criar(p), n);
        std::shared_ptr<Inode>& inode = atual_[normal(p)];
        if (!inode || inode->pasta) inode = std::make_shared<Inode>();
        inode->atual.clear();  // emptied, though what was flushed stays on the device until the next flush
        saida->inode = inode;
        return saida;
    }
    std::unique_ptr<platform::ArquivoDeEntrada> abrir(const std::filesystem::path& p) override {
        vivo();
        return real_.abrir(p);
    }
    void renomear(const std::filesystem::path& de, const std::filesystem::path& para) override {
        vivo();
        mudar();
        if (static_cast<int>(renomeados.size()) + 1 == falharAoRenomear) falhar();
        acompanhar(de);
        acompanhar(para);
        real_.renomear(de, para);
        renomeados.push_back(para.filename().string());
        atual_[normal(para)] = std::exchange(atual_[normal(de)], nullptr);
    }
    void sincronizarPasta(const std::filesystem::path& p) override {
        vivo();
        mudar();
        real_.sincronizarPasta(p);
        for (auto& [caminho, inode] : atual_)
            if (caminho.parent_path() == normal(p)) duravel_[caminho] = inode;
    }
    void remover(const std::filesystem::path& p) noexcept override {
        if (semEnergia()) return;
        ++mudancas;
        if (mudancas == cortarEnergiaEm) {
            semEnergia_ = caido_ = true;
            return;
        }
        acompanhar(p);
        real_.remover(p);
        if (!real_.existe(p)) atual_[normal(p)] = nullptr;
    }
    void removerPasta(const std::filesystem::path& p) noexcept override {
        if (!semEnergia()) real_.removerPasta(p);
    }

    bool semEnergia() const { return semEnergia_; }

    // After a power loss: the disk as the device kept it (see above).
    void perderONaoSincronizado() {
        namespace fs = std::filesystem;
        auto sobrevive = [&](const fs::path& p) {
            for (fs::path a = p; a.has_relative_path(); a = a.parent_path()) {
                const auto it = duravel_.find(a);
                if (it != duravel_.end() && !it->second) return false;
            }
            return true;
        };
        for (const auto& [caminho, inode] : atual_) {
            std::error_code ec;
            if (inode && inode->pasta && !sobrevive(caminho)) fs::remove_all(caminho, ec);
        }
        for (const auto& [caminho, inode] : duravel_) {
            if (inode && inode->pasta) continue;
            if (!inode || !sobrevive(caminho)) {
                std::error_code ec;
                fs::remove(caminho, ec);
                continue;
            }
            std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(inode->sincronizado.data()),
                      static_cast<std::streamsize>(inode->sincronizado.size()));
        }
    }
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
    // A file's or folder's contents, under whatever names it has.
    struct Inode {
        bool pasta = false;
        std::vector<std::uint8_t> atual;         // written so far
        std::vector<std::uint8_t> sincronizado;  // as of the last flush
    };

    class Saida final : public platform::ArquivoDeSaida {
    public:
        Saida(SistemaComFalhas& dono, std::unique_ptr<platform::ArquivoDeSaida> real, int n)
            : dono_(dono), real_(std::move(real)), n_(n) {}
        void escrever(std::span<const std::uint8_t> b) override {
            dono_.vivo();
            dono_.mudar();
            if (n_ == dono_.falharAoEscrever) {
                real_->escrever(b.first(b.size() / 2));  // half of it reached the device
                inode->atual.insert(inode->atual.end(), b.begin(), b.begin() + b.size() / 2);
                dono_.falhar();
            }
            real_->escrever(b);
            inode->atual.insert(inode->atual.end(), b.begin(), b.end());
        }
        void sincronizar() override {
            dono_.vivo();
            dono_.mudar();
            if (n_ == dono_.falharAoSincronizar) dono_.falhar();
            real_->sincronizar();
            inode->sincronizado = inode->atual;
        }
        void fechar() override {
            if (!dono_.semEnergia()) real_->fechar();
        }

        std::shared_ptr<Inode> inode;

    private:
        SistemaComFalhas& dono_;
        std::unique_ptr<platform::ArquivoDeSaida> real_;
        int n_;
    };

    void vivo() const {
        if (caido_) throw platform::ErroDeArquivo(platform::descricaoDoErro(EIO));
    }
    // One change more; the one the power is cut at never happens, nor any after it.
    void mudar() {
        if (++mudancas != cortarEnergiaEm) return;
        semEnergia_ = caido_ = true;
        throw platform::ErroDeArquivo(platform::descricaoDoErro(EIO));
    }
    // From the first change on, the path's names are followed: what the disk
    // held then counts as flushed.
    static std::filesystem::path normal(const std::filesystem::path& p) {
        std::filesystem::path n = p.lexically_normal();
        return n.has_filename() ? n : n.parent_path();
    }
    void acompanhar(const std::filesystem::path& p) {
        const std::filesystem::path n = normal(p);
        if (atual_.count(n)) return;
        std::shared_ptr<Inode> inode;
        std::error_code ec;
        if (std::filesystem::is_directory(n, ec)) {
            inode = std::make_shared<Inode>(Inode{.pasta = true});
        } else if (std::filesystem::is_regular_file(n, ec)) {
            std::ifstream in(n, std::ios::binary);
            inode = std::make_shared<Inode>();
            inode->sincronizado.assign(std::istreambuf_iterator<char>(in), {});
            inode->atual = inode->sincronizado;
        }
        atual_[n] = duravel_[n] = inode;
    }

    [[noreturn]] void falhar() {
        if (arrancado) caido_ = true;
        throw platform::ErroDeArquivo(platform::descricaoDoErro(erro));
    }

    platform::SistemaDeArquivosPosix real_;
    bool caido_ = false;
    bool semEnergia_ = false;
    // Every path changed since the test began: what it names now, and what the device keeps.
    std::map<std::filesystem::path, std::shared_ptr<Inode>> atual_;
    std::map<std::filesystem::path, std::shared_ptr<Inode>> duravel_;
};

}  // namespace zunda::testing
