// Fuzz target for MotionMetadataDecoder::decode over RTP payloads.
// Input: one settings byte (bit 0 expect levels maps, bit 1 accept the layers
// from the given one up to 15, bits 7..4 the layer), then payloads, each
// {flags byte (bit 0: a gap before it), big-endian u16 length, bytes}; the last
// one is cut to what remains. Every payload is decoded from an exact-size copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/metadata_decoder.h"

namespace {

using ZelmovPlus::DecodedFrame;
using ZelmovPlus::MotionMetadataDecoder;

// A few full reassembly buffers' worth; larger inputs add nothing.
constexpr size_t kMaxInput = 64 * 1024;

void check(const DecodedFrame& frame, const MotionMetadataDecoder& decoder) {
  if (frame.motionMap.columns < 0 || frame.motionMap.columns > ZelmovPlus::kMapColumns) std::abort();
  if (frame.motionMap.rows < 0 || frame.motionMap.rows > ZelmovPlus::kMapRows) std::abort();
  if (frame.objectCount > static_cast<uint32_t>(ZelmovPlus::kMaxObjects)) std::abort();
  for (uint32_t i = 0; i < frame.objectCount; ++i) {
    const auto& object = frame.objects[i];
    if (object.shape.codeCount > 1000 || object.outerShape.codeCount > 1000) std::abort();
    if (object.type2Count > 4 || object.type3Count > 4) std::abort();
  }
  if (decoder.recordAssembler().capacity() > MotionMetadataDecoder::kMaxRecordBytes) std::abort();
  if (decoder.propertyAssembler().capacity() > MotionMetadataDecoder::kMaxPropertyBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  auto frame = std::make_unique<DecodedFrame>();
  std::memset(static_cast<void*>(frame.get()), 0, sizeof(DecodedFrame));
  auto decoder = std::make_unique<MotionMetadataDecoder>();
  decoder->attachFrame(frame.get());
  const uint8_t settings = data[0];
  const uint8_t layer = static_cast<uint8_t>(settings >> 4);
  if ((settings & 2) != 0) {
    decoder->setLayerRange(15, layer);
  } else {
    decoder->setLayer(layer);
  }
  decoder->expectLevels((settings & 1) != 0);
  size_t pos = 1;
  while (pos < size) {
    const bool gap = (data[pos] & 1) != 0;
    size_t length = 0;
    if (size - pos >= 3) length = (static_cast<size_t>(data[pos + 1]) << 8) | data[pos + 2];
    pos += size - pos >= 3 ? 3 : size - pos;
    if (length > size - pos) length = size - pos;
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(payload.get(), data + pos, length);
    pos += length;
    const int result = decoder->decode(payload.get(), static_cast<int>(length), gap);
    if (result != 0 && result != -1) std::abort();
    check(*frame, *decoder);
  }
  return 0;
}
