#pragma once
// The CDJ drive as a list of files to write, in writing order: per track its
// ANLZ0000.DAT, its ANLZ0000.EXT and its music file, then export.pdb last.
//
//   /Contents/{artist folder}/{file name}                 the music, copied as it is
//   /PIONEER/rekordbox/export.pdb                         the database
//   /PIONEER/USBANLZ/P{xxx}/{xxxxxxxx}/ANLZ0000.DAT|.EXT  the analysis files
//
// Design note: only export.pdb is built here. The analysis files are built when
// written (from the track's record, `conteudo`) and the music is copied from its
// file, so a large export never holds more than one track's files in memory.
//
// Thread rules: any thread (pure functions over their arguments).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive/Anlz.h"
#include "drive/Bytes.h"
#include "library/Faixa.h"

namespace zunda::drive {

struct OpcoesPendrive {
    std::string playlist = "Zunda DJ";  // empty means "Zunda DJ"
    std::string data = "2026-01-01";    // "AAAA-MM-DD", written into the database
    std::string aparelho = "Zunda DJ";  // empty means "Zunda DJ"
};

struct ArquivoDoPendrive {
    enum class Tipo { banco, dat, ext, musica };
    Tipo tipo = Tipo::banco;
    std::string caminho;                      // from the drive root, starting with "/"
    Bytes bytes;                              // banco: the whole file
    std::shared_ptr<const EntradaAnlz> anlz;  // dat, ext: the analysis input
    std::size_t faixa = 0;                    // dat, ext, musica: the track's position in the export (from 0)
    std::string origem;                       // musica: the music file on this computer
    std::uint64_t tamanho = 0;                // musica: its size in bytes
};

// The largest music file FAT32 holds is 4 GiB - 1 byte.
inline constexpr std::uint64_t kMaxArquivoFat32 = 0xFFFFFFFFull;
// Text fields longer than this (in UTF-16 units) are cut in the database, so a
// track row always fits one page.
inline constexpr std::size_t kMaxTextoNoBanco = 255;

// The drive for `faixas`, in export order. A track without `caminho` gets its
// analysis files and database row but no music file. Two tracks whose cleaned
// paths coincide (ignoring case, as FAT32 does) get " (2)", " (3)"… before the
// extension. Throws std::invalid_argument for a music file of 4 GiB or more.
std::vector<ArquivoDoPendrive> montarPendrive(const std::vector<library::Faixa>& faixas, const OpcoesPendrive& o);

// The bytes of a database or analysis file (the music is copied from `origem`).
Bytes conteudo(const ArquivoDoPendrive& a);

// The path of the database on the drive.
inline constexpr const char* kCaminhoDoBanco = "/PIONEER/rekordbox/export.pdb";

}  // namespace zunda::drive
