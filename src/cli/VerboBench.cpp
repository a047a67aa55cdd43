// zunda-cli bench [--faixa ARQUIVO] [--carregamento] [--json]
//
// Renders 20 s per scenario through the decks' transport processor, offline and
// as fast as the machine allows, and prints how many times faster than real
// time that was; with --carregamento, times a track load instead: a file
// loaded on its own (decoding plus tempo analysis), and the same file as a
// collection record (`tocavelMs`: until it plays; `completoMs`: until the whole
// file is on the deck). Without --faixa it makes its own 128 BPM groove, so it
// runs anywhere.
#include "cli/VerboBench.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

#include "analysis/Analyzer.h"
#include "cli/Argumentos.h"
#include "cli/Json.h"
#include "cli/Plataforma.h"
#include "engine/AudioContext.h"
#include "engine/deck/BenchDoDeck.h"
#include "engine/deck/Deck.h"
#include "library/Biblioteca.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/KeyValueStore.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::cli {

namespace {

using Json = nlohmann::ordered_json;

// The scenarios run at 48 kHz, whatever the file's own rate.
constexpr int kTaxaDoBench = 48000;

std::string fixo(double v, int casas) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(casas) << v;
    return s.str();
}

double arredonda(double v, int casas) {
    const double f = std::pow(10.0, casas);
    return std::round(v * f) / f;
}

// Characters, not bytes: "núcleo" is six wide.
std::size_t largura(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A table with a header line, columns padded to their widest cell; the first
// column to the left, the rest to the right.
void tabela(std::ostream& saida, const std::vector<std::vector<std::string>>& linhas) {
    std::vector<std::size_t> w(linhas.front().size(), 0);
    for (const auto& l : linhas)
        for (std::size_t c = 0; c < l.size(); ++c)
            w[c] = std::max(w[c], largura(l[c]));
    for (const auto& l : linhas) {
        for (std::size_t c = 0; c < l.size(); ++c) {
            const std::string pad(w[c] - largura(l[c]), ' ');
            if (c > 0) saida << "  ";
            saida << (c == 0 ? l[c] + pad : pad + l[c]);
        }
        saida << "\n";
    }
}

Json json(const engine::ResultadoCenario& r) {
    return Json{{"cenario", r.cenario},
                {"ms", std::lround(r.ms)},
                {"x tempo real", arredonda(r.xTempoReal, 1)},
                {"CPU de 1 núcleo", fixo(r.cpu, 2) + "%"},
                {"rms", arredonda(r.rms, 4)},
                {"vale", r.vale}};
}

Json json(const engine::ResultadoCarregamento& r) {
    return Json{{"faixa", fixo(r.duracao, 1) + "s"},
                {"decodeMs", std::lround(r.decodeMs)},
                {"analiseMs", std::lround(r.analiseMs)},
                {"analisou", r.analisou},
                {"decode 5min (ms)", std::lround(r.decode5min)},
                {"análise 5min (ms)", std::lround(r.analise5min)}};
}

// The records as a table: keys as the header, values as JSON prints them.
void imprimir(std::ostream& saida, const Json& registros) {
    std::vector<std::vector<std::string>> linhas;
    std::vector<std::string> cabecalho;
    for (const auto& [k, v] : registros.front().items())
        cabecalho.push_back(k);
    linhas.push_back(cabecalho);
    for (const auto& r : registros) {
        std::vector<std::string> l;
        for (const auto& [k, v] : r.items())
            l.push_back(v.is_string() ? v.get<std::string>() : v.dump());
        linhas.push_back(l);
    }
    tabela(saida, linhas);
}

// 16-bit PCM WAV of the generated groove, for the load measurement.
bool gravarWav(const std::filesystem::path& p, const engine::AudioDaFaixa& t) {
    std::ofstream f(p, std::ios::binary);
    const auto nc = static_cast<std::uint32_t>(t.channels.size());
    const auto quadros = static_cast<std::uint32_t>(t.length());
    const std::uint32_t dados = quadros * nc * 2;
    const auto taxa = static_cast<std::uint32_t>(t.sampleRate);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        f.put(static_cast<char>(v));
        f.put(static_cast<char>(v >> 8));
    };
    f << "RIFF";
    u32(36 + dados);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(nc);
    u32(taxa);
    u32(taxa * nc * 2);
    u16(nc * 2);
    u16(16);
    f << "data";
    u32(dados);
    for (std::uint32_t i = 0; i < quadros; ++i)
        for (const auto& c : t.channels) {
            const float v = std::clamp(c[i], -1.0f, 1.0f);
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
        }
    return static_cast<bool>(f);
}

