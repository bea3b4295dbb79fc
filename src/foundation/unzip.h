// Gzip memory compression over zlib: ZipMemory turns a buffer into one gzip
// member in a bounded output buffer; UnzipGenIO and its wrappers read one gzip
// member through a pluggable stream object (C_UnzipIoFunc) with zlib's
// inflate over the raw deflate data, checking the gzip header and trailer
// here. The result does not depend on how the input is cut into chunks. All
// memory (stream object, output chunk, input buffer, zlib's state and window)
// comes from trackedAlloc. No shared state: any number of threads may call.
#pragma once
#include <cstdint>

// Redirect codes that Read and ReadZeroCopy may answer instead of a count.
inline constexpr int kUnzipUseZeroCopy = static_cast<int>(0xff030511u);     // no read call-back
inline constexpr int kUnzipUseMemorySource = static_cast<int>(0xff300311u);  // no read call-backs at all

// Stream numbers passed to Read and Write.
inline constexpr int kUnzipStreamInput = 0;
inline constexpr int kUnzipStreamOutput = 1;

// Size of the compressed-input chunks, and of the output chunks and zlib's
// window.
inline constexpr unsigned kUnzipInputSize = 4096;
inline constexpr unsigned kUnzipWindowSize = 0x8000;

// Stream interface of the decompressor. Destroyed through the concrete type.
class C_UnzipIoFunc {
 public:
  // Never called by the wrapper; the general implementation answers 0.
  virtual int Reserved0() { return 0; }
  virtual int Reserved1() { return 0; }
  virtual int Reserved2() { return 0; }
  virtual int Reserved3() { return 0; }
  // Bytes read into buffer (at most length), 0 at the end, or a redirect code.
  virtual int Read(int stream, void* buffer, unsigned length) = 0;
  // Bytes taken (at most length), or negative for an error.
  virtual int Write(int stream, const void* data, unsigned length) = 0;
  // Bytes available at *buffer (at most length), 0 at the end, or a redirect code.
  virtual int ReadZeroCopy(int /*stream*/, const unsigned char** /*buffer*/, unsigned /*length*/) { return 0; }

 protected:
  ~C_UnzipIoFunc() = default;
};

using UnzipWriteCallback = int (*)(const void* data, unsigned length, void* context);
using UnzipReadCallback = int (*)(void* buffer, unsigned length, void* context);
using UnzipZeroCopyCallback = int (*)(const unsigned char** buffer, unsigned length, void* context);

// C_UnzipIoFunc over plain call-backs and an optional memory source.
class C_UnzipIoFuncGen : public C_UnzipIoFunc {
 public:
  C_UnzipIoFuncGen() = default;
  // Read call-back when there is one, else kUnzipUseZeroCopy when there is a
  // zero-copy call-back, else kUnzipUseMemorySource.
  int Read(int stream, void* buffer, unsigned length) override;
  // Write call-back, or -1 without one.
  int Write(int stream, const void* data, unsigned length) override;
  // Zero-copy call-back, or kUnzipUseMemorySource without one.
  int ReadZeroCopy(int stream, const unsigned char** buffer, unsigned length) override;
  virtual ~C_UnzipIoFuncGen() = default;

  UnzipWriteCallback writeCallback = nullptr;
  UnzipReadCallback readCallback = nullptr;
  UnzipZeroCopyCallback zeroCopyCallback = nullptr;
  void* context = nullptr;
  const unsigned char* memorySource = nullptr;
  int memorySourceLength = 0;
};

// Compresses `input` into one gzip member in `output`; *outputLength is the
// room on entry and the member's size on success (1). Every failure (no
// buffer, no room, a zlib error, a negative length) gives 0 and leaves
// *outputLength as it was.
[[nodiscard]] int ZipMemory(unsigned char* output, int* outputLength, const unsigned char* input, int inputLength);

// Decompresses one gzip member from `input` into `output`, with *outputLength
// as the room. *outputLength becomes the number of bytes written, also after a
// failure (0 when the stream object cannot be allocated). 1 on success, 0 on
// failure, also when the text does not fit the room (the room is then full).
// An empty input succeeds with 0 bytes; bytes after the member are ignored.
// With no length pointer: 0 and nothing written; a null output has no room.
[[nodiscard]] int UnzipMemory(const unsigned char* input, int inputLength, unsigned char* output, int* outputLength);

// UnzipGenIO over a stream object built from the given call-backs.
[[nodiscard]] int UnzipCallbacks(UnzipReadCallback read, UnzipWriteCallback write, void* context);
[[nodiscard]] int UnzipZeroCopyCallbacks(UnzipZeroCopyCallback read, UnzipWriteCallback write, void* context);

// 1 when one gzip member was decompressed from the object's input (stream 0)
// to its output (stream 1), else 0; zlib's message, when there is one, goes to
// the library log. The object stays the caller's; its memory source, when
// used, is advanced. A null object gives 0.
[[nodiscard]] int UnzipGenIO(C_UnzipIoFuncGen* io);

// Output context of MemoryWriteCallback.
struct UnzipMemoryOutput {
  unsigned char* pointer;
  int room;
};

// Copies min(length, room) bytes to the context's pointer, advances it and
// reduces the room; returns the count. With no room left: -1 for a non-empty
// write, 0 for an empty one.
[[nodiscard]] int MemoryWriteCallback(const void* data, unsigned length, void* context);

// zlib's zalloc/zfree over the tracked allocator. Null when items * size
// overflows or the heap is exhausted.
[[nodiscard]] void* UnzipAlloc(void* opaque, unsigned items, unsigned size);
void UnzipFree(void* opaque, void* pointer);
