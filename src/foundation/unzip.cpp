// Gzip memory compression over zlib. Compression is one deflate call into the
// caller's bounded buffer. Decompression streams the input in chunks of at most
// 4096 bytes through zlib's inflate over the raw deflate data, 32 KB of output
// at a time; this file reads the gzip header and trailer itself (RFC 1952) and
// keeps the running CRC-32 and byte count of the output.
//
// inflate, not the call-back inflater: inflate tracks how much of its window
// holds real output and refuses a distance that reaches further back, however
// the input is cut into chunks. The call-back inflater missed that check at
// some chunk boundaries and copied whatever its window memory held, so a
// corrupt member could succeed with stale bytes, depending on how it arrived.
//
//   gzip member, as read here:
//   +------+------+--------+-------+-------+----+----+  optional, by flag:
//   | 0x1F | 0x8B | method | flags | mtime | xf | os |  4: u16 LE length + extra
//   +------+------+--------+-------+-------+----+----+  8: name, zero-terminated
//      1      1       1 (8)   1       4      1    1    16: comment, zero-terminated
//   then the deflate data, then the trailer:            2: header CRC (not compared)
//   +------------------------+---------------------------+
//   | CRC-32 of data (u32 LE) | data length mod 2^32 (LE) |
//   +------------------------+---------------------------+
#include "foundation/unzip.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"

