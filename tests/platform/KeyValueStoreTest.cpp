#include "platform/KeyValueStore.h"
#include "platform/Pastas.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

using namespace zunda::platform;

TEST(SqliteKeyValueStore, SurvivesAReopen) {
    zunda::testing::TempDir dir;
    const auto file = dir.path() / "banco.sqlite3";
    {
        SqliteKeyValueStore kv(file);
        EXPECT_FALSE(kv.get("radazeza.analise"));
        ASSERT_TRUE(kv.set("radazeza.analise", "{\"a\":1}"));
        ASSERT_TRUE(kv.set("rezodiz.mapa-aprendido", "x"));
        ASSERT_TRUE(kv.set("rezodiz.mapa-aprendido", "y"));  // overwrite, not a second row
        ASSERT_TRUE(kv.set("apagar", "z"));
        ASSERT_TRUE(kv.remove("apagar"));
    }
    SqliteKeyValueStore kv(file);
    EXPECT_EQ(kv.get("radazeza.analise"), "{\"a\":1}");
    EXPECT_EQ(kv.get("rezodiz.mapa-aprendido"), "y");
    EXPECT_FALSE(kv.get("apagar"));
    // Quotes and odd characters are data, never SQL.
    ASSERT_TRUE(kv.set("k'; DROP TABLE config; --", "v'\"\n"));
    EXPECT_EQ(kv.get("k'; DROP TABLE config; --"), "v'\"\n");
    EXPECT_EQ(kv.get("radazeza.analise"), "{\"a\":1}");
}

TEST(SqliteKeyValueStore, AFailedWriteIsReportedAndKeepsTheOldValue) {
    zunda::testing::TempDir dir;
    const auto file = dir.path() / "banco.sqlite3";
    SqliteKeyValueStore kv(file, 20);
    ASSERT_TRUE(kv.set("chave", "antigo"));
    BancoSqlite outro(file);
    outro.exec("BEGIN EXCLUSIVE");  // another writer holds the file past our wait
    EXPECT_FALSE(kv.set("chave", "novo"));
    EXPECT_FALSE(kv.lastError().empty());
    outro.exec("ROLLBACK");
    EXPECT_EQ(kv.get("chave"), "antigo");
    EXPECT_TRUE(kv.set("chave", "novo")) << "the store works again once the file is free";
}

TEST(SqliteKeyValueStore, AnUnopenableFileThrowsWithTheReason) {
    zunda::testing::TempDir dir;
    // A folder where the file should be.
    std::filesystem::create_directories(dir.path() / "pasta.sqlite3");
    EXPECT_THROW(SqliteKeyValueStore(dir.path() / "pasta.sqlite3"), ErroDoBanco);
}

TEST(PastaDeDados, TheEnvironmentOverridesTheFolder) {
    ::setenv("ZUNDA_DADOS", "/tmp/zunda-teste-dados", 1);
    EXPECT_EQ(caminhoDoBanco(), std::filesystem::path("/tmp/zunda-teste-dados/zunda-dj.sqlite3"));
    ::unsetenv("ZUNDA_DADOS");
    EXPECT_NE(pastaDeDados(), std::filesystem::path("/tmp/zunda-teste-dados"));
}

