// Fuzz target for the RTP layer decoder and everything that reads its records.
// Input: one settings byte (bit 0: the algorithm family whose type-6 centres
// are unsigned), then RTP packets, each a big-endian u16 length and that many
// bytes (the last one cut to what remains). The packets go to three decoders
// with buffers of 64, 4099 and 65536 bytes. Every complete record is read by
// every typed and grid reader, by every payload reader whatever its type (in
// the small buffer, to keep the target fast), by
// the typed trajectory readers over a bounded node pool, and by the plain and
// extension object decoders with every getter. The buffer invariant is checked
// after every call that can move the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "small_node_pool.h"
#include "vcdcodec/vcd_layer_decoder.h"
#include "vcdcodec/vcd_object_decoder.h"
#include "vcdcodec/vcd_trajectory_coding.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr uint32_t kCapacities[] = {64, 4099, 65536};
constexpr size_t kPoolNodes = 256;
constexpr uint32_t kCollectBytes = 1024;

// Everything the readers write into, made once.
struct Scratch {
  VCDMotionMap motion;
  VCDBlockTrackingMap tracking;
  VCDPolarBlockTrackingMap polar;
  VCDType71Cell cells71[kVCDType71MaxCells];
  uint8_t cells72[kVCDType72MaxCells];
  uint8_t cells77[kVCDIlluminationMaxCells];
  VCDType10List l10;
  VCDType79List l79;
  VCDType38List l38;
  VCDType50Record r50;
  VCDType56Record r56;
  VCDType58Record r58;
  VCDType67Data r67;
  uint16_t list51[64];
  uint8_t block[16];
  uint8_t record[65536];  // a copy of the record for the extension decoder
  uint8_t collect[kCollectBytes];
  VCDShape shape;
  VCDBoxList boxes;
};

Scratch* scratch() {
  static auto* s = new Scratch();
  return s;
}

SmallNodePool* pool() {
  static auto* p = new SmallNodePool(kPoolNodes);
  return p;
}

std::vector<uint8_t>& buffer(size_t i) {
  static std::vector<uint8_t> buffers[3] = {std::vector<uint8_t>(kCapacities[0]), std::vector<uint8_t>(kCapacities[1]),
                                            std::vector<uint8_t>(kCapacities[2])};
  return buffers[i];
}

void checkInvariant(const C_VCDLayerDecoder& d, uint32_t capacity) {
  const VCDBufferPositions p = d.positions();
  if (p.capacity != capacity || p.recordEnd > p.readPos || p.readPos > p.streamEnd || p.streamEnd > p.capacity) {
    std::abort();
  }
}

// Records 6, 65 and 66 only: the trajectory records have a target of their own.
void readTrajectories(C_VCDLayerDecoder& d) {
  VCDTrajectory t(pool());
  (void)d.readTrajectories(t);
  (void)d.readTrajectories65(t);
  (void)d.readTrajectories66(t);
  t.points.clear();
  if (pool()->live() != 0) std::abort();
}

