#include "png/idat_stream.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelpng {
namespace {

constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
constexpr std::uint32_t kMostChunkLength = 0x7FFFFFFF;
// Compressed bytes read from the file at once.
constexpr std::size_t kCompressedBytes = 64 * 1024;
// A stored deflate block's most bytes, and the chunk that holds one: length and type, the block's
// header (final bit and type in a byte, then its length and the length's complement), its bytes,
// and the CRC.
constexpr std::uint32_t kBlockBytes = 65535;
constexpr std::size_t kBlockHeader = 5;
constexpr std::size_t kChunkBytes = 8 + kBlockHeader + kBlockBytes + 4;
// Deflate with a 32 KiB window, no dictionary, its check bits right: what libpng's zlib reads
// before the stored blocks.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void PutBigEndian(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t n) {
  return crc32_gzip_refl(crc, bytes, n);
}

// Chunks made here carry no CRC: libpng is told not to check critical chunks' CRCs, which are
// checked here on the file's own chunks.
std::uint8_t* PutChunkHeader(std::uint8_t* p, std::uint32_t length) {
  PutBigEndian(p, length);
  std::memcpy(p + 4, kIdat, 4);
  return p + 8;
}

void Hand(IdatStream* s, const std::uint8_t* bytes, std::size_t n) {
  s->ready = bytes;
  s->readyLeft = n;
}

// Reads a chunk's length and type; false when the file ends or the length is impossible.
bool ReadChunkHeader(IdatStream* s, std::uint8_t* header) {
  return zelspi::ReadSource(s->source, header, 8) == 8 && BigEndian(header) <= kMostChunkLength;
}

bool IsIdat(const std::uint8_t* header) { return std::memcmp(header + 4, kIdat, 4) == 0; }

// Reads the CRC after a chunk's data; false when the file ends or, if checked, it is not `crc`.
bool CrcHolds(IdatStream* s, std::uint32_t crc, std::uint8_t* bytes, bool checked) {
  return zelspi::ReadSource(s->source, bytes, 4) == 4 &&
         (!checked || !s->checkCrc || BigEndian(bytes) == crc);
}

void StartIdatChunk(IdatStream* s, const std::uint8_t* header) {
  s->idatLeft = BigEndian(header);
  s->idatCrc = Crc(0, kIdat, 4);
  s->idatCrcDue = true;
}

// Reads the run's next compressed bytes for the inflater; false when the run has none left, and
// then `input` says why.
bool ReadCompressed(IdatStream* s) {
  while (s->input == RunInput::kMore) {
    if (s->idatLeft > 0) {
      const std::size_t want = std::min<std::size_t>(s->idatLeft, kCompressedBytes);
      std::size_t got = zelspi::ReadSource(s->source, s->compressed, want);
      s->idatCrc = Crc(s->idatCrc, s->compressed, got);
      s->idatLeft -= static_cast<std::uint32_t>(got);
      std::uint8_t crc[4];
      if (got < want) {
        s->input = RunInput::kDamaged;  // what was read is still inflated
      } else if (s->idatLeft == 0) {
        s->idatCrcDue = false;
        if (!CrcHolds(s, s->idatCrc, crc, true)) {
          s->input = RunInput::kDamaged;
          got = 0;
        }
      }
      s->inflater->next_in = s->compressed;
      s->inflater->avail_in = static_cast<std::uint32_t>(got);
      if (got > 0) return true;
    } else if (s->idatCrcDue) {
      std::uint8_t crc[4];
      s->idatCrcDue = false;
      if (!CrcHolds(s, s->idatCrc, crc, true)) s->input = RunInput::kDamaged;
    } else if (!ReadChunkHeader(s, s->heldHeader)) {
      s->input = RunInput::kDamaged;
    } else if (!IsIdat(s->heldHeader)) {
      s->input = RunInput::kOver;
      s->headerHeld = true;
    } else {
      StartIdatChunk(s, s->heldHeader);
    }
  }
  return false;
}

// Inflates the next bytes into `out`, as many as a stored block holds unless the stream ends, is
// damaged or runs out of input first; answers how many.
std::uint32_t Inflate(IdatStream* s, std::uint8_t* out) {
  inflate_state* in = s->inflater;
  in->next_out = out;
  in->avail_out = kBlockBytes;
  while (!s->streamEnded && !s->streamBroken) {
    const int result = isal_inflate(in);
    if (result < 0 || result == ISAL_NEED_DICT) {
      s->streamBroken = true;  // damage, or a dictionary, which PNG has not
    } else if (in->block_state == ISAL_BLOCK_FINISH) {
      s->streamEnded = true;
    } else if (in->avail_out == 0) {
      break;
    } else if (in->avail_in > 0) {
      // The inflater returns with room left only when it took all its input: never loop on it.
      s->streamBroken = true;
    } else if (!ReadCompressed(s)) {
      break;
    }
  }
  return kBlockBytes - in->avail_out;
}

// The first chunk of the run: the zlib header alone, which costs nothing to read.
void StartRun(IdatStream* s) {
  s->phase = IdatStream::Phase::kInRun;
  std::uint8_t* p = PutChunkHeader(s->small, sizeof kZlibHeader);
  std::memcpy(p, kZlibHeader, sizeof kZlibHeader);
  std::memset(p + sizeof kZlibHeader, 0, 4);
  Hand(s, s->small, 8 + sizeof kZlibHeader + 4);
}

