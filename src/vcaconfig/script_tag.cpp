// The tag 17 payload forms, ExtractREScript, PutREScript and writeScriptTag.
#include "vcaconfig/script_tag.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/rule_log.h"
#include "foundation/unzip.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/tag_payload_records.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace script_tag {

namespace {

// Write call-back of the checking pass: counts what a member would write into
// `room` bytes, refusing like MemoryWriteCallback once the room is used up.
struct CountingOutput {
  // Stays fixed during a pass, while count grows and does not exceed it, so the subtraction in
  // countingWrite cannot wrap.
  uint32_t room;
  uint32_t count;
};

// Takes what still fits and returns that amount: with room 100 and count 90, a write of 32 returns
// 10 and the next non-empty one returns -1. An empty write returns 0 even when the room is full.
int countingWrite(const void* /*data*/, unsigned length, void* context) {
  auto* out = static_cast<CountingOutput*>(context);
  const uint32_t left = out->room - out->count;
  if (length == 0) return 0;
  if (left == 0) return -1;
  const uint32_t taken = length < left ? length : left;
  out->count += taken;
  return static_cast<int>(taken);
}

}  // namespace

// A null text is accepted only with length 0. The length is stored as given, so a caller that
// wants the zero in the record must count it.
bool makePlain(VCAScript* record, uint16_t value, const char* text, uint32_t n) {
  if (record == nullptr || n > kTextMax || (text == nullptr && n != 0)) return false;
  record->kind = kKind;
  record->value = value;
  record->encoding = kPlain;
  record->length = n;
  // memcpy must not be given a null pointer, even for zero bytes.
  if (n != 0) std::memcpy(record->bytes, text, n);
  return true;
}

// Stores the text's length as two big-endian bytes followed by the gzip member; a length of 300 is
// stored as 01 2C. The record is changed only after compression has succeeded.
bool makeGzip(VCAScript* record, uint8_t kind, uint16_t value, const char* text, uint32_t n) {
  if (record == nullptr || text == nullptr || n > kTextMax) return false;
  unsigned char member[kGzipMemberMax];
  // Holds the capacity on the way in and the member's size afterwards.
  int memberLength = static_cast<int>(kGzipMemberMax);
  if (ZipMemory(member, &memberLength, reinterpret_cast<const unsigned char*>(text), static_cast<int>(n)) != 1) {
    return false;
  }
  record->kind = kind;
  record->value = value;
  record->encoding = kGzip;
  byte_order::storeBE16(record->bytes, static_cast<uint16_t>(n));
  std::memcpy(record->bytes + kGzipLengthBytes, member, static_cast<size_t>(memberLength));
  record->length = kGzipLengthBytes + static_cast<uint32_t>(memberLength);
  return true;
}

namespace {

// The member behind the two length bytes, or false when the data is shorter
// than those bytes.
[[nodiscard]] bool memberOf(const VCAScript& record, const unsigned char** member, int* length) {
  // The lower bound keeps the unsigned subtraction below from wrapping for a record of 0 or 1
  // bytes.
  if (record.length < kGzipLengthBytes || record.length > kScriptMaxBytes) return false;
  *member = record.bytes + kGzipLengthBytes;
  *length = static_cast<int>(record.length - kGzipLengthBytes);
  return true;
}

}  // namespace

// Unpacks the member for its size alone, with output that is counted and dropped. The two stored
// length bytes are not consulted.
bool gunzipFits(const VCAScript& record, uint32_t room) {
  const unsigned char* member = nullptr;
  int memberLength = 0;
  if (!memberOf(record, &member, &memberLength)) return false;
  CountingOutput counter{room, 0};
  C_UnzipIoFuncGen io;
  io.writeCallback = countingWrite;
  io.context = &counter;
  io.memorySource = member;
  io.memorySourceLength = memberLength;
  return UnzipGenIO(&io) == 1;
}

bool gunzip(const VCAScript& record, unsigned char* out, uint32_t room, uint32_t* n) {
  // The room is handed on as an int, hence the upper limit. A null buffer is accepted only with no
  // room.
  if (n == nullptr || (out == nullptr && room != 0) || room > 0x7FFFFFFFu) return false;
  const unsigned char* member = nullptr;
  int memberLength = 0;
  // Checked first, so that a failure leaves the caller's buffer as it was.
  if (!memberOf(record, &member, &memberLength) || !gunzipFits(record, room)) return false;
  int written = static_cast<int>(room);
  if (UnzipMemory(member, memberLength, out, &written) != 1) return false;
  *n = static_cast<uint32_t>(written);
  return true;
}

}  // namespace script_tag

namespace {

namespace st = script_tag;

// The stream inside a blob of `blobLength` (>= 8) bytes; false when the stored
// length L reaches past the blob's bytes.
[[nodiscard]] bool blobStream(const unsigned char* blob, uint32_t blobLength, C_BitReader* stream) {
  // The subtraction relies on callers having turned away blobs of 7 bytes or fewer.
  const uint32_t length = byte_order::loadBE16(blob + st::kBlobLengthOffset);
  if (length > blobLength - st::kBlobHead) return false;
  stream->set(blob + st::kBlobHead, length);
  return true;
}

// Copies one checked tag 17 record into the text buffer.
void applyScript(const VCAScript& record, char* text, uint32_t size) {
  auto* out = reinterpret_cast<unsigned char*>(text);
  if (record.encoding == st::kGzip) {
    uint32_t n = 0;
    if (!st::gunzip(record, out, size, &n)) return;  // checked before: cannot fail
    // Unpacked data is expected to end in its own zero, as PutREScript stores it, so the last byte
    // is overwritten: "hello" is 6 bytes and out[5] is set.
    if (n > 0) {
      out[n - 1] = 0;
    } else if (size > 0) {
      out[0] = 0;
    }
    return;
  }
  if (record.encoding == st::kPlain) {
    // Plain data that is too long is cut, whereas gzip data that is too long has already failed
    // the call.
    const uint32_t n = record.length < size ? record.length : size;
    if (n != 0) std::memcpy(out, record.bytes, n);
    // Data without its own zero still ends the text where it ends.
    if (n < size && (n == 0 || out[n - 1] != 0)) out[n] = 0;
  }
  // Ends a text that filled the buffer: "abcdef" in a buffer of 4 becomes "abc".
  if (size > 0) out[size - 1] = 0;
}

}  // namespace

