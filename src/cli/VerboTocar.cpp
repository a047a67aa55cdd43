// zunda-cli tocar ARQUIVO [--tempo PCT] [--keylock rapido|alta] [--segundos N] --gravar SAIDA.wav
//
// Plays a file on deck A through the booth's mixer as the program opens it
// (channel faders at 0.85, everything else at its start-up value) and records
// the master, offline and as fast as the machine allows: a DJ hears a setting
// on any file, and checks measure it. Without --segundos the whole track plays
// at its tempo; without --keylock the pitch follows the tempo.
#include "cli/VerboTocar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/Argumentos.h"
#include "devices/DJM900.h"
#include "engine/AudioContext.h"
#include "engine/OfflineRenderer.h"
#include "engine/deck/Deck.h"
#include "engine/djm/SomDjm.h"
#include "platform/AudioWavFormat.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"

namespace zunda::cli {

namespace {

constexpr double kMaxSegundos = 4.0 * 3600;

std::optional<double> numero(const std::string& s) {
    try {
        std::size_t usados = 0;
        const double v = std::stod(s, &usados);
        if (usados != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// The master as 16-bit stereo PCM; the header's sizes are written at the end.
class SaidaWav {
public:
    explicit SaidaWav(const std::string& caminho) : f_(caminho, std::ios::binary) {
        const auto h = platform::cabecalhoWav(2, static_cast<int>(engine::kSampleRate), 16, 0);
        f_.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    }
    bool ok() const { return static_cast<bool>(f_); }

    void escrever(const engine::AudioBuffer& b, std::size_t quadros) {
        buf_.resize(quadros * 4);
        for (std::size_t i = 0; i < quadros; ++i) {
            for (std::size_t c = 0; c < 2; ++c) {
                const float v = std::clamp(b.channels[c][i], -1.0f, 1.0f);
                const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f)));
                buf_[i * 4 + c * 2] = static_cast<char>(s & 0xFF);
                buf_[i * 4 + c * 2 + 1] = static_cast<char>(s >> 8);
            }
        }
        f_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        bytes_ += static_cast<std::uint32_t>(buf_.size());
    }

    bool fechar() {
        const auto h = platform::cabecalhoWav(2, static_cast<int>(engine::kSampleRate), 16, bytes_);
        f_.seekp(0);
        f_.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
        f_.close();
        return static_cast<bool>(f_);
    }

private:
    std::ofstream f_;
    std::vector<char> buf_;
    std::uint32_t bytes_ = 0;
};

int uso(std::ostream& erros, const std::string& motivo) {
    erros << motivo << "\nuso: zunda-cli " << verboTocar().uso << "\n";
    return 2;
}

int tocar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a = lerArgumentos(args, {"tempo", "keylock", "segundos", "gravar"}, {});
    if (!a.erro.empty()) return uso(erros, a.erro);
    if (a.posicionais.size() != 1) return uso(erros, a.posicionais.empty() ? "falta o ARQUIVO" : "só um ARQUIVO");
    const auto gravar = a.opcao("gravar");
    if (!gravar || gravar->empty()) return uso(erros, "falta --gravar SAIDA.wav");

    double tempo = 0;
    if (auto t = a.opcao("tempo")) {
        const auto v = numero(*t);
        if (!v || *v < -100 || *v > 100) return uso(erros, "tempo inválido: " + *t + " (de -100 a 100, em %)");
        tempo = *v;
    }
    std::optional<engine::KeylockQualidade> keylock;
    if (auto k = a.opcao("keylock")) {
        if (*k == "rapido" || *k == "rápido") {
            keylock = engine::KeylockQualidade::Rapido;
        } else if (*k == "alta") {
            keylock = engine::KeylockQualidade::Alta;
        } else {
            return uso(erros, "keylock inválido: " + *k + " (rapido ou alta)");
        }
    }
    std::optional<double> segundos;
    if (auto s = a.opcao("segundos")) {
        segundos = numero(*s);
        if (!segundos || *segundos <= 0 || *segundos > kMaxSegundos)
            return uso(erros, "segundos inválidos: " + *s + " (mais de 0, até 4 horas)");
    }
    const double rate = 1 + tempo / 100;
    if (rate <= 0 && !segundos) return uso(erros, "com o tempo em -100 % a faixa não anda: diga --segundos");

