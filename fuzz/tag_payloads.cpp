// Fuzz target for the tag payloads: walks every tag of a part and reads each
// with its typed reader; what reads is written again, read back and written
// once more, and the two written tags must be equal. Nothing may stay
// allocated. The input is one tag stream (version, tags, end tag).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/tag_payloads.h"

namespace tag_payload {
// Tags 3..6, 11 and 12 have no writer in the library; these write the same
// layout so the fuzzer can check their readers the same way.
[[nodiscard]] bool writeRangeForFuzz(C_BitWriter& w, const VCARange& r) {
  // The three 16-bit values take six bytes, and the chain stops at the first write that fails.
  return w.writeU16(r.first) && w.writeU16(r.lower) && w.writeU16(r.upper);
}
[[nodiscard]] bool writeValue16ForFuzz(C_BitWriter& w, const VCAValue16& r) { return w.writeU16(r.value); }
}  // namespace tag_payload

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr uint32_t kOutSize = 1 << 16;
namespace tp = tag_payload;

// Outcome of one read and write. On the first pass everything but kWritten skips the tag; on the
// second, kNoReader and kReadFailed abort, while kWriteFailed is tolerated.
enum class Step { kNoReader, kReadFailed, kWriteFailed, kWritten };

// Holds one record through read, write and release. The steps share a single exit, so a failed
// read or write still reaches the release calls below.
template <typename Record, typename Read, typename Write>
Step run(Read read, Write write) {
  auto record = std::make_unique<Record>();
  // Defaults go in before the read, so a field the reader leaves alone has the same value on both
  // passes and cannot make the two outputs differ.
  if constexpr (std::is_same_v<Record, VCATag31>) setDefaultCapabilities(record.get());
  Step step = Step::kReadFailed;
  if (read(record.get())) step = write(record.get()) ? Step::kWritten : Step::kWriteFailed;
  // Released after a failed read too, since a reader may have attached memory before it gave up; a
  // block left behind would trip the live block check at the end of the run.
  if constexpr (std::is_same_v<Record, VCATag32>) releaseTag32(record.get());
  // Chosen by the record's shape, not its type: a record without such a member compiles to nothing
  // here. A new record that keeps its region list under another name needs its own release line.
  if constexpr (requires { record->regions.count; }) releaseRegionList(&record->regions);
  if constexpr (requires { record->region.regions; }) releaseRegionList(&record->region.regions);
  if constexpr (std::is_same_v<Record, VCATag33026>) releaseTag33026(record.get());
  return step;
}

