// zunda-cli tocar ARQUIVO [--deck2 ARQUIVO] [--tempo PCT] [--keylock rapido|alta] [--segundos N]
//                [--taxa 44100|48000] (--gravar SAIDA.wav | --placa auto|alsa|pulse|jack [--periodo N])
//
// Plays a file on deck A through the booth's mixer as the program opens it
// (channel faders at 0.85, everything else at its start-up value) and records
// the master, offline and as fast as the machine allows: a DJ hears a setting
// on any file, and checks measure it. Without --segundos the whole track plays
// at its tempo; without --keylock the pitch follows the tempo. The automatic
// gain acts as the program's settings say (on unless turned off): the file's
// loudness sets the channel's TRIM, as a load from the collection does.
//
// With --placa it plays in real time on the sound card instead, through the
// chosen interface and period, and says how many buffers came late (xruns):
// the measurement of a real audio server under load. --deck2 plays a second
// file on deck B (channel 2) the same way.
#include "cli/VerboTocar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "analysis/Loudness.h"
#include "cli/Argumentos.h"
#include "cli/Plataforma.h"
#include "devices/DJM900.h"
#include "engine/AjustesDeSom.h"
#include "engine/AudioContext.h"
#include "engine/OfflineRenderer.h"
#include "engine/SaidaDeSom.h"
#include "engine/deck/Deck.h"
#include "engine/djm/LeisDjm.h"
#include "engine/djm/SomDjm.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/FormatoWav.h"
#include "platform/ffmpeg/DecodificadorFFmpeg.h"
#include "platform/rtaudio/DispositivosDoSistema.h"

