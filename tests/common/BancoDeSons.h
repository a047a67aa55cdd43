#pragma once
// Recorded instruments for the generated test tracks: a General MIDI sound
// font (SoundFont 2, as Debian's timgm6mb-soundfont and fluid-soundfont-gm ship
// them) read just far enough to play one note of a preset: the preset's zone
// for the key, its instrument's zone, and that zone's sample, resampled to the
// note's pitch and looped while the note is held. Envelopes, filters and
// modulators are left out: the point is real recorded attacks and timbres.
// Header-only so tests and benchmarks share it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zunda::testing {

class BancoDeSons {
public:
    // Nothing when the file is not a readable SoundFont 2.
    static std::unique_ptr<BancoDeSons> abrir(const std::filesystem::path& arquivo) {
        std::ifstream f(arquivo, std::ios::binary);
        if (!f) return nullptr;
        std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto banco = std::unique_ptr<BancoDeSons>(new BancoDeSons);
        banco->nome_ = arquivo.filename().string();
        if (!banco->ler(b)) return nullptr;
        return banco;
    }

    // The GM font installed here (ZUNDA_BANCO_GM first), or nothing.
    static const BancoDeSons* doSistema() {
        static const std::unique_ptr<BancoDeSons> banco = [] {
            std::vector<std::filesystem::path> lugares;
            if (const char* e = std::getenv("ZUNDA_BANCO_GM")) lugares.emplace_back(e);
            for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/default-GM.sf2"})
                lugares.emplace_back(p);
            for (const auto& l : lugares)
                if (auto b = abrir(l)) return b;
            return std::unique_ptr<BancoDeSons>{};
        }();
        return banco.get();
    }

    const std::string& nome() const { return nome_; }

    // Adds one note of preset `programa` (bank 128 is the drum kit) into `x`
    // (mono, `sr`) from `t0` for `dur` seconds at `ganho`. False when the font
    // has no sample for it. A drum sample's leading silence is skipped, so the
    // attack sounds at `t0` as a producer's trimmed sample would.
    bool tocar(std::vector<float>& x, double sr, double t0, double dur, int banco, int programa, int nota,
               double ganho) const {
        const auto z = zona(banco, programa, nota);
        if (!z || t0 < 0) return false;
        const Amostra& a = amostras_[z->amostra];
        const double raiz = z->raiz >= 0 ? z->raiz : a.raiz;
        const double semitons = nota - raiz + z->afinacao + a.correcao / 100.0;
        const double passo = std::pow(2.0, semitons / 12) * a.taxa / sr;
        std::int64_t ini = a.inicio, fim = a.fim;
        const bool laco = (z->modo & 1) && a.fimDoLaco > a.inicioDoLaco + 8;
        if (banco == 128)
            while (ini < fim && std::abs(dados_[static_cast<std::size_t>(ini)]) < 0.02f * a.pico)
                ++ini;
        const auto i0 = static_cast<std::size_t>(std::llround(t0 * sr));
        const auto n = static_cast<std::size_t>(dur * sr);
        double p = static_cast<double>(ini);
        for (std::size_t i = 0; i < n && i0 + i < x.size(); ++i) {
            if (laco && p >= static_cast<double>(a.fimDoLaco)) p -= static_cast<double>(a.fimDoLaco - a.inicioDoLaco);
            if (!laco && p + 1 >= static_cast<double>(fim)) break;
            const auto k = static_cast<std::size_t>(p);
            const double fr = p - static_cast<double>(k);
            const double v = dados_[k] * (1 - fr) + dados_[k + 1] * fr;
            // A short release so notes end without a click.
            const double resta = static_cast<double>(n - i) / sr;
            const double env = std::min(1.0, resta / 0.015);
            x[i0 + i] += static_cast<float>(ganho * env * v);
            p += passo;
        }
        return true;
    }

private:
    struct Amostra {
        std::int64_t inicio = 0, fim = 0, inicioDoLaco = 0, fimDoLaco = 0;
        double taxa = 44100;
        int raiz = 60;
        int correcao = 0;
        float pico = 1;
    };
    struct Zona {
        int teclaMin = 0, teclaMax = 127, velMin = 0, velMax = 127;
        int instrumento = -1, amostra = -1;
        int raiz = -1;
        double afinacao = 0;
        int modo = 0;
    };
    struct Preset {
        int programa, banco;
        std::vector<Zona> zonas;
    };

