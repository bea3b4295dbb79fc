// Writes the seed corpora of the metadata_decoder and process_vca_data fuzz
// targets with the stream builder (see those targets for the input layouts).
// Build and run from the source tree:
//   g++ -std=c++20 -Itests fuzz/seeds/intake_seeds.cpp tests/support/stream_builder.cpp -o /tmp/intake_seeds
//   /tmp/intake_seeds fuzz/corpus/metadata_decoder fuzz/corpus/process_vca_data
#include <cstdio>
#include <string>
#include <vector>

#include "support/stream_builder.h"

namespace {

using namespace streamtest;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  // std::fopen does not create folders, so both target folders must exist beforehand. When the
  // open fails the seed is left out without a message and main still returns 0.
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Lays several records end to end as one payload, so that a frame header and the first part of a
// split map can arrive together.
Bytes join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

ShapeSpec sampleShape(size_t codes) {
  ShapeSpec s;
  s.positionCode = 2;
  s.extentCode = 1;
  s.minX = 100;
  s.minY = 50;
  s.dx1 = 30;
  s.dy1 = 40;
  s.dx2 = 15;
  s.dy2 = 20;
  s.dx3 = 0;
  s.dy3 = 10;
  s.area = 800;
  // The codes cycle through 0 to 7: a count of 12 gives 0..7 and then 0..3.
  for (size_t i = 0; i < codes; ++i) s.codes.push_back(static_cast<uint8_t>(i % 8));
  return s;
}

ObjectSpec sampleObject(uint32_t id, size_t codes) {
  ObjectSpec o;
  o.id = id;
  o.flags = ObjectFlag::kAlarm | ObjectFlag::kValuePresent | ObjectFlag::kCross;
  o.value = 1234;
  // The outer shape gets half the codes, rounded down, so the two shapes of one object differ in
  // length: 12 codes give 12 and 6, 1000 give 1000 and 500.
  o.properties = {finePair(-20, 33), coarsePair(8, 12), value32(2, 7), value32(3, 9),
                  shapeProperty(sampleShape(codes)), outerShapeProperty(3, sampleShape(codes / 2))};
  return o;
}

MotionMapSpec bitMap(uint32_t columns, uint32_t rows, uint32_t blob) {
  MotionMapSpec map;
  map.columns = columns;
  map.rows = rows;
  // One number fills both of the last two rectangle arguments; main passes 0 to 3.
  map.cells = rectangleCells(columns, rows, 2, 2, blob, blob);
  return map;
}

MotionMapSpec levelsMap(uint32_t columns, uint32_t rows, uint8_t level) {
  MotionMapSpec map;
  map.levels = true;
  map.columns = columns;
  map.rows = rows;
  map.cells = rectangleCells(columns, rows, 3, 3, 6, 5, level);
  return map;
}

// Builds a complete payload around one map. The two objects carry 12 and 40 codes, and the alarm
// bits come last, so a cut copy loses them first.
Bytes fullFrame(uint16_t width, uint16_t height, const MotionMapSpec& map, uint32_t bits, uint8_t layer = 0) {
  return PayloadBuilder()
      .layer(layer)
      .timeStamps(1, 1000, 2000)
      .frameHeader(1, width, height)
      .status(0x59)
      .motionMap(map)
      .object(sampleObject(1, 12))
      .object(sampleObject(2, 40))
      .alarmBits(bits)
      .bytes();
}

// metadata_decoder: settings byte, then {flags, u16 length, payload}...
Bytes decoderInput(uint8_t settings, const std::vector<std::pair<bool, Bytes>>& payloads) {
  Bytes out{settings};
  for (const auto& [gap, payload] : payloads) {
    out.push_back(gap ? 1 : 0);
    // The length goes high byte first, 300 becoming 0x01 0x2C. Two bytes hold at most 65535, so a
    // longer payload would be announced with a wrong length.
    out.push_back(static_cast<uint8_t>(payload.size() >> 8));
    out.push_back(static_cast<uint8_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

// process_vca_data: flags, layer, choice, then {u16 sequence, u16 length, payload}...
Bytes intakeInput(uint32_t flags, uint8_t layer, uint8_t choice, uint16_t firstSequence,
                  const std::vector<Bytes>& payloads) {
  // This header must stay six bytes long, because drawingSeeds in file_and_text_seeds.cpp splits
  // the saved files after byte 6 to insert its drawing byte. The flags go high byte first: 0xFF01
  // becomes 00 00 FF 01.
  Bytes out = {static_cast<uint8_t>(flags >> 24), static_cast<uint8_t>(flags >> 16), static_cast<uint8_t>(flags >> 8),
               static_cast<uint8_t>(flags), layer, choice};
  uint16_t sequence = firstSequence;
  for (const Bytes& payload : payloads) {
    out.push_back(static_cast<uint8_t>(sequence >> 8));
    out.push_back(static_cast<uint8_t>(sequence));
    // The uint16_t counter wraps from 65535 to 0, which the sequence-wrap seed relies on.
    ++sequence;
    out.push_back(static_cast<uint8_t>(payload.size() >> 8));
    out.push_back(static_cast<uint8_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const std::string decoder = argv[1];
  const std::string intake = argv[2];

  const Bytes bitsFrame = fullFrame(176, 144, bitMap(33, 26, 3), 0x80);
  const Bytes levelsFrame = fullFrame(176, 144, levelsMap(45, 35, 255), 0x81, 1);
  MotionMapSpec wide = levelsMap(45, 35, 200);
  wide.sizeCode = 7;
  // The seeds below pick parts 0, 1 and 2 by index, so the three sizes must keep yielding at least
  // three parts.
  const std::vector<Bytes> split = splitRecord(RecordType::kMotionMap, 0, motionMap(levelsMap(27, 9, 9)), {100, 100, 50});
  PayloadBuilder many;
  many.frameHeader(1, 176, 144);
  // Ids run from 0 to 64, giving 65 objects in one frame.
  for (uint32_t i = 0; i < 65; ++i) many.object(sampleObject(i, 4));
  many.alarmBits(1);
  ObjectSpec longest = sampleObject(5, 1000);
  longest.chunkSize = 63;
  // 46 columns is one more than the widest of the other maps here, which have 45.
  MotionMapSpec tooWide = bitMap(46, 10, 1);
  tooWide.sizeCode = 2;

  save(decoder, "bits-frame", decoderInput(0x00, {{false, bitsFrame}}));
  save(decoder, "levels-frame", decoderInput(0x11, {{false, levelsFrame}}));
  save(decoder, "levels-32bit-fields", decoderInput(0x01, {{false, fullFrame(352, 288, wide, 2)}}));
  save(decoder, "split-three-payloads",
       decoderInput(0x01, {{false, join({PayloadBuilder().frameHeader(1, 176, 144).bytes(), split[0]})},
                           {false, split[1]},
                           {false, split[2]}}));
  // Same split map as the seed before, but the middle payload has its gap flag set, written as a 1
  // in front of its length.
  save(decoder, "split-gap", decoderInput(0x01, {{false, join({PayloadBuilder().frameHeader(1, 2, 3).bytes(), split[0]})},
                                                 {true, split[1]},
                                                 {false, split[2]}}));
  // Part 0 is never sent, so the map's later parts arrive with no beginning.
  save(decoder, "split-first-missing", decoderInput(0x01, {{false, PayloadBuilder().frameHeader(1, 2, 3).bytes()},
                                                           {false, join({split[1], split[2]})}}));
  save(decoder, "objects-65", decoderInput(0x00, {{false, many.bytes()}}));
  save(decoder, "object-1000-codes",
       decoderInput(0x00, {{false, PayloadBuilder().frameHeader(1, 176, 144).object(longest).bytes()}}));
  save(decoder, "layers", decoderInput(0x32, {{false, fullFrame(176, 144, bitMap(20, 16, 2), 4, 3)},
                                              {false, fullFrame(176, 144, bitMap(20, 16, 2), 8, 0)}}));
  // Three payloads in turn: the 46-column map followed by a time stamp record of 12 zero bytes, an
  // object record filled with 0x41, and the first 57 bytes of a good frame. That frame must stay
  // at least 57 bytes long for the last range to be valid.
  save(decoder, "bad-records",
       decoderInput(0x00, {{false, PayloadBuilder()
                                       .frameHeader(1, 176, 144)
                                       .motionMap(tooWide)
                                       .record(RecordType::kTimeStamps, Bytes(12, 0))
                                       .bytes()},
                           {false, packet(true, true, RecordType::kObject, 0, Bytes(300, 0x41))},
                           {false, Bytes(bitsFrame.begin(), bitsFrame.begin() + 57)}}));

  std::vector<Bytes> bitsFrames;
  // The same number sets the rectangle and the alarm bits, so both change together over the four
  // frames: 0, 3, 3, 1.
  for (uint32_t blob : {0u, 3u, 3u, 1u}) bitsFrames.push_back(fullFrame(176, 144, bitMap(33, 26, blob), blob));
  save(intake, "default-flags", intakeInput(0xFF01, 0, 1, 1, bitsFrames));
  // Same frames as the seed before, so only the flags differ.
  save(intake, "own-decision", intakeInput(0x0004, 0, 1, 1, bitsFrames));
  // The layer byte 1 matches the layer both frames are built with. The level drops from 255 to 1
  // and the alarm bits from 0x81 to 0.
  save(intake, "own-decision-levels",
       intakeInput(0x0004, 1, 1, 1, {levelsFrame, fullFrame(176, 144, levelsMap(45, 35, 1), 0, 1)}));
  // Here alarm bits and map disagree on purpose of contrast: the first frame has a rectangle of 3
  // with bits 0, the second one of 0 with bits 5.
  save(intake, "block-format-big-frames",
       intakeInput(0x0004, 0, 3, 1, {fullFrame(352, 288, bitMap(33, 26, 3), 0), fullFrame(704, 576, bitMap(33, 26, 0), 5)}));
  // The three parts of one map get the sequence numbers 65535, 0 and 1, so the record spans the
  // wrap.
  save(intake, "sequence-wrap",
       intakeInput(0x0004, 0, 1, 65535, {join({PayloadBuilder().frameHeader(1, 176, 144).bytes(), split[0]}), split[1],
                                         split[2]}));
  // The grid shrinks from 33 x 26 to 20 x 16 between sequence numbers 7 and 8, while the frame
  // size stays the same.
  save(intake, "grid-change", intakeInput(0x0004, 0, 1, 7, {fullFrame(176, 144, bitMap(33, 26, 0), 0),
                                                            fullFrame(176, 144, bitMap(20, 16, 3), 0)}));
  save(intake, "display-off", intakeInput(0x1000, 0, 1, 3, bitsFrames));
  save(intake, "objects-65", intakeInput(0xFF05, 0, 0, 9, {many.bytes()}));
  return 0;
}