namespace {

namespace tag = foundation_texts::alloc_tag;
namespace texts = foundation_texts::unzip;

constexpr int kGzipMagic1 = 0x1F;
constexpr int kGzipMagic2 = 0x8B;
constexpr int kCompressMagic2 = 0x9D;  // the older compress format, not supported
constexpr int kMethodDeflate = 8;
constexpr int kFlagHeaderCrc = 2;
constexpr int kFlagExtra = 4;
constexpr int kFlagName = 8;
constexpr int kFlagComment = 16;
constexpr int kFlagsKnown = 31;
constexpr int kSkippedHeaderBytes = 6;  // modification time, extra flags, OS
constexpr int kInflateWindowBits = 15;
static_assert(kUnzipWindowSize == 1u << kInflateWindowBits);

// Compression: a gzip wrapper (16) around a 2 KB window (11), memory level 4.
constexpr int kDeflateLevel = Z_DEFAULT_COMPRESSION;
constexpr int kDeflateWindowBits = 16 + 11;
constexpr int kDeflateMemLevel = 4;

constexpr int kEndOfInput = -1;

struct InputDescriptor {
  C_UnzipIoFuncGen* io;
  unsigned char* buffer;  // kUnzipInputSize bytes
};

struct OutputDescriptor {
  C_UnzipIoFuncGen* io;  // null: count and check only
  uLong crc;
  uint32_t count;
};

// Up to kUnzipInputSize bytes straight from the object's memory source.
unsigned takeFromMemorySource(C_UnzipIoFuncGen* io, z_const unsigned char** buffer) {
  if (io->memorySource == nullptr || io->memorySourceLength <= 0) return 0;
  const unsigned take = io->memorySourceLength < static_cast<int>(kUnzipInputSize)
                            ? static_cast<unsigned>(io->memorySourceLength)
                            : kUnzipInputSize;
  *buffer = const_cast<z_const unsigned char*>(io->memorySource);
  io->memorySource += take;
  io->memorySourceLength -= static_cast<int>(take);
  return take;
}

// zlib's input call-back: the next chunk, 0 at the end. A negative count, a
// count above what was asked (which would let zlib read past the chunk) or a
// null zero-copy pointer all count as the end of the input.
unsigned UnzipInput(void* descriptor, z_const unsigned char** buffer) {
  auto* in = static_cast<InputDescriptor*>(descriptor);
  int got = in->io->Read(kUnzipStreamInput, in->buffer, kUnzipInputSize);
  if (got == kUnzipUseMemorySource) return takeFromMemorySource(in->io, buffer);
  if (got == kUnzipUseZeroCopy) {
    const unsigned char* chunk = nullptr;
    got = in->io->ReadZeroCopy(kUnzipStreamInput, &chunk, kUnzipInputSize);
    if (got == kUnzipUseMemorySource) return takeFromMemorySource(in->io, buffer);
    if (got <= 0 || static_cast<unsigned>(got) > kUnzipInputSize || chunk == nullptr) return 0;
    *buffer = const_cast<z_const unsigned char*>(chunk);
    return static_cast<unsigned>(got);
  }
  if (got <= 0 || static_cast<unsigned>(got) > kUnzipInputSize) return 0;
  *buffer = in->buffer;
  return static_cast<unsigned>(got);
}

// zlib's output call-back: checks, counts, then hands the block to Write until
// all of it is taken. Non-zero stops the inflater.
int UnzipOutput(void* descriptor, unsigned char* data, unsigned length) {
  auto* out = static_cast<OutputDescriptor*>(descriptor);
  out->crc = crc32(out->crc, data, length);
  out->count += length;
  if (out->io == nullptr) return 0;
  while (length > 0) {
    const int taken = out->io->Write(kUnzipStreamOutput, data, length);
    if (taken <= 0 || static_cast<unsigned>(taken) > length) return 1;
    data += taken;
    length -= static_cast<unsigned>(taken);
  }
  return 0;
}

// The next input byte for the header and trailer readers, kEndOfInput at the end.
int nextByte(z_stream* strm, InputDescriptor* in) {
  if (strm->avail_in == 0) {
    strm->avail_in = UnzipInput(in, &strm->next_in);
    if (strm->avail_in == 0) {
      strm->next_in = Z_NULL;
      return kEndOfInput;
    }
  }
  --strm->avail_in;
  return *strm->next_in++;
}

// Reads the gzip header up to the deflate data. Z_OK when it is sound; else the
// failure code, with strm->msg set for the failures that have a message.
int readHeader(z_stream* strm, InputDescriptor* in, int first, bool firstMember) {
  if (first != kGzipMagic1) {
    strm->msg = const_cast<char*>(texts::kIncorrectHeaderCheck);
    return firstMember ? Z_DATA_ERROR : Z_ERRNO;
  }
  const int second = nextByte(strm, in);
  if (second == kEndOfInput) return Z_BUF_ERROR;
  if (second == kCompressMagic2) return Z_DATA_ERROR;
  if (second != kGzipMagic2) {
    strm->msg = const_cast<char*>(texts::kIncorrectHeaderCheck);
    return firstMember ? Z_DATA_ERROR : Z_ERRNO;
  }
  const int method = nextByte(strm, in);
  if (method == kEndOfInput) return Z_BUF_ERROR;
  if (method != kMethodDeflate) {
    strm->msg = const_cast<char*>(texts::kUnknownMethod);
    return Z_DATA_ERROR;
  }
  const int flags = nextByte(strm, in);
  if (flags == kEndOfInput) return Z_BUF_ERROR;
  if (flags > kFlagsKnown) {
    strm->msg = const_cast<char*>(texts::kUnknownFlags);
    return Z_DATA_ERROR;
  }
  for (int i = 0; i < kSkippedHeaderBytes; ++i) {
    if (nextByte(strm, in) == kEndOfInput) return Z_BUF_ERROR;
  }
  if ((flags & kFlagExtra) != 0) {
    const int low = nextByte(strm, in);
    if (low == kEndOfInput) return Z_BUF_ERROR;
    const int high = nextByte(strm, in);
    if (high == kEndOfInput) return Z_BUF_ERROR;
    for (int length = low | (high << 8); length > 0; --length) {
      if (nextByte(strm, in) == kEndOfInput) return Z_BUF_ERROR;
    }
  }
  for (const int flag : {kFlagName, kFlagComment}) {
    if ((flags & flag) == 0) continue;
    int byte = 0;
    do {
      byte = nextByte(strm, in);
      if (byte == kEndOfInput) return Z_BUF_ERROR;
    } while (byte != 0);
  }
  if ((flags & kFlagHeaderCrc) != 0) {
    for (int i = 0; i < 2; ++i) {
      if (nextByte(strm, in) == kEndOfInput) return Z_BUF_ERROR;
    }
  }
  return Z_OK;
}

// Inflates one member's deflate data into `chunk` (kUnzipWindowSize bytes),
// handing each block to the output call-back, also the blocks before a
// failure. Z_STREAM_END when the data ended cleanly (strm then holds the input
// that follows it), Z_BUF_ERROR when the input ended first or the output
// refused a block, else zlib's failure code with its message in strm->msg.
int inflateMember(z_stream* strm, InputDescriptor* in, OutputDescriptor* out, unsigned char* chunk) {
  bool outputFull = false;
  for (;;) {
    // A full chunk may leave output pending inside zlib: drain it before
    // asking for more input.
    if (strm->avail_in == 0 && !outputFull) {
      strm->avail_in = UnzipInput(in, &strm->next_in);
      if (strm->avail_in == 0) {
        strm->next_in = Z_NULL;
        return Z_BUF_ERROR;
      }
    }
    strm->next_out = chunk;
    strm->avail_out = kUnzipWindowSize;
    const int result = inflate(strm, Z_NO_FLUSH);
    const unsigned produced = kUnzipWindowSize - strm->avail_out;
    const bool refused = produced > 0 && UnzipOutput(out, chunk, produced) != 0;
    if (result == Z_STREAM_END) return refused ? Z_BUF_ERROR : Z_STREAM_END;
    if (result != Z_OK && result != Z_BUF_ERROR) return result;
    if (refused) return Z_BUF_ERROR;
    outputFull = strm->avail_out == 0;
    // No progress with input left and room free: nothing more will come.
    if (result == Z_BUF_ERROR && strm->avail_in != 0 && !outputFull) return Z_BUF_ERROR;
  }
}

// Reads gzip members: one, or with moreMembers all of them. 0 for a good input
// (an empty one included), else the zlib failure code.
int GunzipPipe(z_stream* strm, InputDescriptor* in, OutputDescriptor* out, unsigned char* chunk, bool moreMembers) {
  strm->msg = Z_NULL;
  strm->next_in = Z_NULL;
  strm->avail_in = 0;
  bool firstMember = true;
  for (;;) {
    const int first = nextByte(strm, in);
    if (first == kEndOfInput) return 0;  // before a member: nothing (more) to read
    const int header = readHeader(strm, in, first, firstMember);
    if (header != Z_OK) return header;

    out->crc = crc32(0L, Z_NULL, 0);
    out->count = 0;
    if (!firstMember && inflateReset(strm) != Z_OK) return Z_STREAM_ERROR;
    const int inflated = inflateMember(strm, in, out, chunk);
    if (inflated != Z_STREAM_END) return inflated;

    // Trailer, least significant byte first. Its absence (input ending before
    // or inside it) is accepted for a single member: stored scripts rely on it.
    const uint32_t expected[2] = {static_cast<uint32_t>(out->crc), out->count};
    const char* messages[2] = {texts::kIncorrectDataCheck, texts::kIncorrectLengthCheck};
    for (int word = 0; word < 2; ++word) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int byte = nextByte(strm, in);
        if (byte == kEndOfInput) return moreMembers ? Z_BUF_ERROR : 0;
        if (static_cast<uint32_t>(byte) != ((expected[word] >> shift) & 0xFFu)) {
          strm->msg = const_cast<char*>(messages[word]);
          return Z_DATA_ERROR;
        }
      }
    }
    if (!moreMembers) return 0;
    firstMember = false;
  }
}

