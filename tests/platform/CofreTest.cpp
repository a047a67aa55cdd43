// Secrets in a file only the user reads, and the keyring-first store falling back to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/CofreComReserva.h"
#include "platform/sistema/CofreEmArquivo.h"

using namespace zunda::platform;

namespace {

// A keyring that fails (or works) as told.
class ChaveiroFalso final : public CofreDeSegredos {
public:
    bool falhar = false;
    CofreNaMemoria dentro;
    void ler(const std::string& n, AoLer a) override {
        if (falhar) return a(std::nullopt, "sem serviço de segredos");
        dentro.ler(n, a);
    }
    void gravar(const std::string& n, const std::string& v, AoGravar a) override {
        if (falhar) return a("sem serviço de segredos");
        dentro.gravar(n, v, a);
    }
    void apagar(const std::string& n, AoGravar a) override {
        if (falhar) return a("sem serviço de segredos");
        dentro.apagar(n, a);
    }
};

std::optional<std::string> lido(CofreDeSegredos& c, const std::string& nome) {
    std::optional<std::string> r;
    c.ler(nome, [&](std::optional<std::string> v, const std::string&) { r = v; });
    return r;
}

mode_t modo(const std::filesystem::path& p) {
    struct stat s {};
    ::stat(p.c_str(), &s);
    return s.st_mode & 0777;
}

}  // namespace

TEST(CofreEmArquivo, OnlyTheUserCanReadTheSecretAndNamesCannotLeaveTheFolder) {
    zunda::testing::TempDir dir;
    CofreEmArquivo c(dir.path());
    std::string erro = "?";
    c.gravar("rezodiz.spotify", "segredo\n\0com zero", [&](std::string e) { erro = e; });
    EXPECT_EQ(erro, "");
    EXPECT_EQ(lido(c, "rezodiz.spotify"), "segredo\n");
    EXPECT_EQ(modo(dir.path() / "segredos"), 0700u);
    EXPECT_EQ(modo(dir.path() / "segredos" / "rezodiz.spotify"), 0600u);
    c.gravar("rezodiz.spotify", "novo", nullptr);
    EXPECT_EQ(lido(c, "rezodiz.spotify"), "novo");
    EXPECT_EQ(modo(dir.path() / "segredos" / "rezodiz.spotify"), 0600u);

    for (const char* ruim : {"../fora", "a/b", "", ".oculto"}) {
        c.gravar(ruim, "x", [&](std::string e) { erro = e; });
        EXPECT_FALSE(erro.empty()) << ruim;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fora"));
    c.apagar("rezodiz.spotify", [&](std::string e) { erro = e; });
    EXPECT_EQ(erro, "");
    EXPECT_EQ(lido(c, "rezodiz.spotify"), std::nullopt);
}

TEST(CofreComReserva, FallsBackToTheFileWithANoticeAndMovesBackToTheKeyring) {
    zunda::testing::TempDir dir;
    auto chaveiro = std::make_unique<ChaveiroFalso>();
    ChaveiroFalso* k = chaveiro.get();
    CofreComReserva c(std::move(chaveiro), std::make_unique<CofreEmArquivo>(dir.path()));
    const auto arquivo = dir.path() / "segredos" / "s";

    k->falhar = true;
    c.gravar("s", "v1", nullptr);
    EXPECT_NE(c.aviso().find("arquivo só seu"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_EQ(lido(c, "s"), "v1");

    // The keyring answers again: the value moves there and the file copy goes.
    k->falhar = false;
    EXPECT_EQ(lido(c, "s"), "v1");  // still found in the file meanwhile
    c.gravar("s", "v2", nullptr);
    EXPECT_EQ(c.aviso(), "");
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_EQ(k->dentro.valores["s"], "v2");
    c.apagar("s", nullptr);
    EXPECT_EQ(lido(c, "s"), std::nullopt);
}