// Works in two passes, so that a bad script tag anywhere in the stream returns 0 before the text
// is touched. A stream that does not open gives an empty text and 1; one without a script tag
// gives 1 and leaves the text alone.
int ExtractREScript(const unsigned char* blob, int blobLength, char* text, int bufferSize) {
  if (blob == nullptr || blobLength <= 7) return 0;
  if (bufferSize < 0 || (text == nullptr && bufferSize != 0)) return 0;
  const auto size = static_cast<uint32_t>(bufferSize);
  C_BitReader stream;
  if (!blobStream(blob, static_cast<uint32_t>(blobLength), &stream)) return 0;

  C_VCAConfigDecoder decoder;
  if (!decoder.open(stream)) {
    if (size > 0) text[0] = 0;
    return 1;
  }
  // First pass: every tag 17 must read and, in gzip form, fit the buffer.
  const C_VCAConfigDecoder first = decoder;
  VCAScript record;
  bool any = false;
  do {
    // In a do-while loop continue goes to the condition, so nextTag still runs.
    if (decoder.getTagId() != st::kTagId) continue;
    if (!decoder.readScript(&record)) {
      if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kExtractCouldNotGetScript);
      return 0;
    }
    if (record.encoding == st::kGzip && !st::gunzipFits(record, size)) {
      if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kExtractUnzipFailed);
      return 0;
    }
    any = true;
  } while (decoder.nextTag());
  if (!any) return 1;

  // Second pass: apply them in order.
  decoder = first;
  do {
    if (decoder.getTagId() != st::kTagId || !decoder.readScript(&record)) continue;
    // Each record is written from the start of the buffer, so a later script replaces an earlier
    // one.
    applyScript(record, text, size);
  } while (decoder.nextTag());
  return 1;
}

// Replaces all scripts in the blob with one compressed script behind the other tags. The blob and
// its length stay unchanged until every check has passed.
int PutREScript(unsigned char* blob, int* blobLength, int capacity, const char* text) {
  if (blob == nullptr || blobLength == nullptr || *blobLength <= 7 || text == nullptr) return 0;
  // The zero is counted, compressed and stored with the text.
  const size_t n = std::strlen(text) + 1;
  if (n > st::kTextMax) {
    if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kPutWrongLength, static_cast<unsigned>(n));
    return 0;
  }
  VCAScript record;
  if (!st::makeGzip(&record, st::kKind, st::kValueRules, text, static_cast<uint32_t>(n))) {
    if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kPutZipFailed);
    return 0;
  }
  C_BitReader stream;
  if (!blobStream(blob, static_cast<uint32_t>(*blobLength), &stream)) return 0;

  // The decoder reads from the blob while the encoder writes, so the output needs its own memory.
  unsigned char work[st::kPutWorkArea] = {};
  C_VCAConfigEncoder encoder(C_BitWriter(work, sizeof work));
  C_VCAConfigDecoder decoder;
  if (decoder.open(stream)) {
    if (!encoder.begin(decoder.getVersion())) return 0;
    do {
      // Dropping the old script tags here leaves the new one as the only one.
      if (decoder.getTagId() == st::kTagId) continue;
      if (!encoder.putCurrentTag(decoder)) {
        if (vcaLogIsOn(0)) vcaLogWrite(vcaconfig_texts::kPutTagFailed);
        return 0;
      }
    } while (decoder.nextTag());
  } else if (!encoder.begin(st::kNewStreamVersion)) {
    return 0;
  }
  if (!encoder.writeTag17(&record) || !encoder.end()) return 0;

  const uint32_t length = encoder.getWriter().bytesUsed();
  // The capacity is first compared with head and tail, since the unsigned subtraction would wrap
  // for a smaller one.
  if (capacity < 0 || static_cast<uint32_t>(capacity) < st::kBlobHead + st::kBlobTail ||
      length > static_cast<uint32_t>(capacity) - st::kBlobHead - st::kBlobTail) {
    return 0;
  }
  static_assert(st::kPutWorkArea <= 0xFFFF, "the stream length is a u16");
  byte_order::storeBE16(blob + st::kBlobLengthOffset, static_cast<uint16_t>(length));
  std::memcpy(blob + st::kBlobHead, work, length);
  std::memset(blob + st::kBlobHead + length, 0, st::kBlobTail);
  *blobLength = static_cast<int>(length + st::kBlobHead + st::kBlobTail);
  return 1;
}

// The length must include the text's zero if that is to be stored; writeScript passes textLength_
// + 1.
bool writeScriptTag(C_VCAConfigEncoder* encoder, const char* text, int length) {
  if (encoder == nullptr || length < 0) return false;
  VCAScript record;
  if (!st::makePlain(&record, st::kValueRules, text, static_cast<uint32_t>(length))) return false;
  return encoder->writeTag17(&record);
}