// Reads the current tag with its reader and writes it into `encoder`.
Step readAndWrite(C_VCAConfigDecoder& d, C_VCAConfigEncoder& e) {
  // Used by the FREE rows, whose readers take the payload itself; the other rows read through the
  // decoder.
  C_BitReader payload = d.getPayload();
// Reader and writer are both members, and the writer is given no id. It must therefore emit the
// row's own id: tags 1 and 18 share record and reader but need writeTag1 and writeTag18, or the
// second pass would land in another row.
#define TYPED(id, Record, reader, writer) \
  case id:                                \
    return run<Record>([&](Record* r) { return d.reader(r); }, [&](const Record* r) { return e.writer(r); })
// The writer here is a function of tag_payload that produces just the payload; putTyped supplies
// the id.
#define TYPED_FREE_WRITER(id, Record, reader, writer)                                             \
  case id:                                                                                        \
    return run<Record>([&](Record* r) { return d.reader(r); },                                    \
                       [&](const Record* r) { return e.putTyped(id, [&](C_BitWriter& w) { return tp::writer(w, *r); }); })
#define FREE(id, Record, reader, writer)                                                          \
  case id:                                                                                        \
    return run<Record>([&](Record* r) { return tp::reader(payload, r); },                         \
                       [&](const Record* r) { return e.putTyped(id, [&](C_BitWriter& w) { return tp::writer(w, *r); }); })
  switch (d.getTagId()) {
    TYPED(0, VCACameraParameters, readCameraParameters, writeTag0);
    TYPED(1, VCATag18, readTag18, writeTag1);
    TYPED(2, VCATag2, readTag2, writeTag2);
    TYPED_FREE_WRITER(3, VCATag3, readTag3, writeRangeForFuzz);
    TYPED_FREE_WRITER(4, VCATag4, readTag4, writeRangeForFuzz);
    TYPED_FREE_WRITER(5, VCATag5, readTag5, writeRangeForFuzz);
    TYPED_FREE_WRITER(6, VCATag6, readTag6, writeRangeForFuzz);
    TYPED(8, VCATag8, readTag8, writeTag8);
    TYPED(9, VCATag9, readTag9, writeTag9);
    TYPED(10, VCATag10, readTag10, writeTag10);
    TYPED_FREE_WRITER(11, VCATag11, readTag11, writeValue16ForFuzz);
    TYPED_FREE_WRITER(12, VCATag12, readTag12, writeValue16ForFuzz);
    TYPED(13, VCATag13, readTag13, writeTag13);
    TYPED(17, VCAScript, readScript, writeTag17);
    TYPED(18, VCATag18, readTag18, writeTag18);
    TYPED(19, VCATag19, readTag19, writeTag19);
    TYPED(20, VCATag20, readTag20, writeTag20);
    TYPED(21, VCATag21, readTag21, writeTag21);
    TYPED(22, VCATag22, readTag22, writeTag22);
    TYPED(23, VCATag23, readTag23, writeTag23);
    TYPED(24, VCATag24, readTag24, writeTag24);
    TYPED(26, VCATag26, readTag26, writeTag26);
    TYPED(27, VCATag27, readTag27, writeTag27);
    TYPED(29, VCATag29, readTag29, writeTag29);
    TYPED(31, VCATag31, readTag31, writeTag31);
    TYPED(32, VCATag32, readTag32, writeTag32);
    TYPED(33, VCATag33, readTag33, writeTag33);
    TYPED(34, VCATag34, readTag34, writeTag34);
    TYPED(35, VCATag35, readTag35, writeTag35);
    TYPED(36, VCACameraParameters, readCameraParameters, writeTag36);
    TYPED(37, VCATag37, readTag37, writeTag37);
    FREE(38, VCATag38, readTag38, writeTag38);
    TYPED(39, VCATag39, readTag39, writeTag39);
    TYPED(43, VCATag43, readTag43, writeTag43);
    FREE(44, VCATag44, readTag44, writeTag44);
    FREE(49, VCATag49, readTag49, writeTag49);
    FREE(54, VCATag54, readTag54, writeTag54);
    FREE(55, VCATag55, readTag55, writeTag55);
    FREE(56, VCATag56, readTag56, writeTag56);
    TYPED(63, VCATag63, readTag63, writeTag63);
    TYPED(64, VCATag64, readTag64, writeTag64);
    TYPED(65, VCATag65, readTag65, writeTag65);
    TYPED(66, VCATag66, readTag66, writeTag66);
    TYPED(67, VCATag67, readTag67, writeTag67);
    TYPED(68, VCATag68, readTag68, writeTag68);
    TYPED(69, VCATag69, readTag69, writeTag69);
    TYPED(70, VCATag70, readTag70, writeTag70);
    TYPED(71, VCATag71, readTag71, writeTag71);
    TYPED(72, VCATag72, readTag72, writeTag72);
    TYPED(73, VCATag73, readTag73, writeTag73);
    // Same record and reader as tag 34; the writer alone keeps the two ids apart. Tag 86 borrows
    // from tag 66 in the same way.
    TYPED(74, VCATag34, readTag34, writeTag74);
    TYPED(75, VCATag75, readTag75, writeTag75);
    TYPED(76, VCATag76, readTag76, writeTag76);
    TYPED(77, VCATag77, readTag77, writeTag77);
    TYPED(78, VCATag78, readTag78, writeTag78);
    TYPED(79, VCATag79, readTag79, writeTag79);
    TYPED(80, VCATag80, readTag80, writeTag80);
    TYPED(81, VCATag81, readTag81, writeTag81);
    TYPED(85, VCATag85, readTag85, writeTag85);
    TYPED(86, VCATag66, readTag66, writeTag86);
    TYPED(89, VCATag89, readTag89, writeTag89);
    TYPED(90, VCATag90, readTag90, writeTag90);
    TYPED(0x101, VCATag257, readTag257, writeTag257);
    TYPED(0x110, VCATag272, readTag272, writeTag272);
    TYPED_FREE_WRITER(0x111, VCATag273, readTag273, writeTag273);
    TYPED_FREE_WRITER(0x1000, VCATag4096, readTag4096, writeTag4096);
    // Can share the writer of 0x1000 because the id comes from the row, so this tag is still
    // written as 0x1001.
    TYPED_FREE_WRITER(0x1001, VCATag4097, readTag4097, writeTag4096);
    TYPED(0x8101, VCATag33025, readTag33025, writeTag33025);
    TYPED(0x8102, VCATag33026, readTag33026, writeTag33026);
    TYPED(0xFF10, VCATag65296, readTag65296, writeTag65296);
    TYPED(0xFF11, VCATag65297, readTag65297, writeTag65297);
    // A successful read is reported as kWriteFailed, which makes writeOne return 0 and the walk
    // move on; the reader is still exercised.
    case 87: {
      VCATag87 record;
      return d.readTag87(&record) ? Step::kWriteFailed : Step::kReadFailed;  // no writer
    }
    default:
      return Step::kNoReader;
  }
#undef TYPED
#undef FREE
#undef TYPED_FREE_WRITER
}