void* allocAt(const tag::Site& site, size_t size) {
  return trackedAlloc(site.file, site.line, size, foundation_texts::alloc_tag::kAlignment,
                      foundation_texts::alloc_tag::kTag, foundation_texts::alloc_tag::kFlags);
}

// A stream object in tracked memory; null when the heap is exhausted.
C_UnzipIoFuncGen* newGen() {
  void* memory = allocAt(tag::kUnzipObjectAlloc, sizeof(C_UnzipIoFuncGen));
  return memory == nullptr ? nullptr : new (memory) C_UnzipIoFuncGen();
}

void deleteGen(C_UnzipIoFuncGen* io) {
  io->~C_UnzipIoFuncGen();
  trackedFree(tag::kUnzipObjectFree.file, tag::kUnzipObjectFree.line, io);
}

}  // namespace

int C_UnzipIoFuncGen::Read(int /*stream*/, void* buffer, unsigned length) {
  if (readCallback != nullptr) return readCallback(buffer, length, context);
  return zeroCopyCallback != nullptr ? kUnzipUseZeroCopy : kUnzipUseMemorySource;
}

int C_UnzipIoFuncGen::Write(int /*stream*/, const void* data, unsigned length) {
  return writeCallback != nullptr ? writeCallback(data, length, context) : -1;
}

int C_UnzipIoFuncGen::ReadZeroCopy(int /*stream*/, const unsigned char** buffer, unsigned length) {
  return zeroCopyCallback != nullptr ? zeroCopyCallback(buffer, length, context) : kUnzipUseMemorySource;
}

void* UnzipAlloc(void* /*opaque*/, unsigned items, unsigned size) {
  if (size != 0 && items > SIZE_MAX / size) return nullptr;
  return trackedAlloc(tag::kUnzipZlibAlloc.file, tag::kUnzipZlibAlloc.line, static_cast<size_t>(items) * size,
                      tag::kUnzipZlibAlignment, tag::kUnzipSpecialTag, tag::kUnzipSpecialFlags);
}

void UnzipFree(void* /*opaque*/, void* pointer) {
  trackedFree(tag::kUnzipZlibFree.file, tag::kUnzipZlibFree.line, pointer);
}

int MemoryWriteCallback(const void* data, unsigned length, void* context) {
  auto* out = static_cast<UnzipMemoryOutput*>(context);
  if (length == 0) return 0;
  if (out == nullptr || out->pointer == nullptr || out->room <= 0 || data == nullptr) return -1;
  const int count = length < static_cast<unsigned>(out->room) ? static_cast<int>(length) : out->room;
  std::memcpy(out->pointer, data, static_cast<size_t>(count));
  out->pointer += count;
  out->room -= count;
  return count;
}

