#include "library/banco/BancoDeFaixas.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_map>

#include "library/OndasCompactas.h"

namespace zunda::library {

using nlohmann::json;
using platform::BancoSqlite;
using platform::ComandoSql;
using platform::ErroDoBanco;

namespace {

// Version 1: the first schema.
void criarV1(BancoSqlite& db) {
    db.exec(R"sql(
        CREATE TABLE IF NOT EXISTS faixas (
            chave TEXT PRIMARY KEY NOT NULL,
            ordem INTEGER NOT NULL,
            caminho TEXT NOT NULL,
            arquivo TEXT NOT NULL,
            tamanho INTEGER NOT NULL,
            modificado_ms INTEGER NOT NULL,
            titulo TEXT NOT NULL,
            artista TEXT NOT NULL,
            album TEXT NOT NULL,
            genero TEXT NOT NULL,
            bitrate INTEGER NOT NULL,
            sample_rate INTEGER NOT NULL,
            estado TEXT NOT NULL,
            bpm REAL NOT NULL,
            primeiro_ms REAL NOT NULL,
            tom_nome TEXT,
            tom_tonica INTEGER,
            tom_menor INTEGER,
            tom_camelot TEXT,
            tom_confianca REAL,
            duracao REAL NOT NULL,
            hot_cues TEXT NOT NULL,
            memoria TEXT NOT NULL,
            cues_auto INTEGER,
            energia INTEGER NOT NULL,
            secoes TEXT NOT NULL,
            ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS faixas_ordem ON faixas (ordem);
        CREATE TABLE IF NOT EXISTS ondas (
            chave TEXT PRIMARY KEY NOT NULL REFERENCES faixas (chave) ON DELETE CASCADE,
            dados BLOB NOT NULL
        );
    )sql");
}

// Version 2: the file's format as the decoder found it, year and track number.
void criarV2(BancoSqlite& db) {
    db.exec(R"sql(
        ALTER TABLE faixas ADD COLUMN conteiner TEXT NOT NULL DEFAULT '';
        ALTER TABLE faixas ADD COLUMN codec TEXT NOT NULL DEFAULT '';
        ALTER TABLE faixas ADD COLUMN bits INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE faixas ADD COLUMN ano INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE faixas ADD COLUMN numero_da_faixa INTEGER NOT NULL DEFAULT 0;
    )sql");
}

// Version 3: the integrated loudness (LUFS; NULL until measured).
void criarV3(BancoSqlite& db) {
    db.exec("ALTER TABLE faixas ADD COLUMN loudness REAL;");
}

// Version 4: bar 1 and whether the tempo drifts (older records: unknown, and steady).
void criarV4(BancoSqlite& db) {
    db.exec(R"sql(
        ALTER TABLE faixas ADD COLUMN compasso_ms REAL;
        ALTER TABLE faixas ADD COLUMN tempo_varia INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE faixas ADD COLUMN variacao_bpm REAL NOT NULL DEFAULT 0;
    )sql");
}

// Version 5: playlists and their folders. `pai` 0 is the top of the tree (no
// foreign key: a tree written in one change may name a folder written after
// it); an entry goes with its playlist and with its track.
void criarV5(BancoSqlite& db) {
    db.exec(R"sql(
        CREATE TABLE listas (
            id INTEGER PRIMARY KEY,
            pai INTEGER NOT NULL,
            posicao INTEGER NOT NULL,
            pasta INTEGER NOT NULL,
            nome TEXT NOT NULL
        );
        CREATE TABLE entradas (
            lista INTEGER NOT NULL REFERENCES listas (id) ON DELETE CASCADE,
            posicao INTEGER NOT NULL,
            chave TEXT NOT NULL REFERENCES faixas (chave) ON DELETE CASCADE,
            PRIMARY KEY (lista, posicao),
            UNIQUE (lista, chave)
        );
        CREATE INDEX entradas_por_chave ON entradas (chave);
    )sql");
}

// Version 6: the DJ's colour, rating and comment of a track.
void criarV6(BancoSqlite& db) {
    db.exec(R"sql(
        ALTER TABLE faixas ADD COLUMN cor INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE faixas ADD COLUMN nota INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE faixas ADD COLUMN comentario TEXT NOT NULL DEFAULT '';
    )sql");
}

// Version 7: a grid the analysis keeps (set by hand or imported).
void criarV7(BancoSqlite& db) {
    db.exec("ALTER TABLE faixas ADD COLUMN grade_fixa INTEGER NOT NULL DEFAULT 0;");
}

// grade_fixa's bits: kept by the analysis (any bit set), and locked against edits.
constexpr std::int64_t kGradeFixa = 1;
constexpr std::int64_t kGradeTravada = 2;

// Step i takes the schema from version i to i + 1.
const std::vector<std::function<void(BancoSqlite&)>>& migracoes() {
    static const std::vector<std::function<void(BancoSqlite&)>> passos = {criarV1, criarV2, criarV3, criarV4,
                                                                          criarV5, criarV6, criarV7};
    return passos;
}

// A cue's colour is written only when it has one: older programs read the list as before.
void comCor(json& o, const std::optional<std::uint32_t>& cor) {
    if (cor) o["cor"] = *cor;
}

std::optional<std::uint32_t> corDe(const json& o) {
    const auto it = o.find("cor");
    if (it == o.end() || !it->is_number_unsigned()) return std::nullopt;
    return static_cast<std::uint32_t>(it->get<std::uint64_t>() & 0xFFFFFF);
}

std::string hotCuesJson(const std::vector<HotCue>& cues) {
    json a = json::array();
    for (const HotCue& c : cues) {
        json o = {{"hot", c.hot}, {"ms", c.ms}, {"nome", c.nome}};
        comCor(o, c.cor);
        a.push_back(std::move(o));
    }
    return a.dump();
}

std::string memoriaJson(const std::vector<MemoriaCue>& cues) {
    json a = json::array();
    for (const MemoriaCue& c : cues) {
        json o = {{"ms", c.ms}};
        if (!c.nome.empty()) o["nome"] = c.nome;
        comCor(o, c.cor);
        a.push_back(std::move(o));
    }
    return a.dump();
}

std::string secoesJson(const std::vector<Secao>& secoes) {
    json a = json::array();
    for (const Secao& s : secoes)
        a.push_back({{"ms", s.ms}, {"nome", s.nome}});
    return a.dump();
}

// A damaged list (a file edited by hand) reads as empty rather than failing the restore.
json lista(const std::string& texto) {
    json a = json::parse(texto, nullptr, false);
    return a.is_array() ? a : json::array();
}

template <typename T>
T campo(const json& o, const char* nome, T padrao) {
    if (!o.is_object()) return padrao;
    auto it = o.find(nome);
    if (it == o.end()) return padrao;
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : padrao;
    } else {
        return it->is_number() ? it->template get<T>() : padrao;
    }
}

// How a state is stored: as it is, not at all (the row keeps its state, a new
// one is queued), or as a failure that does not replace a stored "pronta".
enum Gravacao : std::int64_t { comoEsta = 0, passageiro = 1, falha = 2 };

Gravacao gravacao(const std::string& estado) {
    if (estado == kAnalisando) return passageiro;
    return estado.rfind(kErro, 0) == 0 ? falha : comoEsta;
}

constexpr const char* kColunas =
    "chave, ordem, caminho, arquivo, tamanho, modificado_ms, titulo, artista, album, genero, bitrate, "
    "sample_rate, estado, bpm, primeiro_ms, tom_nome, tom_tonica, tom_menor, tom_camelot, tom_confianca, "
    "duracao, hot_cues, memoria, cues_auto, energia, secoes, ms, conteiner, codec, bits, ano, numero_da_faixa, "
    "loudness, compasso_ms, tempo_varia, variacao_bpm, cor, nota, comentario, grade_fixa";

}  // namespace

namespace {

// SQLite takes an empty name for a private temporary database: what the
// collection saved there would vanish when the program closes.
const std::filesystem::path& caminhoNaoVazio(const std::filesystem::path& arquivo) {
    if (arquivo.empty()) throw ErroDoBanco("o caminho do banco está vazio");
    return arquivo;
}

}  // namespace

BancoDeFaixas::BancoDeFaixas(const std::filesystem::path& arquivo) : db_(caminhoNaoVazio(arquivo)) {
    migrar();
    // Finds a free place fast (escrever); no schema change, so older versions read the file as before.
    if (db_.somenteLeitura()) return;
    try {
        db_.exec("CREATE INDEX IF NOT EXISTS faixas_por_ordem ON faixas (ordem)");
    } catch (const platform::ErroDoBanco&) {
        // Busy or refused: places are looked up without it.
    }
}

void BancoDeFaixas::migrar() {
    int versao = db_.userVersion();
    if (versao > kVersao) {
        throw ErroDoBanco("o banco " + db_.file().string() + " é de uma versão mais nova do Zunda DJ");
    }
    if (versao < kVersao && db_.somenteLeitura()) {
        throw ErroDoBanco("o banco " + db_.file().string() +
                          " é de uma versão mais antiga e não pode ser atualizado numa pasta só de leitura");
    }
    // Another program may open the same new file at once (two imports started
    // together): each step reads the version inside its own write transaction,
    // so a step the other already took is never run twice.
    while (versao < kVersao) {
        db_.transaction([&] {
            versao = db_.userVersion();
            if (versao >= kVersao) return;
            migracoes()[versao](db_);
            db_.setUserVersion(++versao);
        });
    }
}

std::vector<std::string> BancoDeFaixas::guardar(std::span<const Faixa* const> faixas) {
    dono_.exigir();
    std::vector<std::string> criadas;
    db_.transaction([&] { criadas = escrever(faixas); });
    return criadas;
}

void BancoDeFaixas::substituir(const std::string& antiga, const Faixa& f) {
    dono_.exigir();
    const Faixa* um = &f;
    db_.transaction([&] {
        if (antiga == f.chave) {
            escrever(std::span<const Faixa* const>(&um, 1));
            return;
        }
        // The entries would go with the old row: they are put back under the new key.
        std::vector<std::pair<std::int64_t, std::int64_t>> lugares;
        {
            ComandoSql st = db_.prepare("SELECT lista, posicao FROM entradas WHERE chave = ?");
            st.bind(1, antiga);
            while (st.step())
                lugares.emplace_back(st.integer(0), st.integer(1));
        }
        apagar(antiga);
        escrever(std::span<const Faixa* const>(&um, 1));
        ComandoSql poe = db_.prepare("INSERT OR IGNORE INTO entradas (lista, posicao, chave) VALUES (?, ?, ?)");
        for (const auto& [lista, posicao] : lugares) {
            poe.bind(1, lista).bind(2, posicao).bind(3, f.chave).run();
            poe.reset();
        }
    });
}

namespace {

// A track's place in the list is given once, when its row is first written, and
// kept. Another program writing the same file at once (a second import) may
// have given that place to another track: the new row then goes after the last.
const std::string kOrdemLivre =
    "CASE WHEN EXISTS (SELECT 1 FROM faixas WHERE ordem = ?2) "
    "THEN (SELECT MAX(ordem) + 1 FROM faixas) ELSE ?2 END";

}  // namespace

std::vector<std::string> BancoDeFaixas::escrever(std::span<const Faixa* const> faixas) {
    std::vector<std::string> criadas;
    // "analisando" leaves the stored state as it was: the next start then
    // re-queues what never finished.
    const std::string sql = std::string("INSERT INTO faixas (") + kColunas + ") VALUES (?1, " + kOrdemLivre +
                            ", ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                            "?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, "
                            "?37, ?38, ?39, ?40, ?41) "
                            "ON CONFLICT (chave) DO UPDATE SET caminho = excluded.caminho, "
                            "arquivo = excluded.arquivo, tamanho = excluded.tamanho, "
                            "modificado_ms = excluded.modificado_ms, titulo = excluded.titulo, "
                            "artista = excluded.artista, album = excluded.album, genero = excluded.genero, "
                            "bitrate = excluded.bitrate, sample_rate = excluded.sample_rate, "
                            "estado = CASE WHEN ?28 = 1 OR (?28 = 2 AND faixas.estado = 'pronta') "
                            "THEN faixas.estado ELSE excluded.estado END, "
                            "bpm = excluded.bpm, primeiro_ms = excluded.primeiro_ms, tom_nome = excluded.tom_nome, "
                            "tom_tonica = excluded.tom_tonica, tom_menor = excluded.tom_menor, "
                            "tom_camelot = excluded.tom_camelot, tom_confianca = excluded.tom_confianca, "
                            "duracao = excluded.duracao, hot_cues = excluded.hot_cues, memoria = excluded.memoria, "
                            "cues_auto = excluded.cues_auto, energia = excluded.energia, secoes = excluded.secoes, "
                            "ms = excluded.ms, conteiner = excluded.conteiner, codec = excluded.codec, "
                            "bits = excluded.bits, ano = excluded.ano, numero_da_faixa = excluded.numero_da_faixa, "
                            "loudness = excluded.loudness, compasso_ms = excluded.compasso_ms, "
                            "tempo_varia = excluded.tempo_varia, variacao_bpm = excluded.variacao_bpm, "
                            "cor = excluded.cor, nota = excluded.nota, comentario = excluded.comentario, "
                            "grade_fixa = excluded.grade_fixa";
    {
        ComandoSql linha = db_.prepare(sql);
        ComandoSql poeOndas = db_.prepare("INSERT OR REPLACE INTO ondas (chave, dados) VALUES (?, ?)");
        ComandoSql tiraOndas = db_.prepare("DELETE FROM ondas WHERE chave = ?");
        // Every transaction here is BEGIN IMMEDIATE: no other connection writes
        // between this look and the row's write, so "not there" means ours creates it.
        ComandoSql existe = db_.prepare("SELECT 1 FROM faixas WHERE chave = ?");
        for (const Faixa* f : faixas) {
            existe.bind(1, f->chave);
            if (!existe.step()) criadas.push_back(f->chave);
            existe.reset();
            const Gravacao comoGravar = gravacao(f->estado);
            linha.bind(1, f->chave)
                .bind(2, static_cast<std::int64_t>(f->ordem))
                .bind(3, f->caminho)
                .bind(4, f->arquivo)
                .bind(5, static_cast<std::int64_t>(f->tamanho))
                .bind(6, static_cast<std::int64_t>(f->modificadoMs))
                .bind(7, f->titulo)
                .bind(8, f->artista)
                .bind(9, f->album)
                .bind(10, f->genero)
                .bind(11, static_cast<std::int64_t>(f->bitrate))
                .bind(12, static_cast<std::int64_t>(f->sampleRate))
                .bind(13, comoGravar == passageiro ? std::string(kNaFila) : f->estado)
                .bind(14, f->bpm)
                .bind(15, f->primeiroMs);
            if (f->tom) {
                linha.bind(16, f->tom->nome)
                    .bind(17, static_cast<std::int64_t>(f->tom->tonica))
                    .bind(18, static_cast<std::int64_t>(f->tom->menor ? 1 : 0))
                    .bind(19, f->tom->camelot)
                    .bind(20, f->tom->confianca);
            } else {
                for (int i = 16; i <= 20; ++i)
                    linha.bindNull(i);
            }
            linha.bind(21, f->duracao).bind(22, hotCuesJson(f->hotCues)).bind(23, memoriaJson(f->memoria));
            if (f->cuesAuto) {
                linha.bind(24, static_cast<std::int64_t>(*f->cuesAuto ? 1 : 0));
            } else {
                linha.bindNull(24);
            }
            linha.bind(25, static_cast<std::int64_t>(f->energia))
                .bind(26, secoesJson(f->secoes))
                .bind(27, static_cast<std::int64_t>(f->ms))
                .bind(28, static_cast<std::int64_t>(comoGravar))
                .bind(29, f->formato.conteiner)
                .bind(30, f->formato.codec)
                .bind(31, static_cast<std::int64_t>(f->formato.bits))
                .bind(32, static_cast<std::int64_t>(f->ano))
                .bind(33, static_cast<std::int64_t>(f->numeroDaFaixa))
                .bind(36, static_cast<std::int64_t>(f->tempoVaria ? 1 : 0))
                .bind(37, f->variacaoBpm)
                .bind(38, static_cast<std::int64_t>(f->cor))
                .bind(39, static_cast<std::int64_t>(f->nota))
                .bind(40, f->comentario)
                .bind(41, (f->gradeFixa ? kGradeFixa : 0) | (f->gradeTravada ? kGradeTravada : 0));
            if (f->loudness) {
                linha.bind(34, *f->loudness);
            } else {
                linha.bindNull(34);
            }
            if (f->compassoMs) {
                linha.bind(35, *f->compassoMs);
            } else {
                linha.bindNull(35);
            }
            linha.run();
            linha.reset();
            if (f->ondas) {
                const std::vector<std::uint8_t> blob = compactarOndas(*f->ondas);
                poeOndas.bind(1, f->chave).bindBlob(2, blob.data(), blob.size()).run();
                poeOndas.reset();
            } else if (!f->temOndas) {
                tiraOndas.bind(1, f->chave).run();
                tiraOndas.reset();
            }
        }
    }
    return criadas;
}

void BancoDeFaixas::apagar(const std::string& chave) {
    db_.prepare("DELETE FROM ondas WHERE chave = ?").bind(1, chave).run();
    db_.prepare("DELETE FROM entradas WHERE chave = ?").bind(1, chave).run();
    db_.prepare("DELETE FROM faixas WHERE chave = ?").bind(1, chave).run();
}

void BancoDeFaixas::remover(const std::string& chave) {
    dono_.exigir();
    db_.transaction([&] { apagar(chave); });
}

std::vector<Faixa> BancoDeFaixas::lerTodas() {
    dono_.exigir();
    conferirIntegridade();
    ComandoSql st = db_.prepare(std::string("SELECT ") + kColunas +
                                ", EXISTS (SELECT 1 FROM ondas o WHERE o.chave = f.chave) "
                                "FROM faixas f ORDER BY ordem, chave");
    std::vector<Faixa> todas;
    while (st.step()) {
        Faixa f;
        f.chave = st.text(0);
        f.ordem = st.integer(1);
        f.caminho = st.text(2);
        f.arquivo = st.text(3);
        f.tamanho = st.integer(4);
        f.modificadoMs = st.integer(5);
        f.titulo = st.text(6);
        f.artista = st.text(7);
        f.album = st.text(8);
        f.genero = st.text(9);
        f.bitrate = static_cast<int>(st.integer(10));
        f.sampleRate = static_cast<int>(st.integer(11));
        f.estado = st.text(12);
        f.bpm = st.real(13);
        f.primeiroMs = st.real(14);
        if (!st.isNull(15)) {
            Tom t;
            t.nome = st.text(15);
            t.tonica = static_cast<int>(st.integer(16));
            t.menor = st.integer(17) != 0;
            t.camelot = st.text(18);
            t.confianca = st.real(19);
            f.tom = std::move(t);
        }
        f.duracao = st.real(20);
        for (const json& c : lista(st.text(21))) {
            f.hotCues.push_back({campo(c, "hot", 1), campo(c, "ms", 0.0), campo(c, "nome", std::string()),
                                 c.is_object() ? corDe(c) : std::nullopt});
        }
        for (const json& c : lista(st.text(22))) {
            f.memoria.push_back(
                {campo(c, "ms", 0.0), campo(c, "nome", std::string()), c.is_object() ? corDe(c) : std::nullopt});
        }
        if (!st.isNull(23)) f.cuesAuto = st.integer(23) != 0;
        f.energia = static_cast<int>(st.integer(24));
        for (const json& s : lista(st.text(25))) {
            f.secoes.push_back({campo(s, "ms", 0.0), campo(s, "nome", std::string())});
        }
        f.ms = static_cast<int>(st.integer(26));
        f.formato.conteiner = st.text(27);
        f.formato.codec = st.text(28);
        f.formato.bits = static_cast<int>(st.integer(29));
        f.formato.taxa = f.sampleRate;
        f.ano = static_cast<int>(st.integer(30));
        f.numeroDaFaixa = static_cast<int>(st.integer(31));
        if (!st.isNull(32)) f.loudness = st.real(32);
        if (!st.isNull(33)) f.compassoMs = st.real(33);
        f.tempoVaria = st.integer(34) != 0;
        f.variacaoBpm = st.real(35);
        f.cor = static_cast<int>(st.integer(36));
        f.nota = static_cast<int>(st.integer(37));
        f.comentario = st.text(38);
        f.gradeFixa = st.integer(39) != 0;
        f.gradeTravada = (st.integer(39) & kGradeTravada) != 0;
        f.temOndas = st.integer(40) != 0;
        todas.push_back(std::move(f));
    }
    return todas;
}

std::vector<ListaDeReproducao> BancoDeFaixas::lerListas() {
    dono_.exigir();
    std::vector<ListaDeReproducao> listas;
    std::unordered_map<std::int64_t, std::size_t> indice;
    {
        ComandoSql st = db_.prepare("SELECT id, pai, posicao, pasta, nome FROM listas ORDER BY pai, posicao, id");
        while (st.step()) {
            ListaDeReproducao l;
            l.id = st.integer(0);
            l.pai = st.integer(1);
            l.posicao = static_cast<int>(st.integer(2));
            l.pasta = st.integer(3) != 0;
            l.nome = st.text(4);
            indice.emplace(l.id, listas.size());
            listas.push_back(std::move(l));
        }
    }
    ComandoSql st = db_.prepare("SELECT lista, chave FROM entradas ORDER BY lista, posicao");
    while (st.step()) {
        const auto it = indice.find(st.integer(0));
        if (it != indice.end()) listas[it->second].faixas.push_back(st.text(1));
    }
    return listas;
}

void BancoDeFaixas::mudarListas(const MudancaDeListas& m) {
    dono_.exigir();
    if (m.vazia()) return;
    db_.transaction([&] {
        ComandoSql apaga = db_.prepare("DELETE FROM listas WHERE id = ?");
        for (const std::int64_t id : m.apagar) {
            apaga.bind(1, id).run();
            apaga.reset();
        }
        ComandoSql no = db_.prepare(
            "INSERT INTO listas (id, pai, posicao, pasta, nome) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (id) DO UPDATE SET pai = excluded.pai, posicao = excluded.posicao, "
            "pasta = excluded.pasta, nome = excluded.nome");
        ComandoSql limpa = db_.prepare("DELETE FROM entradas WHERE lista = ?");
        // A track that is not stored (its own write failed) is left out rather than failing the list.
        ComandoSql entrada = db_.prepare(
            "INSERT OR IGNORE INTO entradas (lista, posicao, chave) "
            "SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM faixas WHERE chave = ?3)");
        for (const MudancaDeListas::No& n : m.gravar) {
            const ListaDeReproducao& l = n.lista;
            no.bind(1, l.id)
                .bind(2, l.pai)
                .bind(3, static_cast<std::int64_t>(l.posicao))
                .bind(4, static_cast<std::int64_t>(l.pasta ? 1 : 0))
                .bind(5, l.nome)
                .run();
            no.reset();
            if (!n.comFaixas) continue;
            limpa.bind(1, l.id).run();
            limpa.reset();
            std::int64_t posicao = 0;
            for (const std::string& chave : l.faixas) {
                entrada.bind(1, l.id).bind(2, posicao++).bind(3, chave).run();
                entrada.reset();
            }
        }
    });
}

namespace {

void conferir(BancoSqlite& db) {
    ComandoSql st = db.prepare("PRAGMA quick_check(1)");
    const std::string resposta = st.step() ? st.text(0) : std::string("sem resposta");
    if (resposta != "ok") throw ErroDoBanco("a conferência de integridade do SQLite falhou: " + resposta);
}

}  // namespace

void BancoDeFaixas::conferirIntegridade() {
    conferir(db_);
}

std::optional<OndasCdj> BancoDeFaixas::lerOndas(const std::string& chave) {
    dono_.exigir();
    ComandoSql st = db_.prepare("SELECT dados FROM ondas WHERE chave = ?");
    st.bind(1, chave);
    if (!st.step()) return std::nullopt;
    const std::vector<unsigned char> dados = st.blob(0);
    return expandirOndas(dados);
}

std::unique_ptr<ArmazemDeFaixas> BancoDeFaixas::abrir(const std::filesystem::path& arquivo) {
    return std::make_unique<BancoDeFaixas>(arquivo);
}

namespace fs = std::filesystem;

namespace {

fs::path comSufixo(const fs::path& p, const std::string& sufixo) {
    return fs::path(p.string() + sufixo);
}

// A name no other process picks at the same moment (two programs may start at once).
std::string sufixoUnico() {
    static std::atomic<unsigned> contador{0};
    std::random_device aleatorio;
    return "." + std::to_string(aleatorio()) + "-" + std::to_string(contador++);
}

// SQLite's files of one database: the file, its write-ahead log and its shared index.
constexpr const char* kPartes[] = {"", "-wal", "-shm"};

void apagarComPartes(const fs::path& arquivo) {
    std::error_code ec;
    for (const char* parte : kPartes)
        fs::remove(comSufixo(arquivo, parte), ec);
}

std::string dataLocal(fs::file_time_type quando, const char* formato) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(quando));
    std::tm local{};
    localtime_r(&t, &local);
    char texto[64];
    return std::string(texto, std::strftime(texto, sizeof texto, formato, &local));
}