namespace zunda::cli {

namespace {

constexpr double kMaxSegundos = 4.0 * 3600;

// The master as 16-bit stereo PCM; the header's sizes are written at the end.
class SaidaWav {
public:
    SaidaWav(const std::string& caminho, int taxa) : f_(caminho, std::ios::binary), taxa_(taxa) {
        const auto h = platform::cabecalhoWav(2, taxa_, 16, 0);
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
        const auto h = platform::cabecalhoWav(2, taxa_, 16, bytes_);
        f_.seekp(0);
        f_.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
        f_.close();
        return static_cast<bool>(f_);
    }

private:
    std::ofstream f_;
    int taxa_;
    std::vector<char> buf_;
    std::uint32_t bytes_ = 0;
};

// The file decoded at the engine's rate, its first two channels; nullptr and
// `erro` when it does not decode or holds no audio.
engine::PonteiroDoAudio decodificar(const platform::Decodificador& decodificador, double taxa,
                                    const std::string& arquivo, std::string& erro) {
    platform::AudioDecodificado d = decodificador.decodificar(arquivo);
    if (!d.ok()) {
        erro = d.erro;
        return nullptr;
    }
    if (d.quadros() == 0) {
        erro = "o arquivo não tem áudio: " + arquivo;
        return nullptr;
    }
    auto faixa = std::make_shared<engine::AudioDaFaixa>();
    faixa->sampleRate = taxa;
    for (std::size_t c = 0; c < d.canais.size() && c < 2; ++c)
        faixa->channels.push_back(std::move(d.canais[c]));
    return faixa;
}

// Plays the mixer in real time on the sound card for `segundos`, then says
// how many buffers came late.
int naPlaca(engine::AudioContext& ctx, engine::djm::SomDjm& mesa, engine::Deck& a, engine::Deck& b,
            platform::ManualDispatcher& ui, const platform::OpcoesDaPlaca& opcoes, double segundos, std::ostream& saida,
            std::ostream& erros) {
    engine::SaidaDeSom som(ctx, platform::dispositivosDoSistema());
    // The mixer is the source before the card starts, so its warm-up renders it.
    som.engine().usarFonte(&mesa);
    const std::string erro = som.iniciar({.placa = opcoes});
    if (!erro.empty() || som.semPlaca()) {
        som.engine().usarFonte(nullptr);
        erros << "a placa de som não abriu: " << (erro.empty() ? som.erroDaPlaca() : erro) << "\n";
        return 1;
    }
    erros << "tocando em " << som.nomeDoDispositivo() << ", período de "
          << (som.dispositivo() ? som.dispositivo()->bufferFrames() : 0) << " quadros\n";
    const auto inicio = std::chrono::steady_clock::now();
    std::uint64_t ultimas = 0;
    for (;;) {
        const double passados = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (passados >= segundos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        a.receberRelatorios();
        b.receberRelatorios();
        ui.runPending();
        if (som.falhas() != ultimas) {
            ultimas = som.falhas();
            erros << std::fixed << std::setprecision(1) << passados << " s: " << ultimas
                  << (ultimas == 1 ? " falha\n" : " falhas\n");
        }
    }
    som.parar();
    som.engine().usarFonte(nullptr);
    saida << som.textoDaPilula() << " (" << segundos << " s, período de "
          << (som.dispositivo() ? som.dispositivo()->bufferFrames() : 0) << " quadros)\n";
    // Against the period: a render far shorter than it means the late buffers
    // came from a thread the system woke too late, not from the sound's work.
    if (const platform::DispositivoDeAudio* d = som.dispositivo(); d && d->maiorRenderNs() > 0) {
        erros << std::fixed << std::setprecision(3) << "render mais longo: " << d->maiorRenderNs() / 1e6
              << " ms de um período de " << 1000.0 * d->bufferFrames() / d->sampleRate() << " ms\n";
    }
    return 0;
}

int uso(std::ostream& erros, const std::string& motivo) {
    erros << motivo << "\nuso: zunda-cli " << verboTocar().uso << "\n";
    return 2;
}

int tocar(const std::vector<std::string>& args, std::ostream& saida, std::ostream& erros) {
    const Argumentos a =
        lerArgumentos(args, {"tempo", "keylock", "segundos", "gravar", "placa", "periodo", "deck2", "taxa"}, {});
    if (!a.erro.empty()) return uso(erros, a.erro);
    if (a.posicionais.size() != 1) return uso(erros, a.posicionais.empty() ? "falta o ARQUIVO" : "só um ARQUIVO");
    const auto gravar = a.opcao("gravar");
    const auto placa = a.opcao("placa");
    if (!placa && (!gravar || gravar->empty())) return uso(erros, "falta --gravar SAIDA.wav (ou --placa)");
    if (placa && gravar) return uso(erros, "--gravar ou --placa, não os dois");
    platform::OpcoesDaPlaca opcoesDaPlaca;
    if (placa) {
        if (*placa != "auto" && *placa != "alsa" && *placa != "pulse" && *placa != "jack")
            return uso(erros, "placa inválida: " + *placa + " (auto, alsa, pulse ou jack)");
        opcoesDaPlaca.interface = *placa == "auto" ? "" : *placa;
        if (auto p = a.opcao("periodo")) {
            const auto v = numeroDoArgumento(*p);
            if (!v || *v < 64 || *v > 1024 || *v != std::floor(*v))
                return uso(erros, "período inválido: " + *p + " (de 64 a 1024 quadros)");
            opcoesDaPlaca.periodo = static_cast<int>(*v);
        }
    }

    double tempo = 0;
    if (auto t = a.opcao("tempo")) {
        const auto v = numeroDoArgumento(*t);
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
        segundos = numeroDoArgumento(*s);
        if (!segundos || *segundos <= 0 || *segundos > kMaxSegundos)
            return uso(erros, "segundos inválidos: " + *s + " (mais de 0, até 4 horas)");
    }
    const double rate = 1 + tempo / 100;
    if (rate <= 0 && !segundos) return uso(erros, "com o tempo em -100 % a faixa não anda: diga --segundos");

    // The engine's own rate, unless a sound server runs at another (JACK at 48 kHz).
    double taxa = engine::kSampleRate;
    if (auto t = a.opcao("taxa")) {
        const auto v = numeroDoArgumento(*t);
        if (!v || (*v != 44100 && *v != 48000)) return uso(erros, "taxa inválida: " + *t + " (44100 ou 48000)");
        taxa = *v;
    }
    const platform::DecodificadorFFmpeg decodificador(static_cast<int>(taxa));
    std::string erro;
    const engine::PonteiroDoAudio faixa = decodificar(decodificador, taxa, a.posicionais.front(), erro);
    if (!faixa) {
        erros << erro << "\n";
        return 1;
    }
    engine::PonteiroDoAudio faixa2;
    if (auto d2 = a.opcao("deck2")) {
        faixa2 = decodificar(decodificador, taxa, *d2, erro);
        if (!faixa2) {
            erros << erro << "\n";
            return 1;
        }
    }
    const double duracao = static_cast<double>(faixa->length()) / taxa;
    const double total = segundos.value_or(duracao / rate);
    const engine::AjustesDeSom som = engine::AjustesDeSom::ler(*ajustesExistentes(std::nullopt, erros));

    std::optional<SaidaWav> wav;
    if (gravar) {
        wav.emplace(*gravar, static_cast<int>(taxa));
        if (!wav->ok()) {
            erros << "não consegui criar " << *gravar << "\n";
            return 1;
        }
    }

    engine::AudioContext ctx(taxa);
    platform::ManualClock relogio;
    platform::ManualDispatcher ui;
    engine::Deck deckA(ctx, "A", relogio, ui, decodificador);
    engine::Deck deckB(ctx, "B", relogio, ui, decodificador);
    engine::djm::SomDjm mesa(ctx,
                             {engine::FonteDoCanal::of(deckA), engine::FonteDoCanal::of(deckB), engine::FonteDoCanal{},
                              engine::FonteDoCanal{}},
                             {"CD", "CD", "CD", "CD"});
    devices::OpcoesDJM900 o;
    o.fase = 99;
    o.inicial["fader"] = std::vector<devices::Valor>{0.85, 0.85, 0.0, 0.0};
    devices::DJM900 djm(relogio, o);
    djm.ligarSom(&mesa);
    const auto colocar = [&](engine::Deck& deck, int canal, const engine::PonteiroDoAudio& audio,
                             const std::string& nome) {
        const double loudness = analysis::loudnessIntegrada(audio->channels, taxa);
        if (som.ganhoAutomatico && loudness > analysis::MedidorDeLoudness::kSemMedida) {
            const double trim = engine::djm::trimAutomatico(loudness, som.referenciaLufs);
            djm.definir("trim", trim, canal);
            erros << std::fixed << std::setprecision(1) << nome << ": loudness " << loudness << " LUFS, TRIM em "
                  << 20 * std::log10(engine::djm::ganhoTrim(trim)) << " dB (ganho automático para "
                  << som.referenciaLufs << " LUFS)\n";
        }
        auto t = std::make_shared<engine::FaixaDoDeck>();
        t->name = std::filesystem::path(nome).filename().string();
        t->frames = static_cast<std::int64_t>(audio->length());
        t->sr = taxa;
        t->duration = static_cast<double>(t->frames) / taxa;
        t->audio = audio;
        deck.carregarAudio(audio);
        deck.adotarFaixa(t);
        deck.setKeylock(keylock.has_value());
        if (keylock) deck.setKeylockQualidade(*keylock);
        deck.setTempo(tempo);
        deck.play();
    };
    colocar(deckA, 1, faixa, a.posicionais.front());
    if (faixa2) colocar(deckB, 2, faixa2, *a.opcao("deck2"));
    if (placa) return naPlaca(ctx, mesa, deckA, deckB, ui, opcoesDaPlaca, total, saida, erros);

    engine::OfflineRenderer renderizador(ctx);
    const auto quadros = static_cast<std::size_t>(std::llround(total * taxa));
    const auto trecho = static_cast<std::size_t>(taxa);
    double pico = 0;
    int ultimoPasso = -1;
    for (std::size_t feito = 0; feito < quadros;) {
        const std::size_t n = std::min(trecho, quadros - feito);
        const engine::OfflineRenderer::Result r = renderizador.render(mesa, n);
        for (const auto& c : r.master.channels)
            for (std::size_t i = 0; i < n; ++i)
                pico = std::max(pico, static_cast<double>(std::fabs(c[i])));
        wav->escrever(r.master, n);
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
    if (!wav->fechar()) {
        erros << "não consegui gravar " << *gravar << "\n";
        return 1;
    }
    saida << "gravado: " << *gravar << " (" << std::fixed << std::setprecision(1) << total << " s, pico "
          << (pico > 1e-6 ? 20 * std::log10(pico) : -120.0) << " dBFS)\n";
    return 0;
}

}  // namespace

Verbo verboTocar() {
    return {"tocar",
            "tocar ARQUIVO [--deck2 ARQUIVO] [--tempo PCT] [--keylock rapido|alta] [--segundos N] "
            "[--taxa 44100|48000] (--gravar SAIDA.wav | --placa auto|alsa|pulse|jack [--periodo N])",
            "toca um arquivo num deck e no mixer, mais rápido que o tempo real, e grava o master num WAV; com "
            "--placa, toca em tempo real na placa de som e conta as falhas (xruns)",
            tocar};
}

}  // namespace zunda::cli
