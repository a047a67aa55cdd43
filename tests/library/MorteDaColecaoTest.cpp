// The collection killed at random moments: a child imports, edits cues and
// removes tracks, printing each operation it saved, and is killed with SIGKILL
// over and over. After each kill the database must pass SQLite's own integrity
// check and hold every save the child had seen acknowledged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

#include "ArquivosDeAudio.h"
#include "ColecaoCanonica.h"
#include "ProcessoFilho.h"
#include "Sinais.h"
#include "TempDir.h"
#include "library/banco/BancoDeFaixas.h"

using namespace zunda;
namespace zt = zunda::testing;
using zt::ColecaoCanonica;

namespace {

std::string integridade(const std::filesystem::path& banco) {
    sqlite3* db = nullptr;
    std::string r = "não abriu";
    if (sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

// What the store holds, checking on the way that every waveform set reads back.
ColecaoCanonica guardada(const std::filesystem::path& banco) {
    library::BancoDeFaixas b(banco);
    ColecaoCanonica c;
    for (const library::Faixa& f : b.lerTodas()) {
        c[f.chave] = zt::canonica(f);
        if (f.temOndas) {
            EXPECT_TRUE(b.lerOndas(f.chave).has_value()) << f.chave;
        }
    }
    return c;
}

std::string nomeDoArquivo(const std::string& chave) {
    return chave.substr(0, chave.find('|'));
}

}  // namespace

TEST(MorteDaColecao, EveryAcknowledgedSaveSurvivesSigkill) {
    zt::TempDir tmp;
    const std::filesystem::path musicas = tmp.path() / "musicas";
    std::filesystem::create_directories(musicas);
    for (int i = 0; i < 20; ++i)
        zt::gravar(musicas / ("faixa-" + std::to_string(i) + ".wav"),
                   zt::wav16({zt::seno(220.0 + 10 * i, 0.05, 44100)}, 44100));
    const std::filesystem::path banco = tmp.path() / "colecao.sqlite3";
    { library::BancoDeFaixas criar(banco); }

    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rng(semente);
    auto iniciar = [&] {
        return std::make_unique<zt::ProcessoFilho>(
            std::vector<std::string>{ZUNDA_FILHO_DA_COLECAO, banco.string(), musicas.string(), std::to_string(rng())});
    };
    // How long the child takes to start and save once here (a sanitizer build
    // starts slowly): the kills fall from its start to well into its saves.
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto filho = iniciar();
        while (filho->lerPor(std::chrono::milliseconds(2)) &&
               std::none_of(filho->linhas().begin(), filho->linhas().end(),
                            [](const std::string& l) { return l.rfind("ok ", 0) == 0; })) {
        }
    }
    const auto janela = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) +
                        std::chrono::milliseconds(100);

    ColecaoCanonica antes = guardada(banco);  // the store as the last check found it
    int operacoesSalvas = 0;
    for (int rodada = 0; rodada < 100; ++rodada) {
        auto processo = iniciar();
        zt::ProcessoFilho& filho = *processo;
        filho.lerPor(std::chrono::microseconds(std::uniform_int_distribution<long>(0, janela.count())(rng)));
        filho.matar();

        // The last acknowledged collection, and the tracks the operation in flight may have touched.
        ColecaoCanonica esperada = antes;
        ColecaoCanonica lista;
        std::set<std::string> emVoo;
        for (const std::string& l : filho.linhas()) {
            if (l.rfind("vou ", 0) == 0) {
                // "vou N nome nome…"; the music files' names hold no blanks.
                std::istringstream partes(l.substr(4));
                std::string numero, nome;
                partes >> numero;
                emVoo.clear();
                while (partes >> nome)
                    emVoo.insert(nome);
                lista.clear();
            } else if (l.rfind("f ", 0) == 0) {
                const std::string linha = l.substr(2);
                lista[linha.substr(0, linha.find('\t'))] = linha;
            } else if (l.rfind("ok ", 0) == 0) {
                esperada = lista;
                emVoo.clear();
                ++operacoesSalvas;
            }
        }
        ASSERT_EQ(integridade(banco), "ok") << "rodada " << rodada;
        const ColecaoCanonica achada = guardada(banco);
        std::set<std::string> chaves;
        for (const auto& [c, _] : esperada)
            chaves.insert(c);
        for (const auto& [c, _] : achada)
            chaves.insert(c);
        for (const std::string& c : chaves) {
            const auto e = esperada.find(c);
            const auto a = achada.find(c);
            const std::string textoE = e == esperada.end() ? "(ausente)" : e->second;
            const std::string textoA = a == achada.end() ? "(ausente)" : a->second;
            if (textoE == textoA) continue;
            EXPECT_TRUE(emVoo.count(nomeDoArquivo(c))) << "rodada " << rodada << ": esperava\n"
                                                       << textoE << "\nachei\n"
                                                       << textoA;
        }
        if (HasFailure()) return;
        antes = achada;
    }
    // The kills landed among saves, not only before the first one.
    EXPECT_GT(operacoesSalvas, 100);
}
