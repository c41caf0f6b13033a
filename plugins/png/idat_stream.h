// A PNG file's chunks as libpng is to read them, with the picture data inflated here by ISA-L.
//
// zlib inflates a long run of repeated bytes a byte at a time, which makes it most of the time a
// large flat picture takes; ISA-L is several times faster on every kind of picture. libpng has no
// hook for its inflater, so the stream sits between the file and libpng's read callback: every
// chunk but IDAT passes unchanged, and the run of consecutive IDAT chunks is replaced by IDAT
// chunks holding the same zlib stream inflated and wrapped again in stored (uncompressed) deflate
// blocks, which libpng's zlib merely copies.
//
// The replacement run is made as libpng asks for it, a block at a time: the first chunk holds
// only a zlib header, so reading a picture's header inflates nothing and fails on nothing; each
// later one holds the next inflated bytes; the last ends the stream with the Adler-32, which ISA-L
// has checked. Damage keeps the meaning it had with libpng alone: a bad CRC on a critical chunk,
// a deflate error, a wrong Adler-32 or a file cut short hands over what was inflated before it and
// then fails the read, so the rows before the damage are read. Data after the end of the deflate
// stream is ignored; a run that ends before the stream does leaves libpng an unfinished stream,
// which it reports; an IDAT after other chunks following the run passes unchanged, for libpng to
// refuse.
//
// Ancillary chunks keep libpng's own CRC check, which drops a damaged one: they are small and rare,
// and checking them here would mean holding a chunk of any length whole before handing it on.
//
// Plain data that libpng's longjmp may skip over: nothing here unwinds, EndIdatStream frees it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/spi_support.h"

struct inflate_state;

namespace zelpng {

// What ended the compressed bytes of the run.
enum class RunInput : std::uint8_t {
  kMore,     // more may follow
  kOver,     // the next chunk is not an IDAT; its header is held
  kDamaged,  // the file ends inside the run, or a chunk's length or CRC is wrong
};

struct IdatStream {
  zelspi::Source* source;
  bool checkCrc;  // off for fuzzing, where checksums would stop nearly every mutated input
  bool failed;

  // Bytes ready to hand over: a chunk header passed on, or a chunk made here.
  const std::uint8_t* ready;
  std::size_t readyLeft;
  std::uint8_t small[24];  // a header passed on, the first chunk of the run or its last

  // A chunk passed on: its data still to copy from the file, then its CRC.
  std::uint32_t passLeft;
  bool passCrcDue;
  bool passChecked;  // a critical chunk, whose CRC is checked here
  std::uint32_t passCrc;
  std::uint8_t passCrcBytes[4];

  // The run of IDAT chunks.
  enum class Phase : std::uint8_t { kBeforeRun, kInRun, kStreamDone, kAfterRun } phase;
  std::uint32_t idatLeft;  // bytes of the current IDAT chunk not yet read
  bool idatCrcDue;
  std::uint32_t idatCrc;
  RunInput input;
  std::uint8_t heldHeader[8];
  bool headerHeld;
  bool streamEnded;   // the deflate stream and its Adler-32 are whole
  bool streamBroken;  // ISA-L found damage
  inflate_state* inflater;
  std::uint8_t* compressed;  // bytes of the run read from the file
  std::uint8_t* chunk;       // the chunk being handed over: header, stored block, CRC
};

// Starts at the first chunk of `source`, which is left where libpng is to read next.
void BeginIdatStream(IdatStream* stream, zelspi::Source* source, bool checkCrc);

// Fills `out` with the next `n` bytes libpng is to read; fewer when the file is damaged or ends,
// and then nothing more.
std::size_t ReadIdatStream(IdatStream* stream, std::uint8_t* out, std::size_t n);

void EndIdatStream(IdatStream* stream);

}  // namespace zelpng
