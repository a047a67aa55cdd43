#include "platform/KeyValueStore.h"
#include "platform/Pastas.h"
#include "platform/sqlite/SqliteKeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    Database outro(file);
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
    EXPECT_THROW(SqliteKeyValueStore(dir.path() / "pasta.sqlite3"), DatabaseError);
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