void readTypedRecords(C_VCDLayerDecoder& d, Scratch& s) {
  uint16_t a16 = 0, b16 = 0, c16 = 0, d16 = 0;
  uint32_t a32 = 0, b32 = 0, c32 = 0, d32 = 0, pair[2] = {};
  uint64_t a64 = 0, b64 = 0;
  uint8_t byte = 0;
  bool f[4] = {};
  C_BitReader rest;
  s.l10.count = 0;
  (void)d.readType0(a16, a32, b32);
  (void)d.readType0Times(a16, a64, b64);
  (void)d.readType1(a16, b16, c16);
  (void)d.readType1Ext(a16, b16, c16, d16);
  (void)d.readType2Mask(a32);
  (void)d.readType5Mask(a32);
  (void)d.readType7(a32, pair);
  if (d.readType8(a32, a16, rest) && (rest.data() < d.getRecordData() ||
                                      rest.data() + rest.size() > d.getRecordData() + d.getRecordSize())) {
    std::abort();
  }
  (void)d.readType10List(s.l10);
  if (s.l10.count > kVCDListEntries) std::abort();
  (void)d.readType16(a32, b32, c32);
  (void)d.readType17(a32, b32, c32);
  (void)d.readType18(a32, b32, c32, d32);
  (void)d.readType32Flags(a32, a16);
  (void)d.readType38List(s.l38);
  (void)d.readType48(byte, s.block);
  (void)d.readType48(byte, nullptr);
  (void)d.readType50(s.r50);
  (void)d.readType51List(s.list51, 64);
  (void)d.readType51List(s.list51, 0);
  (void)d.readType56(s.r56);
  (void)d.readType58(s.r58);
  (void)d.readType60(byte, s.block);
  (void)d.readType67Data(s.r67);
  (void)d.readType76Flags(f[0], f[1], f[2], f[3]);
  (void)d.readType78(a32);
  (void)d.readType79List(s.l79);
  (void)d.readType4097(a32);
  (void)d.readBoxes73(s.boxes);
  (void)d.readBoxes74(s.boxes);
  (void)d.readBoxes(s.boxes);
  (void)d.readMotionMap(s.motion);
  (void)d.readBlockTrackingMap(s.tracking);
  (void)d.readPolarBlockTrackingMap(s.polar);
  VCDType71Map m71{};
  m71.cells = s.cells71;
  (void)d.readType71Map(m71);
  VCDType72Map m72{};
  m72.cells = s.cells72;
  (void)d.readType72Map(m72);
  VCDIlluminationMap m77{};
  m77.cells = s.cells77;
  (void)d.readIlluminationMap(m77);
}

// Every payload format over the record, whatever its type.
void readAsEveryFormat(C_BitReader payload, Scratch& s) {
  uint16_t a16 = 0;
  uint32_t a32 = 0;
  uint64_t a64 = 0, b64 = 0;
  uint8_t byte = 0;
  C_BitReader r, rest;
  auto fresh = [&]() -> C_BitReader& { return r = payload; };
  (void)vcd_payload::readType0Times(fresh(), a16, a64, b64);
  (void)vcd_payload::readType8(fresh(), a32, a16, rest);
  (void)vcd_payload::readType10List(fresh(), s.l10);
  (void)vcd_payload::readType32Flags(fresh(), a32, a16);
  (void)vcd_payload::readType48(fresh(), byte, s.block);
  (void)vcd_payload::readType50(fresh(), s.r50);
  (void)vcd_payload::readType51List(fresh(), s.list51, 64);
  (void)vcd_payload::readType56(fresh(), s.r56);
  (void)vcd_payload::readType58(fresh(), s.r58);
  (void)vcd_payload::readType67Data(fresh(), s.r67);
  (void)vcd_payload::readType79List(fresh(), s.l79);
  (void)vcd_payload::readCountedBoxes(fresh(), s.boxes);
  (void)vcd_payload::readBoxes69(fresh(), s.boxes);
  (void)vcd_payload::readBoxes70(fresh(), s.boxes);
  (void)readCountedPairs(fresh(), s.l38);
  (void)vcd_payload::readMotionMap(fresh(), s.motion);
  (void)vcd_payload::readBlockTrackingMap(fresh(), s.tracking);
  (void)vcd_payload::readPolarBlockTrackingMap(fresh(), s.polar);
  VCDType71Map m71{};
  m71.cells = s.cells71;
  (void)vcd_payload::readType71Map(fresh(), m71);
  VCDType72Map m72{};
  m72.cells = s.cells72;
  (void)vcd_payload::readType72Map(fresh(), m72);
  VCDIlluminationMap m77{};
  m77.cells = s.cells77;
  (void)vcd_payload::readIlluminationMap(fresh(), m77);
  VCDEntryListReader entries(payload);
  uint32_t p = 0, q = 0;
  uint8_t e = 0, f = 0;
  while (entries.nextEntry(p, q, e, f)) {
  }
}

