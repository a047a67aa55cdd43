// lerAnlz: lists the sections of an analysis file. Every field is read only
// after checking it lies inside its section and the section inside the file.
#include <string>

#include "drive/Anlz.h"
#include "drive/AnlzFormato.h"
#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

[[noreturn]] void danificado(const std::string& tag, std::size_t offset) {
    throw ErroDeAnlz("ANLZ danificado: seção " + tag + " em " + std::to_string(offset));
}

std::string textoDoTag(const std::uint8_t* p) {
    std::string tag;
    for (int i = 0; i < 4; ++i)
        tag += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
    return tag;
}

// The PMAI header of a file of `tamanho` bytes; returns where the sections start.
std::uint32_t conferirPmai(std::span<const std::uint8_t> d, std::uint64_t tamanho) {
    if (d.size() < anlz::kCabecalho || d[0] != 'P' || d[1] != 'M' || d[2] != 'A' || d[3] != 'I') {
        throw ErroDeAnlz("não é ANLZ");
    }
    const std::uint32_t inicio = lerU32BE(&d[4]);
    const std::uint32_t declarado = lerU32BE(&d[8]);
    if (inicio < 12 || inicio > tamanho) danificado("PMAI", 0);
    if (declarado > tamanho)
        throw ErroDeAnlz("ANLZ truncado: " + std::to_string(tamanho) + " de " + std::to_string(declarado) + " bytes");
    return inicio;
}

}  // namespace

void conferirCabecalhoDeAnlz(std::span<const std::uint8_t> inicio, std::uint64_t tamanho) {
    if (tamanho > kMaxBytesDoAnlz)
        throw ErroDeAnlz("não é ANLZ: " + std::to_string(tamanho >> 20) + " MB é grande demais");
    conferirPmai(inicio, tamanho);
}

std::vector<SecaoAnlz> lerAnlz(std::span<const std::uint8_t> d) {
    const std::uint32_t inicio = conferirPmai(d, d.size());

    std::vector<SecaoAnlz> secoes;
    for (std::size_t o = inicio; d.size() - o >= 12;) {
        SecaoAnlz s;
        s.tag = textoDoTag(&d[o]);
        const std::uint32_t cab = lerU32BE(&d[o + 4]);
        s.tamanho = lerU32BE(&d[o + 8]);
        if (s.tamanho == 0) {
            secoes.push_back(std::move(s));
            break;
        }
        if (cab < 12 || cab > s.tamanho || s.tamanho > d.size() - o) danificado(s.tag, o);
        const auto sec = d.subspan(o, s.tamanho);

        if (s.tag == "PQTZ") {
            if (cab < 24) danificado(s.tag, o);
            s.beats = lerU32BE(&sec[0x14]);
            if (*s.beats > 0) {
                if (std::size_t{cab} + 8 > sec.size()) danificado(s.tag, o);
                s.bpm = lerU16BE(&sec[cab + 2]) / 100.0;
                s.primeiroMs = lerU32BE(&sec[cab + 4]);
            }
        } else if (s.tag == "PCOB") {
            if (cab < 20) danificado(s.tag, o);
            s.tipo = lerU32BE(&sec[0x0C]);
            s.cues = lerU16BE(&sec[0x12]);
        } else if (s.tag == "PCO2") {
            if (cab < 20) danificado(s.tag, o);
            s.tipo = lerU32BE(&sec[0x0C]);
            s.cues = lerU16BE(&sec[0x10]);
        } else if (s.tag == "PPTH") {
            if (cab < 16) danificado(s.tag, o);
            const std::size_t corpo = lerU32BE(&sec[0x0C]);
            if (corpo > sec.size() - cab) danificado(s.tag, o);
            std::u16string u;
            for (std::size_t i = cab; i + 2 <= cab + corpo; i += 2)
                u += static_cast<char16_t>(lerU16BE(&sec[i]));
            if (!u.empty() && u.back() == 0) u.pop_back();
            s.caminho = deUtf16(u);
        } else if (s.tag == "PWV3" || s.tag == "PWV5" || s.tag == "PWV4") {
            if (cab < 24) danificado(s.tag, o);
            s.entradas = lerU32BE(&sec[0x10]);
        }
        o += s.tamanho;
        secoes.push_back(std::move(s));
    }
    return secoes;
}

}  // namespace zunda::drive
