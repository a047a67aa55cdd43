// The maker's key and signatures: our own readers and OpenSSL's Ed25519, over
// files made here and, when the tool is installed, by minisign itself.
#include "atualizacao/Assinatura.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "AtualizacaoDeTeste.h"
#include "TempDir.h"
#include "platform/openssl/CriptoOpenSsl.h"

namespace za = zunda::atualizacao;
namespace zp = zunda::platform;
namespace zt = zunda::testing;

namespace {

std::string texto(const std::string& base64) {
    const auto b = zp::deBase64(base64);
    return b ? std::string(b->begin(), b->end()) : std::string();
}

std::string emBase64(const std::string& t) {
    return zp::base64(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
}

std::string verificar(const std::string& chave, const std::string& assinatura, const std::string& pacote) {
    zp::CriptoOpenSsl cripto;
    const auto k = za::lerChavePublica(chave);
    const auto a = za::lerAssinatura(assinatura);
    if (!k || !a) return "ilegível";
    return za::verificar(cripto, *k, *a, pacote);
}

std::string lerArquivo(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(Assinatura, TheKeySettingIsTheTwoLineFileIn152Characters) {
    zt::ChavesDeTeste chaves;
    const std::string publica = chaves.publica();
    EXPECT_EQ(publica.size(), 152u);
    EXPECT_TRUE(texto(publica).starts_with("untrusted comment: minisign public key "));
    const auto k = za::lerChavePublica(publica);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->id, chaves.id());
}

TEST(Assinatura, EveryFormOfAGoodSignatureVerifies) {
    zt::ChavesDeTeste chaves;
    const std::string pacote = zt::pacoteDeTeste("0.2.0", "linux-x86_64");
    for (bool resumo : {true, false}) {
        for (const auto& confiavel : {std::optional<std::string>(), std::optional<std::string>("file:pacote.tar.gz")}) {
            EXPECT_EQ(verificar(chaves.publica(), chaves.assinar(pacote, resumo, confiavel), pacote), "")
                << resumo << " " << confiavel.has_value();
        }
    }
}

TEST(Assinatura, RefusesEveryChangeAndEveryOtherKey) {
    zt::ChavesDeTeste chaves, outras, falsarias;
    falsarias.usarId(chaves.id());  // another key that claims the maker's id
    const std::string pacote = zt::pacoteDeTeste("0.2.0", "linux-x86_64");
    std::string alterado = pacote;
    alterado[alterado.size() / 2] ^= 0x20;
    const std::string boa = chaves.assinar(pacote, true, "timestamp:1");
    std::string comentarioAlterado = texto(boa);
    comentarioAlterado.replace(comentarioAlterado.find("timestamp:1"), 11, "timestamp:2");

    const std::tuple<const char*, std::string, std::string, const char*> casos[] = {
        {"package changed", boa, alterado, "não confere"},
        {"package cut short", boa, pacote.substr(0, pacote.size() - 1), "não confere"},
        {"signature changed", zt::assinaturaAlterada(boa, 40), pacote, "não confere"},
        {"digest switched off (ED to Ed)", zt::assinaturaAlterada(boa, 1, 0x20), pacote, "não confere"},
        {"another key", outras.assinar(pacote), pacote, "outra chave"},
        {"another key with the maker's id", falsarias.assinar(pacote), pacote, "não confere"},
        {"trusted comment changed", emBase64(comentarioAlterado), pacote, "comentário"},
    };
    for (const auto& [nome, assinatura, bytes, motivo] : casos) {
        EXPECT_NE(verificar(chaves.publica(), assinatura, bytes).find(motivo), std::string::npos) << nome;
    }
}

TEST(Assinatura, MalformedFilesAreNotRead) {
    zt::ChavesDeTeste chaves;
    const std::string publica = texto(chaves.publica());
    const std::string assinatura = texto(chaves.assinar("x", true, "t"));
    const std::string linha2 = publica.substr(publica.find('\n') + 1);
    const std::string semComentario = "comment: x\n" + linha2;
    EXPECT_FALSE(za::lerChavePublica("não é base64"));
    EXPECT_FALSE(za::lerChavePublica(emBase64(semComentario)));
    EXPECT_FALSE(za::lerChavePublica(emBase64(publica + "mais uma linha\n")));
    EXPECT_FALSE(za::lerChavePublica(chaves.assinar("x")));  // a signature is not a key
    EXPECT_FALSE(za::lerAssinatura(chaves.publica()));       // nor a key a signature
    // Three lines: the trusted comment without its signature.
    EXPECT_FALSE(za::lerAssinatura(emBase64(assinatura.substr(0, assinatura.rfind('\n', assinatura.size() - 2) + 1))));
    EXPECT_FALSE(za::lerAssinatura(emBase64("untrusted comment: x\nRWQ=\n")));
}

TEST(Assinatura, ReadsWhatTheMinisignToolMakes) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    zt::TempDir t;
    const auto p = [&](const char* nome) { return (t.path() / nome).string(); };
    ASSERT_EQ(std::system(("minisign -G -W -p " + p("k.pub") + " -s " + p("k.key") + " >/dev/null 2>&1").c_str()), 0);
    const std::string pacote = zt::pacoteDeTeste("0.2.0", "linux-x86_64");
    std::ofstream(p("pacote.tar.gz"), std::ios::binary) << pacote;
    for (const char* legado : {"", "-l "}) {
        const std::string cmd = std::string("minisign -S ") + legado + "-s " + p("k.key") + " -m " +
                                p("pacote.tar.gz") + " -x " + p("pacote.minisig") + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string chave = emBase64(lerArquivo(p("k.pub")));
        const std::string assinatura = emBase64(lerArquivo(p("pacote.minisig")));
        EXPECT_TRUE(za::lerChavePublica(chave));  // its comment's length varies with the key's id
        EXPECT_EQ(verificar(chave, assinatura, pacote), "") << legado;
        EXPECT_NE(verificar(chave, assinatura, pacote + "x"), "") << legado;
    }
}