// Every getter on every property of the record.
void readObject(C_VCDObjectDecoderIfc& o, unsigned char* record, uint32_t size, Scratch& s) {
  int16_t a = 0, b = 0;
  uint16_t u = 0, v = 0;
  uint32_t w = 0;
  uint8_t x = 0, y = 0;
  int32_t z = 0;
  bool p = false, q = false;
  unsigned char text1[kVCDTextPairFirstBytes], text2[kVCDTextPairSecondBytes], text[kVCDTextBytes];
  uint8_t out16[16];
  VCDPositionRecord position;
  VCDProperty20Record r20;
  VCDProperty23Values r23;
  for (bool more = o.open(record, size); more; more = o.readChunks()) {
    (void)o.readProperty0Ext(a, b, w);
    (void)o.readProperty0(a, b);
    (void)o.readProperty1(u, v);
    (void)o.readProperty2(w);
    (void)o.readProperty3(w);
    (void)o.readShape(s.shape);
    (void)o.readShapeBox(s.shape);
    (void)o.readValueShape(s.shape, w);
    (void)o.readValueShapeBox(s.shape, w);
    (void)o.readTextPair(text1, text2);
    (void)o.readText(text);
    (void)o.readProperty6(x, y);
    (void)o.readProperty26(w, x, z);
    (void)o.readPosition(position);
    (void)o.readProperty20(r20);
    (void)o.readProperty21(out16);
    (void)o.readProperty22(u);
    (void)o.readProperty23(r23);
    (void)o.readProperty24(x, p, q);
    const C_BitReader property = o.getPropertyReader();
    if (property.size() > size) std::abort();
  }
}

void readRecord(C_VCDLayerDecoder& d, bool everyFormat, C_VCDObjectDecoderIfc& plain,
                C_VCDObjectDecoderIfc& extension) {
  Scratch& s = *scratch();
  C_BitReader payload;
  (void)d.getRecordReader(payload);
  if (payload.data() != d.getRecordData() || payload.size() != d.getRecordSize()) std::abort();
  readTypedRecords(d, s);
  if (everyFormat) readAsEveryFormat(payload, s);
  readTrajectories(d);
  // The object decoders join chunks in place: the extension decoder gets a
  // copy (in the small buffer only), the plain one the record itself, last.
  const uint32_t size = d.getRecordSize();
  if (everyFormat) {
    std::memcpy(s.record, d.getRecordData(), size);
    readObject(extension, s.record, size, s);
  }
  readObject(plain, d.recordBytes(), size, s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const uint32_t version = (data[0] & 1) != 0 ? 0x00070001u : 0x7A510008u;
  static C_VCDObjectDecoder* plain = createVCDObjectDecoder();
  static C_VCDObjectExtensionDecoder* extension = createVCDObjectExtensionDecoder();
  if (plain == nullptr || extension == nullptr) std::abort();
  for (size_t i = 0; i < 3; ++i) {
    std::vector<uint8_t>& bytes = buffer(i);
    C_VCDLayerDecoder_RTP d(C_BitWriter(bytes.data(), kCapacities[i]));
    (void)d.setAlgorithmVersion(version);
    size_t at = 1;
    while (size - at >= 2) {
      const size_t length = std::min<size_t>((size_t{data[at]} << 8) | data[at + 1], size - at - 2);
      // An exact-size copy, so a read past the packet is seen.
      std::vector<uint8_t> rtp(data + at + 2, data + at + 2 + length);
      at += 2 + length;
      bool taken = d.decodePacket(rtp.data(), static_cast<uint32_t>(rtp.size()));
      checkInvariant(d, kCapacities[i]);
      for (; taken; taken = d.nextRecord()) {
        checkInvariant(d, kCapacities[i]);
        // Every format over the small buffer's records; the typed readers
        // see the large records of their own type.
        if (d.isRecordComplete()) readRecord(d, i == 0, *plain, *extension);
      }
      checkInvariant(d, kCapacities[i]);
      uint16_t type = 0, packetLength = 0;
      int layer = 0;
      if (d.peekPacketHeader(type, packetLength, layer)) {
        C_BitWriter collect(scratch()->collect, kCollectBytes);
        C_BitReader found;
        if (d.findRecord(type, collect, found) && found.size() > kCollectBytes) std::abort();
        checkInvariant(d, kCapacities[i]);
      }
    }
  }
  return 0;
}
