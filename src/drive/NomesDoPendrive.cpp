#include "drive/NomesDoPendrive.h"

#include <array>
#include <cstdio>

#include "drive/Utf16.h"

namespace zunda::drive {

namespace {

bool proibido(char16_t c) {
    switch (c) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return true;
        default:
            return c < 0x20;
    }
}

// White space as a text editor sees it: ASCII blanks and the Unicode spaces.
bool espaco(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

char16_t maiuscula(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool reservado(std::u16string_view nome) {
    static const std::array<std::u16string_view, 4> fixos = {u"CON", u"PRN", u"AUX", u"NUL"};
    const std::size_t ponto = nome.find(u'.');
    const std::u16string_view base = nome.substr(0, ponto);
    std::u16string b;
    for (char16_t c : base)
        b += maiuscula(c);
    for (auto f : fixos) {
        if (b == f) return true;
    }
    return b.size() == 4 && (b.starts_with(u"COM") || b.starts_with(u"LPT")) && b[3] >= u'1' && b[3] <= u'9';
}

// Steps that need no length limit: forbidden characters and white space runs.
std::u16string limpo(std::string_view nome) {
    const std::u16string u = paraUtf16(nome);
    std::u16string s;
    s.reserve(u.size());
    for (char16_t c : u) {
        if (espaco(c)) {
            if (!s.empty() && s.back() != u' ') s += u' ';
        } else {
            s += proibido(c) ? u'_' : c;
        }
    }
    return s;
}

// The first `maximo` units, never half a surrogate pair.
std::u16string cortado(std::u16string s, std::size_t maximo) {
    if (s.size() > maximo) {
        std::size_t corte = maximo;
        if (corte > 0 && s[corte - 1] >= 0xD800 && s[corte - 1] <= 0xDBFF) --corte;
        s.resize(corte);
    }
    return s;
}

// Windows and FAT32 drop trailing dots and spaces themselves, so "a." and "a"
// would be one file; spaces at the front went with the white-space rule.
void semPontasFinais(std::u16string& s) {
    while (!s.empty() && (s.back() == u' ' || s.back() == u'.'))
        s.pop_back();
}

std::string finalizar(std::u16string s) {
    semPontasFinais(s);
    if (s.empty()) return "Sem nome";
    if (reservado(s)) s.insert(std::min(s.find(u'.'), s.size()), 1, u'_');
    return deUtf16(s);
}

}  // namespace

std::string limpar(std::string_view nome) {
    return finalizar(cortado(limpo(nome), kMaxNome));
}

std::string limparArquivo(std::string_view nome) {
    const std::u16string s = limpo(nome);
    if (s.size() <= kMaxNome) return finalizar(s);
    // The player lists a file by its extension: the cut falls on the name before it.
    const std::size_t ponto = s.rfind(u'.');
    const bool temExtensao = ponto != std::u16string::npos && ponto > 0 && s.size() - ponto >= 2 &&
                             s.size() - ponto <= kMaxExtensao && s.find(u' ', ponto) == std::u16string::npos;
    if (!temExtensao) return finalizar(cortado(s, kMaxNome));
    const std::u16string extensao = s.substr(ponto);
    std::u16string base = cortado(s.substr(0, ponto), kMaxNome - extensao.size());
    semPontasFinais(base);
    return finalizar((base.empty() ? u"Sem nome" : base) + extensao);
}

std::u16string dobrarCaixa(std::string_view texto) {
    std::u16string u = paraUtf16(texto);
    for (char16_t& c : u) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
            (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
            c = static_cast<char16_t>(c + 0x20);
        } else if (c == 0x178) {
            c = 0xFF;
        } else if (c >= 0x400 && c <= 0x40F) {
            c = static_cast<char16_t>(c + 0x50);
        } else if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
            // Latin Extended-A pairs: upper case even below U+0138, odd from U+0139 to U+0148
            // and U+0179 onwards, even from U+014A to U+0177.
            const bool impares = (c >= 0x139 && c <= 0x148) || c >= 0x179;
            if ((c % 2 == 1) == impares) c = static_cast<char16_t>(c + 1);
        }
    }
    return u;
}

std::string pastaDeAnalise(std::uint32_t n) {
    char texto[48];
    std::snprintf(texto, sizeof texto, "/PIONEER/USBANLZ/P%03X/%08X", (n >> 12) & 0xFFF, n);
    return texto;
}

}  // namespace zunda::drive