// The inflater and its buffers, made when the first rows are asked for: a picture's header is
// read without them.
bool MakeInflater(IdatStream* s) {
  // The chunk last: when it is there, so is the rest.
  s->inflater = static_cast<inflate_state*>(std::malloc(sizeof(inflate_state)));
  if (s->inflater == nullptr) return false;
  s->compressed = static_cast<std::uint8_t*>(std::malloc(kCompressedBytes));
  if (s->compressed == nullptr) return false;
  s->chunk = static_cast<std::uint8_t*>(std::malloc(kChunkBytes));
  if (s->chunk == nullptr) return false;
  isal_inflate_init(s->inflater);
  s->inflater->crc_flag = ISAL_ZLIB;
  s->inflater->next_in = s->compressed;
  s->inflater->avail_in = 0;
  return true;
}

// The run's next chunk: inflated bytes, else the stream's end, else the chunk after the run.
bool NextRunChunk(IdatStream* s) {
  if (s->chunk == nullptr && !MakeInflater(s)) return false;
  std::uint8_t* block = PutChunkHeader(s->chunk, 0);
  const std::uint32_t made = Inflate(s, block + kBlockHeader);
  if (made > 0) {
    PutBigEndian(s->chunk, static_cast<std::uint32_t>(kBlockHeader + made));
    block[0] = 0;  // not the last block, stored
    block[1] = static_cast<std::uint8_t>(made);
    block[2] = static_cast<std::uint8_t>(made >> 8);
    block[3] = static_cast<std::uint8_t>(~made);
    block[4] = static_cast<std::uint8_t>(~made >> 8);
    std::memset(block + kBlockHeader + made, 0, 4);
    Hand(s, s->chunk, 8 + kBlockHeader + made + 4);
    return true;
  }
  if (s->streamEnded) {
    // An empty last stored block, then the Adler-32 of all the inflated bytes.
    std::uint8_t* p = PutChunkHeader(s->small, kBlockHeader + 4);
    const std::uint8_t last[kBlockHeader] = {1, 0, 0, 0xFF, 0xFF};
    std::memcpy(p, last, kBlockHeader);
    PutBigEndian(p + kBlockHeader, s->inflater->crc);
    std::memset(p + kBlockHeader + 4, 0, 4);
    Hand(s, s->small, 8 + kBlockHeader + 4 + 4);
    s->phase = IdatStream::Phase::kStreamDone;
    return true;
  }
  return false;
}

// The next piece at a chunk boundary outside the run: a chunk's header, to pass on with its data.
bool NextChunk(IdatStream* s) {
  using Phase = IdatStream::Phase;
  std::uint8_t* header = s->small;
  if (s->phase == Phase::kStreamDone) {
    // What is left of the run after the stream's end is read past, its CRCs still checked.
    while (ReadCompressed(s)) {
    }
    s->phase = Phase::kAfterRun;
  }
  if (s->input == RunInput::kDamaged) return false;
  if (s->headerHeld) {
    std::memcpy(header, s->heldHeader, 8);
    s->headerHeld = false;
  } else if (!ReadChunkHeader(s, header)) {
    return false;
  }
  if (s->phase == Phase::kBeforeRun && IsIdat(header)) {
    StartIdatChunk(s, header);
    StartRun(s);
    return true;
  }
  s->passLeft = BigEndian(header);
  s->passCrc = Crc(0, header + 4, 4);
  s->passChecked = (header[4] & 0x20) == 0;
  s->passCrcDue = true;
  Hand(s, header, 8);
  return true;
}

bool NextPiece(IdatStream* s) {
  if (s->phase == IdatStream::Phase::kInRun) {
    if (NextRunChunk(s)) return true;
    if (s->streamBroken || s->input != RunInput::kOver) return false;
    // The run ended before the stream: libpng finds its stream unfinished.
    s->phase = IdatStream::Phase::kAfterRun;
  }
  return NextChunk(s);
}

}  // namespace

void BeginIdatStream(IdatStream* stream, zelspi::Source* source, bool checkCrc) {
  *stream = IdatStream{};
  stream->source = source;
  stream->checkCrc = checkCrc;
}

std::size_t ReadIdatStream(IdatStream* s, std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n && !s->failed) {
    if (s->readyLeft > 0) {
      const std::size_t take = std::min(s->readyLeft, n - done);
      std::memcpy(out + done, s->ready, take);
      s->ready += take;
      s->readyLeft -= take;
      done += take;
    } else if (s->passLeft > 0) {
      const std::size_t want = std::min<std::size_t>(s->passLeft, n - done);
      const std::size_t got = zelspi::ReadSource(s->source, out + done, want);
      if (s->passChecked) s->passCrc = Crc(s->passCrc, out + done, got);
      s->passLeft -= static_cast<std::uint32_t>(got);
      done += got;
      s->failed = got < want;
    } else if (s->passCrcDue) {
      s->passCrcDue = false;
      s->failed = !CrcHolds(s, s->passCrc, s->passCrcBytes, s->passChecked);
      Hand(s, s->passCrcBytes, 4);
    } else {
      s->failed = !NextPiece(s);
    }
  }
  return done;
}

void EndIdatStream(IdatStream* stream) {
  std::free(stream->inflater);
  std::free(stream->compressed);
  std::free(stream->chunk);
  stream->inflater = nullptr;
  stream->compressed = nullptr;
  stream->chunk = nullptr;
}

}  // namespace zelpng