// Checks `copia` (a file no one else uses) by opening it; it is left closed,
// with no journal beside it.
void conferirArquivo(const fs::path& copia) {
    BancoSqlite db(copia);
    conferir(db);
}

}  // namespace

fs::path BancoDeFaixas::caminhoDaCopiaBoa(const fs::path& arquivo) {
    return arquivo.parent_path() / (arquivo.stem().string() + ".copia-boa" + arquivo.extension().string());
}

bool BancoDeFaixas::guardarCopiaBoa(const fs::path& arquivo) {
    platform::exigirForaDaThreadDaUi();
    const fs::path copia = caminhoDaCopiaBoa(arquivo);
    std::error_code ec;
    const fs::file_time_type feita = fs::last_write_time(copia, ec);
    if (!ec && fs::file_time_type::clock::now() - feita < kIdadeDaCopia) return false;
    BancoSqlite db(arquivo);
    if (db.somenteLeitura()) return false;
    conferir(db);
    const fs::path temporaria = comSufixo(copia, sufixoUnico());
    try {
        db.copiarPara(temporaria);
        conferirArquivo(temporaria);
        fs::rename(temporaria, copia);
    } catch (const std::exception& e) {
        apagarComPartes(temporaria);
        throw ErroDoBanco(std::string("não guardei a cópia boa do banco: ") + e.what());
    }
    return true;
}