    BancoDeSons() = default;

    static std::uint32_t u32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    static std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

    // Zones from bags [b0, b1) over generator records `gen` (4 bytes each).
    static std::vector<Zona> zonas(const std::vector<std::uint8_t>& bag, const std::vector<std::uint8_t>& gen,
                                   std::size_t b0, std::size_t b1, bool deInstrumento) {
        std::vector<Zona> z;
        std::optional<Zona> global;
        for (std::size_t b = b0; b < b1 && (b + 1) * 4 + 2 <= bag.size(); ++b) {
            const std::size_t g0 = u16(&bag[b * 4]), g1 = u16(&bag[(b + 1) * 4]);
            Zona zn = global.value_or(Zona{});
            bool alvo = false;
            for (std::size_t g = g0; g < g1 && g * 4 + 4 <= gen.size(); ++g) {
                const std::uint8_t* r = &gen[g * 4];
                const int op = u16(r);
                const auto s = static_cast<std::int16_t>(u16(r + 2));
                switch (op) {
                    case 43:
                        zn.teclaMin = r[2];
                        zn.teclaMax = r[3];
                        break;
                    case 44:
                        zn.velMin = r[2];
                        zn.velMax = r[3];
                        break;
                    case 51:
                        zn.afinacao += s;
                        break;
                    case 52:
                        zn.afinacao += s / 100.0;
                        break;
                    case 54:
                        zn.modo = s & 3;
                        break;
                    case 58:
                        zn.raiz = s;
                        break;
                    case 41:
                        zn.instrumento = s;
                        alvo = true;
                        break;
                    case 53:
                        zn.amostra = s;
                        alvo = true;
                        break;
                    default:
                        break;
                }
            }
            if (alvo)
                z.push_back(zn);
            else if (b == b0 && deInstrumento)
                global = zn;
        }
        return z;
    }