#ifndef __APPLE__
TEST(PastaDeDados, FollowsTheXdgDataHomeOnlyWhenItIsAbsolute) {
    ::unsetenv("ZUNDA_DADOS");
    const char* antes = std::getenv("XDG_DATA_HOME");
    const std::string guardado = antes ? antes : "";
    const std::filesystem::path casa = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-dados", 1);
    EXPECT_EQ(pastaDeDados(), std::filesystem::path("/tmp/xdg-dados/zunda-dj"));
    ::setenv("XDG_DATA_HOME", "relativa/dados", 1);
    if (!casa.empty()) {
        EXPECT_EQ(pastaDeDados(), casa / ".local/share/zunda-dj");
    }
    if (antes) {
        ::setenv("XDG_DATA_HOME", guardado.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}
#endif

namespace {

// Records which thread wrote, and refuses the keys it is told to.
class LojaQueAnota final : public KeyValueStore {
public:
    std::optional<std::string> get(const std::string& key) override { return dentro.get(key); }
    bool set(const std::string& key, const std::string& value) override {
        return anotar(key) && dentro.set(key, value);
    }
    bool remove(const std::string& key) override { return anotar(key) && dentro.remove(key); }

    MemoryKeyValueStore dentro;
    std::string recusar;
    std::vector<std::thread::id> threads;

private:
    bool anotar(const std::string& key) {
        threads.push_back(std::this_thread::get_id());
        if (key != recusar) return true;
        lastError_ = "disco cheio";
        return false;
    }
};

}  // namespace

TEST(AjustesSemEsperar, WritesGoToTheStoreOnAnotherThreadInOrderAndReadsAnswerAtOnce) {
    auto loja = std::make_unique<LojaQueAnota>();
    LojaQueAnota& dentro = *loja;
    ASSERT_TRUE(dentro.dentro.set("antes", "guardado"));
    AjustesSemEsperar ajustes(std::move(loja));
    EXPECT_EQ(ajustes.get("antes"), "guardado");
    EXPECT_FALSE(ajustes.get("nada"));
    ASSERT_TRUE(ajustes.set("chave", "1"));
    ASSERT_TRUE(ajustes.set("chave", "2"));
    ASSERT_TRUE(ajustes.set("nada", "agora"));
    ASSERT_TRUE(ajustes.remove("antes"));
    // From memory at once, whatever the worker has done so far.
    EXPECT_EQ(ajustes.get("chave"), "2");
    EXPECT_EQ(ajustes.get("nada"), "agora");
    EXPECT_FALSE(ajustes.get("antes"));
    ajustes.esperar();
    EXPECT_EQ(dentro.dentro.get("chave"), "2");
    EXPECT_EQ(dentro.dentro.get("nada"), "agora");
    EXPECT_FALSE(dentro.dentro.get("antes"));
    ASSERT_EQ(dentro.threads.size(), 4u);
    for (const auto& t : dentro.threads)
        EXPECT_NE(t, std::this_thread::get_id());
}

TEST(AjustesSemEsperar, ARefusedWriteIsToldByTheNextOne) {
    auto loja = std::make_unique<LojaQueAnota>();
    LojaQueAnota& dentro = *loja;
    dentro.recusar = "cheia";
    AjustesSemEsperar ajustes(std::move(loja));
    ASSERT_TRUE(ajustes.set("cheia", "x"));
    ajustes.esperar();
    EXPECT_EQ(ajustes.get("cheia"), "x") << "the value holds for the session";
    EXPECT_FALSE(ajustes.set("outra", "y"));
    EXPECT_EQ(ajustes.lastError(), "disco cheio");
    EXPECT_FALSE(ajustes.get("outra")) << "a write that returned false is not made";
    EXPECT_TRUE(ajustes.set("outra", "y")) << "told once";
    ajustes.esperar();
    EXPECT_EQ(dentro.dentro.get("outra"), "y");
}

TEST(AjustesSemEsperar, TheFollowerHearsOfEveryFailureAndOfTheWriteThatEndsThem) {
    auto loja = std::make_unique<LojaQueAnota>();
    LojaQueAnota& dentro = *loja;
    dentro.recusar = "cheia";
    AjustesSemEsperar ajustes(std::move(loja));
    std::vector<std::string> ouvidos;  // written by the worker, read after esperar()
    ajustes.seguirFalhas([&](const std::string& falha) { ouvidos.push_back(falha); });
    ASSERT_TRUE(ajustes.set("boa", "1"));
    ajustes.esperar();
    EXPECT_TRUE(ouvidos.empty()) << "a write that worked says nothing";
    ASSERT_TRUE(ajustes.set("cheia", "x"));
    ajustes.esperar();
    EXPECT_FALSE(ajustes.set("outra", "y"));  // told there too, and not made
    ASSERT_TRUE(ajustes.set("boa", "2"));
    ajustes.esperar();
    EXPECT_EQ(ouvidos, (std::vector<std::string>{"disco cheio", ""}));
    ajustes.seguirFalhas(nullptr);
    ASSERT_TRUE(ajustes.set("cheia", "z"));
    ajustes.esperar();
    EXPECT_EQ(ouvidos.size(), 2u) << "no longer followed";
}

TEST(AjustesSemEsperar, WritesStillWaitingReachTheFileOnDestruction) {
    zunda::testing::TempDir dir;
    const auto file = dir.path() / "banco.sqlite3";
    {
        AjustesSemEsperar ajustes(std::make_unique<SqliteKeyValueStore>(file));
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(ajustes.set("chave" + std::to_string(i % 5), std::to_string(i)));
    }
    SqliteKeyValueStore kv(file);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(kv.get("chave" + std::to_string(k)), std::to_string(45 + k));
}
