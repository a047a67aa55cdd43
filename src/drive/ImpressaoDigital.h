#pragma once
// Hashes that name and compare what goes on the drive: the analysis folder of a
// track is named by a hash of its analysis files, and a music file already on
// the drive is kept when it has the size and fingerprint of the one to copy.
//
// Thread rules: any thread (pure, or reading only the file handed in).

#include <cstdint>
#include <span>

#include "platform/SistemaDeArquivos.h"

namespace zunda::drive {

// FNV-1a, 64 bits: stable across runs and machines, and fast enough for the
// few megabytes of analysis files an export hashes.
inline constexpr std::uint64_t kFnvInicio = 0xcbf29ce484222325ull;
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t h = kFnvInicio);

// A fingerprint of a file of `tamanho` bytes. A small file is read whole; a
// larger one by its first and last 32 KiB (where tags and container headers
// live, so a tag edit shows) and sixteen 4 KiB blocks spread between, so a
// re-export reads a sliver of each song instead of all of it. Throws
// platform::ErroDeArquivo when the file cannot be read.
std::uint64_t impressaoDoArquivo(platform::ArquivoDeEntrada& arquivo, std::uint64_t tamanho);

}  // namespace zunda::drive