// The file as a record of a collection of its own (imported and analysed
// first, untimed, so the user's collection is never touched), then loaded as
// the window loads a record: the record's grid, its waveforms read from the
// store, decoding as it plays.
engine::ResultadoTocavel naColecao(const std::filesystem::path& arquivo, std::filesystem::path pasta) {
    engine::ResultadoTocavel r;
    std::error_code ec;
    const bool minha = pasta.empty();
    if (minha) {
        std::random_device rd;
        pasta = std::filesystem::temp_directory_path() / ("zunda-bench-colecao-" + std::to_string(rd()));
    }
    std::filesystem::create_directories(pasta, ec);
    {
        platform::ManualDispatcher ui;
        library::Biblioteca b(ui, opcoesDaColecao(pasta / "colecao.sqlite3"));
        b.restaurar();
        b.adicionar({arquivo});
        while (b.pendentes() > 0)
            if (ui.runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ui.runPending();
        const auto f = b.faixas().empty() ? nullptr : b.faixas().front();
        if (!f || !f->pronta()) {
            r.erro = "não consegui pôr " + arquivo.filename().string() +
                     " numa coleção: " + (f ? f->estado : std::string("o arquivo não entrou"));
        } else {
            engine::AudioContext ctx(engine::kSampleRate);
            platform::ManualClock clock;
            const platform::DecodificadorFFmpeg decodificador(static_cast<int>(ctx.sampleRate()));
            engine::Deck deck(ctx, "A", clock, ui, decodificador);
            auto t = std::make_shared<engine::FaixaDoDeck>();
            t->name = f->titulo;
            t->artist = f->artista;
            t->bpm = f->bpm > 0 ? f->bpm : 120;
            t->firstBeat = f->primeiroMs / 1000 * ctx.sampleRate();
            t->analyzed = f->bpm > 0;
            t->faixa = f->chave;
            r = engine::benchTocavel(deck, ui, f->caminho, std::move(t),
                                     [&] { b.ondas(*f, [](const std::shared_ptr<const library::OndasCdj>&) {}); });
        }
    }
    if (minha) std::filesystem::remove_all(pasta, ec);
    return r;
}

int carregamento(const Argumentos& a, std::ostream& saida, std::ostream& erros) {
    std::filesystem::path arquivo;
    std::filesystem::path temporaria;
    if (auto f = a.opcao("faixa")) {
        arquivo = *f;
    } else {
        std::random_device rd;
        temporaria = std::filesystem::temp_directory_path() / ("zunda-bench-" + std::to_string(rd()));
        std::error_code ec;
        std::filesystem::create_directories(temporaria, ec);
        arquivo = temporaria / "bench.wav";
        if (ec || !gravarWav(arquivo, *engine::grooveDeTeste(engine::kSampleRate))) {
            erros << "não consegui gravar a faixa de teste em " << temporaria.string() << "\n";
            return 1;
        }
    }
    erros << "medindo o carregamento de " << arquivo.filename().string() << "...\n";

    engine::ResultadoCarregamento r;
    {
        engine::AudioContext ctx(engine::kSampleRate);
        platform::ManualClock clock;
        platform::ManualDispatcher ui;
        // A cache of its own: the measurement must not wipe the user's tempo cache.
        platform::MemoryKeyValueStore store;
        analysis::Analyzer analyzer(store, ui);
        const platform::DecodificadorFFmpeg decodificador(static_cast<int>(ctx.sampleRate()));
        engine::Deck deck(ctx, "A", clock, ui, decodificador);
        r = engine::benchCarregamento(deck, decodificador, analyzer, store, ui, arquivo);
    }
    engine::ResultadoTocavel tocavel;
    if (r.erro.empty()) {
        erros << "medindo o carregamento da faixa já na coleção...\n";
        tocavel = naColecao(arquivo, temporaria.empty() ? std::filesystem::path() : temporaria);
    }
    if (!temporaria.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temporaria, ec);
    }
    if (!r.erro.empty() || !tocavel.erro.empty()) {
        erros << (r.erro.empty() ? tocavel.erro : r.erro) << "\n";
        return 1;
    }
    Json registro = json(r);
    registro["tocavelMs"] = std::lround(tocavel.tocavelMs);
    registro["completoMs"] = std::lround(tocavel.completoMs);
    registro["analisouNoDeck"] = tocavel.analisouNoDeck;
    if (a.tem("json")) {
        saida << textoJson(registro) << "\n";
    } else {
        imprimir(saida, Json::array({registro}));
    }
    return 0;
}

int executar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"faixa"}, {"json", "carregamento"});
    if (!a.erro.empty() || !a.posicionais.empty()) {
        erros << (a.erro.empty() ? "argumento a mais: " + a.posicionais.front() : a.erro) << "\nuso: zunda-cli "
              << verboBench().uso << "\n";
        return 2;
    }
    if (a.tem("carregamento")) return carregamento(a, saida, erros);

    engine::PonteiroDoAudio faixa;
    if (auto f = a.opcao("faixa")) {
        platform::AudioDecodificado d = platform::DecodificadorFFmpeg(kTaxaDoBench).decodificar(*f);
        if (!d.ok()) {
            erros << d.erro << "\n";
            return 1;
        }
        auto t = std::make_shared<engine::AudioDaFaixa>();
        t->sampleRate = d.taxa;
        t->channels = std::move(d.canais);
        faixa = std::move(t);
    } else {
        faixa = engine::grooveDeTeste(kTaxaDoBench);
    }
    erros << "renderizando " << engine::cenariosDoBench().size() << " cenários de " << engine::kSegundosPorCenario
          << " s (o primeiro é aquecimento)...\n";
    Json registros = Json::array();
    for (const auto& r : engine::bench(faixa))
        registros.push_back(json(r));
    if (a.tem("json")) {
        saida << textoJson(registros) << "\n";
    } else {
        imprimir(saida, registros);
    }
    return 0;
}

}  // namespace

Verbo verboBench() {
    return {"bench", "bench [--faixa ARQUIVO] [--carregamento] [--json]",
            "mede a carga do motor (vezes o tempo real) ou o tempo de carregar uma faixa", executar};
}

}  // namespace zunda::cli