std::string BancoDeFaixas::comoVoltarACopia(const fs::path& arquivo) {
    const fs::path copia = caminhoDaCopiaBoa(arquivo);
    std::error_code ec;
    const fs::file_time_type feita = fs::last_write_time(copia, ec);
    if (ec || !fs::is_regular_file(copia, ec)) return {};
    return "há uma cópia boa dele de " + dataLocal(feita, "%d/%m/%Y às %H:%M") + " em " + copia.string() +
           ": para voltar a ela, feche o programa e rode «zunda-cli restaurar-colecao» (o banco danificado fica "
           "guardado ao lado, nada é apagado)";
}

fs::path BancoDeFaixas::restaurarCopiaBoa(const fs::path& arquivo, bool mesmoSemDano) {
    const fs::path copia = caminhoDaCopiaBoa(arquivo);
    std::error_code ec;
    if (!fs::is_regular_file(copia, ec)) throw ErroDoBanco("não há cópia boa do banco em " + copia.string());
    // The database is checked through a duplicate (with its log): opening the
    // damaged file itself could write into what is to be set aside as it is.
    bool danificado = true;
    if (fs::exists(arquivo, ec)) {
        const fs::path exame = comSufixo(arquivo, ".conferindo" + sufixoUnico());
        try {
            fs::copy_file(arquivo, exame);
            if (fs::exists(comSufixo(arquivo, "-wal"), ec))
                fs::copy_file(comSufixo(arquivo, "-wal"), comSufixo(exame, "-wal"));
            conferirArquivo(exame);
            danificado = false;
        } catch (const std::exception&) {
        }
        apagarComPartes(exame);
    }
    if (!danificado && !mesmoSemDano) {
        throw ErroDoBanco("o banco " + arquivo.string() +
                          " passa na conferência de integridade, não está danificado; nada foi mudado (para voltar "
                          "à cópia boa mesmo assim, perdendo o que mudou depois dela, use --mesmo-assim)");
    }
    // A duplicate, checked before anything moves: the copy itself stays as it is.
    const fs::path nova = comSufixo(arquivo, ".restaurando" + sufixoUnico());
    try {
        fs::copy_file(copia, nova, fs::copy_options::overwrite_existing);
        conferirArquivo(nova);
    } catch (const std::exception& e) {
        apagarComPartes(nova);
        throw ErroDoBanco("a cópia boa " + copia.string() + " não serve (" + e.what() + "); nada foi mudado");
    }
    fs::path guardado;
    if (fs::exists(arquivo, ec)) {
        guardado = comSufixo(arquivo, std::string(danificado ? ".danificado-" : ".antes-de-restaurar-") +
                                          dataLocal(fs::file_time_type::clock::now(), "%Y%m%d-%H%M%S"));
        for (int i = 2; fs::exists(guardado, ec); ++i)
            guardado = comSufixo(guardado, "-" + std::to_string(i));
        fs::rename(arquivo, guardado, ec);
        if (ec) {
            apagarComPartes(nova);
            throw ErroDoBanco("não consegui pôr " + arquivo.string() + " de lado: " + ec.message() +
                              "; nada foi mudado");
        }
        // The log goes with its file: replayed over the copy it would damage it again.
        if (fs::exists(comSufixo(arquivo, "-wal"), ec)) {
            fs::rename(comSufixo(arquivo, "-wal"), comSufixo(guardado, "-wal"), ec);
            if (ec) {
                const std::string porque = ec.message();
                fs::rename(guardado, arquivo, ec);
                apagarComPartes(nova);
                throw ErroDoBanco("não consegui pôr " + arquivo.string() + "-wal de lado: " + porque +
                                  "; nada foi mudado");
            }
        }
        // The shared index is rebuilt by the next opener; kept beside its log all the same.
        fs::rename(comSufixo(arquivo, "-shm"), comSufixo(guardado, "-shm"), ec);
    }
    fs::rename(nova, arquivo, ec);
    if (ec) {
        throw ErroDoBanco("pus " + arquivo.string() + " de lado em " + guardado.string() +
                          ", mas não consegui pôr a cópia no lugar: " + ec.message() + "; a cópia boa está em " +
                          copia.string());
    }
    return guardado;
}

}  // namespace zunda::library