    bool ler(const std::vector<std::uint8_t>& b) {
        if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "sfbk", 4) != 0) return false;
        std::vector<std::uint8_t> phdr, pbag, pgen, inst, ibag, igen, shdr;
        const std::uint8_t* smpl = nullptr;
        std::size_t nsmpl = 0;
        // Walk the LIST chunks and the sub-chunks inside them.
        for (std::size_t p = 12; p + 8 <= b.size();) {
            const std::size_t tam = u32(&b[p + 4]);
            if (p + 8 + tam > b.size()) return false;
            if (std::memcmp(&b[p], "LIST", 4) == 0 && tam >= 4) {
                for (std::size_t q = p + 12; q + 8 <= p + 8 + tam;) {
                    const std::size_t t = u32(&b[q + 4]);
                    if (q + 8 + t > p + 8 + tam) return false;
                    const std::uint8_t* d = &b[q + 8];
                    auto copia = [&](std::vector<std::uint8_t>& v) { v.assign(d, d + t); };
                    if (std::memcmp(&b[q], "smpl", 4) == 0) {
                        smpl = d;
                        nsmpl = t / 2;
                    } else if (std::memcmp(&b[q], "phdr", 4) == 0)
                        copia(phdr);
                    else if (std::memcmp(&b[q], "pbag", 4) == 0)
                        copia(pbag);
                    else if (std::memcmp(&b[q], "pgen", 4) == 0)
                        copia(pgen);
                    else if (std::memcmp(&b[q], "inst", 4) == 0)
                        copia(inst);
                    else if (std::memcmp(&b[q], "ibag", 4) == 0)
                        copia(ibag);
                    else if (std::memcmp(&b[q], "igen", 4) == 0)
                        copia(igen);
                    else if (std::memcmp(&b[q], "shdr", 4) == 0)
                        copia(shdr);
                    q += 8 + t + (t & 1);
                }
            }
            p += 8 + tam + (tam & 1);
        }
        if (!smpl || phdr.size() < 76 || inst.size() < 44 || shdr.size() < 92) return false;
        dados_.resize(nsmpl);
        for (std::size_t i = 0; i < nsmpl; ++i)
            dados_[i] = static_cast<float>(static_cast<std::int16_t>(u16(smpl + 2 * i))) / 32768.0f;
        for (std::size_t i = 0; (i + 1) * 46 <= shdr.size(); ++i) {
            const std::uint8_t* r = &shdr[i * 46];
            Amostra a;
            a.inicio = u32(r + 20);
            a.fim = std::min<std::int64_t>(u32(r + 24), static_cast<std::int64_t>(nsmpl) - 1);
            a.inicioDoLaco = u32(r + 28);
            a.fimDoLaco = u32(r + 32);
            a.taxa = u32(r + 36);
            a.raiz = r[40] > 127 ? 60 : r[40];
            a.correcao = static_cast<std::int8_t>(r[41]);
            if (a.inicio >= a.fim || !(a.taxa > 0)) a.fim = a.inicio;
            float pico = 0;
            for (std::int64_t k = a.inicio; k < a.fim; ++k)
                pico = std::max(pico, std::abs(dados_[static_cast<std::size_t>(k)]));
            a.pico = pico;
            amostras_.push_back(a);
        }
        const std::size_t ninst = inst.size() / 22;
        for (std::size_t i = 0; i + 1 < ninst; ++i)
            instrumentos_.push_back(zonas(ibag, igen, u16(&inst[i * 22 + 20]), u16(&inst[(i + 1) * 22 + 20]), true));
        const std::size_t npre = phdr.size() / 38;
        for (std::size_t i = 0; i + 1 < npre; ++i) {
            const std::uint8_t* r = &phdr[i * 38];
            presets_.push_back(
                {u16(r + 20), u16(r + 22), zonas(pbag, pgen, u16(r + 24), u16(&phdr[(i + 1) * 38 + 24]), false)});
        }
        return !presets_.empty();
    }

    struct Achado {
        std::size_t amostra;
        int raiz;
        double afinacao;
        int modo;
    };

    std::optional<Achado> zona(int banco, int programa, int nota) const {
        for (const Preset& p : presets_) {
            if (p.banco != banco || p.programa != programa) continue;
            for (const Zona& pz : p.zonas) {
                if (nota < pz.teclaMin || nota > pz.teclaMax || pz.instrumento < 0 ||
                    static_cast<std::size_t>(pz.instrumento) >= instrumentos_.size())
                    continue;
                for (const Zona& iz : instrumentos_[static_cast<std::size_t>(pz.instrumento)]) {
                    if (nota < iz.teclaMin || nota > iz.teclaMax || 100 < iz.velMin || 100 > iz.velMax) continue;
                    if (iz.amostra < 0 || static_cast<std::size_t>(iz.amostra) >= amostras_.size()) continue;
                    const Amostra& a = amostras_[static_cast<std::size_t>(iz.amostra)];
                    if (a.fim <= a.inicio) continue;
                    return Achado{static_cast<std::size_t>(iz.amostra), iz.raiz, iz.afinacao + pz.afinacao, iz.modo};
                }
            }
        }
        return std::nullopt;
    }

    std::string nome_;
    std::vector<float> dados_;
    std::vector<Amostra> amostras_;
    std::vector<std::vector<Zona>> instrumentos_;
    std::vector<Preset> presets_;
};

}  // namespace zunda::testing