// One tag written from what `d` read; returns the bytes used (0: nothing).
uint32_t writeOne(C_VCAConfigDecoder& d, unsigned char* out, Step* step) {
  C_VCAConfigEncoder encoder(C_BitWriter(out, kOutSize));
  // The source's version is carried over, so the second pass decodes and writes under the same
  // version as the first.
  if (!encoder.begin(d.getVersion())) std::abort();
  *step = readAndWrite(d, encoder);
  // The stream is left without its end tag here, so the caller must not open `out` after a result
  // of 0.
  if (*step != Step::kWritten) return 0;
  if (!encoder.end()) std::abort();
  return encoder.getWriter().bytesUsed();
}

}  // namespace

// Walks the input once and takes each tag through two passes: decoder to `first`, then `first` to
// `second`. A broken expectation aborts; input that merely fails to parse returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // Taken outside the inner block, so the buffers and decoders are gone before the count is
  // compared.
  const int64_t before = tracked::liveBlocks();
  {
    // An exact-size copy so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    // With size 0 the data pointer may be null, which memcpy does not allow even for zero bytes.
    if (size > 0) std::memcpy(copy.get(), data, size);
    // Both buffers are reused from tag to tag without clearing, so bytes past the used length are
    // stale and must stay out of any comparison.
    std::unique_ptr<unsigned char[]> first(new unsigned char[kOutSize]);
    std::unique_ptr<unsigned char[]> second(new unsigned char[kOutSize]);
    C_VCAConfigDecoder decoder;
    if (decoder.open(C_BitReader(copy.get(), static_cast<uint32_t>(size)))) {
      do {
        C_VCAConfigDecoder tag = decoder;  // the walk's own cursor stays untouched
        Step step = Step::kNoReader;
        const uint32_t used = writeOne(tag, first.get(), &step);
        // In a do-while loop, continue jumps to the condition, so nextTag still advances past the
        // skipped tag.
        if (used == 0) continue;
        C_VCAConfigDecoder again;
        if (!again.open(C_BitReader(first.get(), used))) std::abort();
        Step step2 = Step::kNoReader;
        const uint32_t used2 = writeOne(again, second.get(), &step2);
        // Checked before the comparison because a failed step returns a length of 0, which would
        // otherwise look like a mere difference in size.
        if (step2 == Step::kReadFailed || step2 == Step::kNoReader) std::abort();  // what we wrote must read
        // Tag 0 stores ratios recomputed in single precision; they need not repeat.
        if (decoder.getTagId() != 0 && step2 == Step::kWritten &&
            (used2 != used || std::memcmp(first.get(), second.get(), used) != 0)) {
          // The lengths are compared first: with 14 bytes against 12 the condition is already true
          // and memcmp is not run, so it never reads beyond what the second pass wrote.
          std::abort();
        }
      } while (decoder.nextTag());
    }
  }
  if (tracked::liveBlocks() != before) std::abort();
  return 0;
}