    const platform::DecodificadorFFmpeg decodificador(static_cast<int>(engine::kSampleRate));
    platform::AudioDecodificado d = decodificador.decodificar(a.posicionais.front());
    if (!d.ok()) {
        erros << d.erro << "\n";
        return 1;
    }
    if (d.quadros() == 0) {
        erros << "o arquivo não tem áudio: " << a.posicionais.front() << "\n";
        return 1;
    }
    auto faixa = std::make_shared<engine::Track>();
    faixa->sampleRate = engine::kSampleRate;
    for (std::size_t c = 0; c < d.canais.size() && c < 2; ++c)
        faixa->channels.push_back(std::move(d.canais[c]));
    const double duracao = static_cast<double>(faixa->length()) / engine::kSampleRate;
    const double total = segundos.value_or(duracao / rate);

    SaidaWav wav(*gravar);
    if (!wav.ok()) {
        erros << "não consegui criar " << *gravar << "\n";
        return 1;
    }

    engine::AudioContext ctx(engine::kSampleRate);
    platform::ManualClock relogio;
    platform::ManualDispatcher ui;
    engine::Deck deckA(ctx, "A", relogio, ui, decodificador);
    engine::Deck deckB(ctx, "B", relogio, ui, decodificador);
    engine::djm::SomDjm som(ctx,
                            {engine::ChannelSource::of(deckA), engine::ChannelSource::of(deckB),
                             engine::ChannelSource{}, engine::ChannelSource{}},
                            {"CD", "CD", "CD", "CD"});
    devices::OpcoesDJM900 o;
    o.fase = 99;
    o.inicial["fader"] = std::vector<devices::Valor>{0.85, 0.85, 0.0, 0.0};
    devices::DJM900 djm(relogio, o);
    djm.ligarSom(&som);

    auto t = std::make_shared<engine::DeckTrack>();
    t->name = std::filesystem::path(a.posicionais.front()).filename().string();
    t->frames = static_cast<std::int64_t>(faixa->length());
    t->duration = duracao;
    t->audio = faixa;
    deckA.loadAudio(faixa);
    deckA.track = t;
    deckA.setKeylock(keylock.has_value());
    if (keylock) deckA.setKeylockQualidade(*keylock);
    deckA.setTempo(tempo);
    deckA.play();

    engine::OfflineRenderer renderizador(ctx);
    const auto quadros = static_cast<std::size_t>(std::llround(total * engine::kSampleRate));
    const auto trecho = static_cast<std::size_t>(engine::kSampleRate);
    double pico = 0;
    int ultimoPasso = -1;
    for (std::size_t feito = 0; feito < quadros;) {
        const std::size_t n = std::min(trecho, quadros - feito);
        const engine::OfflineRenderer::Result r = renderizador.render(som, n);
        for (const auto& c : r.master.channels)
            for (std::size_t i = 0; i < n; ++i)
                pico = std::max(pico, static_cast<double>(std::fabs(c[i])));
        wav.escrever(r.master, n);
        deckA.receberRelatorios();
        deckB.receberRelatorios();
        ui.runPending();
        feito += n;
        const int passo = static_cast<int>(10 * feito / quadros);
        if (passo != ultimoPasso) {
            erros << "tocando: " << passo * 10 << "%\n";
            ultimoPasso = passo;
        }
    }
    if (!wav.fechar()) {
        erros << "não consegui gravar " << *gravar << "\n";
        return 1;
    }
    saida << "gravado: " << *gravar << " (" << std::fixed << std::setprecision(1) << total << " s, pico "
          << (pico > 1e-6 ? 20 * std::log10(pico) : -120.0) << " dBFS)\n";
    return 0;
}

}  // namespace

Verbo verboTocar() {
    return {"tocar", "tocar ARQUIVO [--tempo PCT] [--keylock rapido|alta] [--segundos N] --gravar SAIDA.wav",
            "toca um arquivo num deck e no mixer, mais rápido que o tempo real, e grava o master num WAV",
            tocar};
}

}  // namespace zunda::cli