int ZipMemory(unsigned char* output, int* outputLength, const unsigned char* input, int inputLength) {
  if (output == nullptr || outputLength == nullptr) return 0;
  if (*outputLength < 0 || inputLength < 0 || (input == nullptr && inputLength > 0)) return 0;
  z_stream strm{};
  strm.zalloc = UnzipAlloc;
  strm.zfree = UnzipFree;
  strm.opaque = Z_NULL;
  if (deflateInit2_(&strm, kDeflateLevel, Z_DEFLATED, kDeflateWindowBits, kDeflateMemLevel, Z_DEFAULT_STRATEGY,
                    ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return 0;
  }
  strm.next_in = const_cast<z_const Bytef*>(input);
  strm.avail_in = static_cast<uInt>(inputLength);
  strm.next_out = output;
  strm.avail_out = static_cast<uInt>(*outputLength);
  if (deflate(&strm, Z_FINISH) != Z_STREAM_END) {
    (void)deflateEnd(&strm);
    return 0;
  }
  const uLong written = strm.total_out;
  if (deflateEnd(&strm) != Z_OK) return 0;
  *outputLength = static_cast<int>(written);
  return 1;
}

int UnzipGenIO(C_UnzipIoFuncGen* io) {
  if (io == nullptr) return 0;
  // The output chunk; zlib keeps its own 32 KB window of what it produced.
  auto* chunk = static_cast<unsigned char*>(trackedAlloc(tag::kUnzipWindowAlloc.file, tag::kUnzipWindowAlloc.line,
                                                         kUnzipWindowSize, tag::kUnzipWindowAlignment,
                                                         tag::kUnzipSpecialTag, tag::kUnzipSpecialFlags));
  if (chunk == nullptr) return 0;
  // Without an input buffer every Read would write through null: give up.
  auto* buffer = static_cast<unsigned char*>(allocAt(tag::kUnzipInputAlloc, kUnzipInputSize));
  if (buffer == nullptr) {
    trackedFree(tag::kUnzipWindowFree.file, tag::kUnzipWindowFree.line, chunk);
    return 0;
  }
  InputDescriptor in{io, buffer};
  OutputDescriptor out{io, 0, 0};

  z_stream strm{};
  strm.zalloc = UnzipAlloc;
  strm.zfree = UnzipFree;
  strm.opaque = Z_NULL;
  // Negative window bits: raw deflate data, the gzip wrapper being read here.
  int result = inflateInit2_(&strm, -kInflateWindowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  if (result == Z_OK) {
    result = GunzipPipe(&strm, &in, &out, chunk, false);
    (void)inflateEnd(&strm);
  }
  trackedFree(tag::kUnzipWindowFree.file, tag::kUnzipWindowFree.line, chunk);

  // Only a failure that carries a text is logged; some (a cut header, the
  // compress format, a refused write) have none.
  if (result != 0 && strm.msg != Z_NULL && vcaLogIsOn(0)) vcaLogPrintf(texts::kLogFailure, strm.msg);
  trackedFree(tag::kUnzipInputFree.file, tag::kUnzipInputFree.line, buffer);
  return result == 0 ? 1 : 0;
}

int UnzipMemory(const unsigned char* input, int inputLength, unsigned char* output, int* outputLength) {
  if (outputLength == nullptr) return 0;
  C_UnzipIoFuncGen* io = newGen();
  if (io == nullptr) {
    *outputLength = 0;
    return 0;
  }
  const int room = output != nullptr && *outputLength > 0 ? *outputLength : 0;
  UnzipMemoryOutput target{output, room};
  io->writeCallback = MemoryWriteCallback;
  io->context = &target;
  io->memorySource = input;
  io->memorySourceLength = inputLength;
  const int result = UnzipGenIO(io);
  deleteGen(io);
  *outputLength = room - target.room;
  return result;
}

namespace {

int unzipOverCallbacks(UnzipReadCallback read, UnzipZeroCopyCallback zeroCopy, UnzipWriteCallback write,
                       void* context) {
  C_UnzipIoFuncGen* io = newGen();
  if (io == nullptr) return 0;
  io->readCallback = read;
  io->zeroCopyCallback = zeroCopy;
  io->writeCallback = write;
  io->context = context;
  const int result = UnzipGenIO(io);
  deleteGen(io);
  return result;
}

}  // namespace

int UnzipCallbacks(UnzipReadCallback read, UnzipWriteCallback write, void* context) {
  return unzipOverCallbacks(read, nullptr, write, context);
}

int UnzipZeroCopyCallbacks(UnzipZeroCopyCallback read, UnzipWriteCallback write, void* context) {
  return unzipOverCallbacks(nullptr, read, write, context);
}
