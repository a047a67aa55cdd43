#pragma once
// ANLZ0000.DAT and ANLZ0000.EXT: the per-track analysis files CDJ players read
// from PIONEER/USBANLZ. Shared by the writer (AnlzEscritor.cpp) and the reader
// (AnlzLeitor.cpp).
//
// Everything is big-endian. A file is the 28-byte PMAI header followed by
// tagged sections:
//   PMAI: "PMAI", u32 28, u32 file length, u32 1, u32 0x00010000, u32 0x00010000, u32 0
//   section: 4-byte tag, u32 header length, u32 section length (header + body),
//            the section's own header fields, then the body.
//
// tag   fields after the two lengths                     hdr  body
// PPTH  u32 body length                                   16  path, UTF-16BE, then u16 0
// PVBR  u32 0                                             16  400 x u32 seek index (MP3), 0 when none
// PQTZ  u32 0, u32 0x00080000, u32 beats                  24  per beat: u16 number 1-4, u16 BPM x 100,
//                                                             u32 time in ms
// PWAV  u32 400, u32 0x00010000                           20  400 x (height 0-31 | brightness 0-7 << 5)
// PWV2  u32 100, u32 0x00010000                           20  100 x height 0-15
// PWV3  u32 1, u32 D, u32 0x00960000                      24  D x (height | brightness << 5), 150/s
// PWV5  u32 2, u32 D, u32 0x00960305                      24  D x u16: red << 13 | green << 10 |
//                                                             blue << 7 | height << 2
// PWV4  u32 6, u32 1200, u32 0                            24  1200 x 6 bytes: whiteness, whiteness,
//                                                             energy below 10 kHz, low, mid, high,
//                                                             each 0-127
// PCOB  u32 list (1 hot, 0 memory), u16 0, u16 cues, u32 0 24  cues * PCPT
// PCO2  u32 list, u16 cues, u16 0                         20  cues * PCP2
//
// PCPT (56 bytes): "PCPT", u32 0x1C, u32 0x38, u32 hot cue number (0 in a memory
//   list), u32 status, u32 0x00010000, u16 order (0xFFFF for cue 0, 0 for cue 1,
//   then the cue's own index i), u16 next index (i + 1, 0xFFFF last), u8 type
//   (1 cue, 2 loop), u8 0, u16 1000, u32 ms, u32 loop ms or 0xFFFFFFFF, 16 zero
//   bytes.
// PCP2 (68 bytes + name): "PCP2", u32 0x10, u32 entry length, u32 hot cue
//   number, u8 type, u8 0, u16 1000, u32 ms, u32 loop ms or 0xFFFFFFFF,
//   u8 memory cue colour (a row of the export.pdb colour table, 1-8; 0 none;
//   always 0 for hot cues), u8 1, 6 zero bytes, u16 0, u16 0, u32 name bytes
//   (2 * (units + 1), or 0 without a name), the name in UTF-16BE + u16 0,
//   4 bytes hot cue colour (code, red, green, blue; all 0 = the default green;
//   always 0 for memory cues), 20 zero bytes.
//   The hot cue colour's red, green and blue are what the player lights its
//   pads with, so they carry the DJ's colour exactly. The notes give the codes
//   01-3e as entries of rekordbox's hot cue palettes without their colours;
//   the code written is the colour table's row nearest the colour (the same
//   id a memory cue of that colour gets), never 0, which would read as green.
//
// Where players and the published format notes read a field otherwise than the
// layout this program first wrote, it is written as they read it:
// - PWV4: the notes' column is whiteness, whiteness, lower-half energy, low,
//   mid, high, drawn as red = low, green = mid, blue = high with heights from
//   the bands; values run above 31 (readers keep 7 bits). Was: brightness 0-7,
//   low+mid, low, mid, high, height, on 0-31 (drawn purple and flat).
// - PWV5: each band is scaled to its own peak over the track (OndasCdj.h), so
//   mids and highs reach the top of their 3 bits; the bit layout is unchanged.
// - PCP2: 20 zero bytes after the hot cue colour, not 12 (entries of 68 bytes +
//   name, which strict readers require), and byte 0x1D is 1 as the notes give.
// - PCPT: the first u16 follows the notes' pattern ffff, 0000, 2, 3…, not i - 1.
//
// DAT holds PPTH, PVBR, PQTZ, PWAV, PWV2, PCOB hot, PCOB memory.
// EXT holds PPTH, PWV3, PCOB hot, PCOB memory, PCO2 hot, PCO2 memory, PWV5,
// and PWV4 only when the waveform set has the 1,200-column preview. Its two
// PCOB lists are always empty (0 cues): the reference writer leaves them so,
// keeping the cues in the DAT's PCOB and the EXT's PCO2 lists, and players are
// reported to reject an EXT whose PCOB lists hold cues.

#include <cstdint>

namespace zunda::drive::anlz {

inline constexpr std::uint32_t kCabecalho = 28;
inline constexpr std::uint32_t kEntradasVbr = 400;
inline constexpr std::uint32_t kColunasPwav = 400;
inline constexpr std::uint32_t kColunasPwv2 = 100;
inline constexpr std::uint32_t kColunasPwv4 = 1200;
inline constexpr std::uint32_t kPcpt = 56;
inline constexpr std::uint32_t kPcp2SemNome = 68;
inline constexpr std::uint32_t kSemLoop = 0xFFFFFFFF;
inline constexpr std::uint16_t kSemVizinho = 0xFFFF;
inline constexpr std::uint32_t kListaHot = 1;
inline constexpr std::uint32_t kListaMemoria = 0;

}  // namespace zunda::drive::anlz
