// Motion script generation and the region-layout conversion. Each operation
// reads a part with C_VCAConfigDecoder, writes the converted stream into a
// zeroed 2028-byte work area and copies that over the part only at the end.
#include "vcaconfig/motion_script.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "foundation/byte_order.h"
#include "foundation/numeric_locale.h"
#include "foundation/rule_log.h"
#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/config_encoder.h"
#include "vcaconfig/packed_records.h"
#include "vcaconfig/script_tag.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

namespace texts = vcaconfig_texts;
namespace script = vcaconfig_script;
using motion_script::normalise;

constexpr uint16_t kTagMotionGrid = 8;
constexpr uint16_t kTagOptions = 9;
constexpr uint16_t kTagScript = 17;
constexpr uint16_t kTagMotion = 18;
constexpr uint16_t kTagMask = 26;
constexpr uint16_t kTagCalibration = 32;
constexpr uint16_t kTagPolylines = 34;
constexpr uint16_t kTagCamera = 36;
constexpr uint16_t kTagDebounce = 53;  // part 3
constexpr uint16_t kTagRegionList = 68;
constexpr uint16_t kTagRegionHeader = 73;
constexpr uint16_t kCopiedTags[] = {14, 15, 23, 24, 28, 31, 37, 39};

constexpr uint32_t kPartSize = kVCAPartSize;
constexpr uint32_t kTextArea = script_tag::kTextMax;
static_assert(kTextArea == 2000 && kPartSize == 2028);

// A region list released when the scope ends, whatever path leaves it.
class RegionListGuard {
 public:
  explicit RegionListGuard(VCARegionList* list) : list_(list) {}
  ~RegionListGuard() { releaseRegionList(list_); }
  RegionListGuard(const RegionListGuard&) = delete;
  RegionListGuard& operator=(const RegionListGuard&) = delete;

 private:
  VCARegionList* list_;
};

// A stream of `version` being written into a zeroed part-sized work area.
struct WorkArea {
  WorkArea() = default;
  WorkArea(const WorkArea&) = delete;  // the encoder writes into this object's bytes
  WorkArea& operator=(const WorkArea&) = delete;

  uint8_t bytes[kPartSize] = {};
  C_VCAConfigEncoder encoder{C_BitWriter(bytes, kPartSize)};
};

// ------------------------------------------------------------ resolution

// The script of a tag 17 record with the resolution line in front, stored
// gzip with the record's kind and value; the record itself when its text
// already has the line.
[[nodiscard]] bool withResolutionLine(const VCAScript& record, uint16_t width, uint16_t height, VCAScript* out) {
  char old[kTextArea] = {};
  uint32_t oldBytes = 0;
  if (record.encoding == script_tag::kPlain) {
    oldBytes = record.length;  // at most 2000: the typed reader takes no more
    std::memcpy(old, record.bytes, oldBytes);
  } else if (record.encoding == script_tag::kGzip) {
    if (!script_tag::gunzip(record, reinterpret_cast<unsigned char*>(old), kTextArea, &oldBytes)) return false;
  } else {
    if (vcaLogIsOn(0)) vcaLogWrite(texts::kUnknownEncoding);
    return false;
  }
  const size_t oldLength = strnlen(old, oldBytes);
  if (std::string_view(old, oldLength).find(motion_script::kResolutionMarker) != std::string_view::npos) {
    *out = record;
    return true;
  }
  char text[kTextArea];
  const int line = std::snprintf(text, sizeof text, script::kResolutionLine, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height));
  // The script is kept whole or not at all: a cut script would lose rules.
  if (line < 0 || oldLength + 1 > kTextArea - static_cast<uint32_t>(line)) return false;
  std::memcpy(text + line, old, oldLength);
  const uint32_t length = static_cast<uint32_t>(line) + static_cast<uint32_t>(oldLength);
  text[length] = 0;
  return script_tag::makeGzip(out, record.kind, record.value, text, length + 1);
}

// ------------------------------------------------------------ motion script

// The motion detector's script for the grid of tag 8 and the debounce E.
[[nodiscard]] bool motionScriptText(const VCATag8& grid, uint8_t debounce, uint16_t width, uint16_t height,
                                    char* text, uint32_t* length) {
  // The image area as a 32-bit product; an image without area gives no size
  // percentage.
  const uint32_t area = static_cast<uint32_t>(grid.imageWidth) * grid.imageHeight;
  if (area == 0) return false;
  const float size = (static_cast<float>(grid.minObjectSize) + 0.5f) * static_cast<float>(grid.mask.cellWidth) *
                     static_cast<float>(grid.mask.cellHeight) / static_cast<float>(area) * 100.0f;
  const double percent = size;
  const unsigned w = width;
  const unsigned h = height;
  const CNumericScope numeric;
  if (!numeric.active()) return false;
  int n = 0;
  if (debounce != 0) {
    const double seconds = static_cast<float>(debounce) / 10.0f;
    n = std::snprintf(text, motion_script::kTextMax, script::kMotionScriptWithField, w, h, 0u, 0u, w, 0u, w, h, 0u, h,
                      seconds, percent, percent);
  } else {
    n = std::snprintf(text, motion_script::kTextMax, script::kMotionScript, w, h, percent, percent);
  }
  if (n < 0 || static_cast<uint32_t>(n) >= motion_script::kTextMax) return false;
  *length = static_cast<uint32_t>(n);
  return true;
}

// Calibration points of tag 32, normalised in its payload bytes against 4W
// and 4H (quarter pixels). Never reads or writes outside the n bytes.
void normaliseCalibration(uint8_t* bytes, uint32_t n, uint16_t width, uint16_t height) {
  // byte | byte count | items: byte kind, points {u16 x, u16 y}, [u32]
  if (n < 2) return;
  const uint32_t count = bytes[1];
  const uint32_t scaleX = 4u * width;
  const uint32_t scaleY = 4u * height;
  uint32_t pos = 2;
  for (uint32_t i = 0; i < count && pos < n; ++i) {
    const uint8_t kind = bytes[pos++];
    uint32_t points = 0;
    uint32_t skip = 0;
    if (kind >= 1 && kind <= 3) {
      points = 2;
      skip = 4;
    } else if (kind == 4 || kind == 5) {
      points = 3;
      skip = kind == 5 ? 4 : 0;
    } else {
      if (vcaLogIsOn(0)) vcaLogPrintf(texts::kUnknownCalibrationElement, static_cast<unsigned>(kind));
      return;
    }
    // An element cut short ends the walk: nothing behind it is an element.
    if (points * 4 > n - pos) return;
    for (uint32_t p = 0; p < points; ++p, pos += 4) {
      byte_order::storeBE16(bytes + pos, normalise(byte_order::loadBE16(bytes + pos), scaleX));
      byte_order::storeBE16(bytes + pos + 2, normalise(byte_order::loadBE16(bytes + pos + 2), scaleY));
    }
    if (skip > n - pos) return;
    pos += skip;
  }
}

[[nodiscard]] VCACompositeRegion maskRegion(const VCABlockMask& mask, uint16_t pair1, uint16_t pair2) {
  VCACompositeRegion region;
  region.usesRegionList = false;
  region.hasPair = true;
  region.mask = mask;
  // The pair belongs to the composite region, not to its mask.
  region.mask.pair1 = 0;
  region.mask.pair2 = 0;
  region.pair1 = pair1;
  region.pair2 = pair2;
  return region;
}

class MotionConversion {
 public:
  MotionConversion(C_VCASplitConfig& config, VCAVersionId target, uint16_t width, uint16_t height)
      : config_(config), target_(target), width_(width), height_(height) {}

  // Converts into the work areas; nothing of the configuration changes.
  [[nodiscard]] bool run() {
    readDebounce();
    hasCalibration_ = scanForCalibration();
    if (!part1_.encoder.begin(target_)) return false;
    C_VCAConfigDecoder decoder;
    if (decoder.open(C_BitReader(config_.part1().data(), kPartSize))) {
      do {
        if (!convertTag(decoder)) return false;
      } while (decoder.nextTag());
    }
    return part1_.encoder.end();
  }
  [[nodiscard]] bool rebuiltPart2() const { return rebuiltPart2_; }

  void commit() {
    std::memcpy(config_.part1().data(), part1_.bytes, kPartSize);
    if (rebuiltPart2_) std::memcpy(config_.part2().data(), part2_.bytes, kPartSize);
    std::memcpy(config_.part3().data(), part3_, kPartSize);
  }

 private:
  // E := the first payload byte of the last tag 53 of part 3, each of those
  // bytes cleared in the copy of part 3; a tag 53 without payload ends the walk.
  void readDebounce() {
    const uint8_t* const part3 = config_.part3().data();
    std::memcpy(part3_, part3, kPartSize);
    C_VCAConfigDecoder decoder;
    if (!decoder.open(C_BitReader(part3, kPartSize))) return;
    do {
      if (decoder.getTagId() != kTagDebounce) continue;
      if (decoder.getFullLength() == 0) return;
      const uint8_t* const byte = decoder.getPayload().data();
      debounce_ = *byte;
      part3_[byte - part3] = 0;
    } while (decoder.nextTag());
  }

  // Whether part 1's tag list holds a tag 32: ids in the low 14 bits and
  // lengths in the low 12 bits of the two header words, up to id 0 or a tag
  // that does not fit.
  [[nodiscard]] bool scanForCalibration() const {
    constexpr uint32_t kTags = vca_version::kStoredSize;
    packed_records::Walk walk(config_.part1().data() + kTags, kPartSize - kTags);
    packed_records::Record record;
    while (walk.next(record) && record.id != 0) {
      if (record.id == kTagCalibration) return true;
    }
    return false;
  }

  [[nodiscard]] bool convertTag(C_VCAConfigDecoder& d) {
    C_VCAConfigEncoder& e = part1_.encoder;
    const uint16_t id = d.getTagId();
    switch (id) {
      case kTagMotionGrid:
        return convertMotionGrid(d);
      case kTagOptions: {
        VCATag9 options;
        if (!d.readTag9(&options)) return false;
        VCATag69 motion;
        const bool high = (options.flags & 0xC0) != 0;
        motion.flags[0] = motion.flags[1] = motion.flags[2] = high;
        motion.value = options.value;
        VCATag70 mode;
        if ((options.flags & 0x02) != 0 && hasCalibration_) {
          mode.value = (options.flags & 0x04) != 0 ? 3 : 2;
        } else {
          mode.value = static_cast<uint8_t>(options.extra1 >> 7);
        }
        VCATag71 flags;
        flags.flag1 = (options.flags & 0x01) != 0;
        return e.writeTag69(&motion) && e.writeTag70(&mode) && e.writeTag71(&flags);
      }
      case kTagMotion: {
        VCATag18 motion;
        if (!d.readTag18(&motion)) return false;
        VCATag78 region;
        motionTagToRegionRecord(motion, width_, height_, &region);
        return e.writeTag78(&region);
      }
      case kTagMask: {
        VCATag26 mask;
        if (!d.readTag26(&mask)) return false;
        VCATag77 region;
        region.region = maskRegion(mask.mask, mask.value1, mask.value2);
        return e.writeTag77(&region);
      }
      case kTagCalibration: {
        uint8_t payload[kPartSize];
        const uint32_t n = d.getFullLength();  // within the part
        std::memcpy(payload, d.getPayload().data(), n);
        normaliseCalibration(payload, n, width_, height_);
        return e.putTag(id, payload, static_cast<int>(n));
      }
      case kTagPolylines: {
        VCATag34 lines;
        if (!d.readTag34(&lines)) return false;
        for (uint32_t l = 0; l < lines.count; ++l) {
          VCAPolyline& line = lines.polylines[l];
          for (uint32_t p = 0; p < line.pointCount; ++p) {
            line.points[p].x = normalise(line.points[p].x, width_);
            line.points[p].y = normalise(line.points[p].y, height_);
          }
        }
        return e.writeTag74(&lines);
      }
      case kTagCamera:
        return convertCamera(d);
      default:
        for (uint16_t copied : kCopiedTags) {
          if (id == copied) return e.putCurrentTag(d);
        }
        if (vcaLogIsOn(70)) vcaLogPrintf(texts::kNotConvertedTag, static_cast<unsigned>(id));
        return true;
    }
  }

  // Tag 8: tag 77 with the grid's mask and the image size as its pair, tag 72
  // from the threshold, and a part 2 holding the motion script.
  [[nodiscard]] bool convertMotionGrid(C_VCAConfigDecoder& d) {
    VCATag8 grid;
    if (!d.readTag8(&grid)) return false;
    VCATag77 region;
    region.region = maskRegion(grid.mask, grid.imageWidth, grid.imageHeight);
    VCATag72 sensitivity;
    sensitivity.value = motion_script::sensitivityOf(grid.threshold);
    if (!part1_.encoder.writeTag77(&region) || !part1_.encoder.writeTag72(&sensitivity)) return false;

    char text[motion_script::kTextMax];
    uint32_t length = 0;
    if (!motionScriptText(grid, debounce_, width_, height_, text, &length)) return false;
    VCAScript record;
    std::memset(part2_.bytes, 0, kPartSize);
    part2_.encoder = C_VCAConfigEncoder(C_BitWriter(part2_.bytes, kPartSize));
    if (!script_tag::makePlain(&record, script_tag::kValueMotion, text, length + 1) ||
        !part2_.encoder.begin(motion_script::kPart2Version) || !part2_.encoder.writeTag17(&record) ||
        !part2_.encoder.end()) {
      return false;
    }
    rebuiltPart2_ = true;
    return true;
  }

  // Tag 36: tag 77 from the sensitivity mask, tag 65 from the calibration
  // block, tag 64 with values 3 and 4 and their share of the image.
  [[nodiscard]] bool convertCamera(C_VCAConfigDecoder& d) {
    VCACameraParameters camera;
    if (!d.readCameraParameters(&camera)) return false;
    VCATag77 region;
    if ((camera.flags & kCameraMaskFlag) != 0) {
      region.region = maskRegion(camera.mask, camera.value1, camera.value2);
    } else {
      region.region.usesRegionList = true;  // an empty list and no pair
    }
    VCATag65 calibration;
    calibration.flags[0] = hasCalibration_;
    for (int f = 1; f <= 4; ++f) calibration.flags[f] = true;
    calibration.mode = 0;
    for (int i = 0; i < 3; ++i) calibration.group2[i] = camera.calibration[i];
    calibration.group3[0] = camera.scaleX;
    calibration.group3[1] = camera.scaleY;
    calibration.group4[0] = camera.second[1];
    calibration.group4[1] = 0;
    calibration.group5[0] = camera.third[0];
    calibration.group5[1] = camera.third[1];
    VCATag64 sizes;
    sizes.value1 = camera.value3;
    sizes.value2 = camera.value4;
    sizes.hasSecond = true;
    sizes.value3 = motion_script::scaledArea(camera.value3, width_, height_);
    sizes.value4 = motion_script::scaledArea(camera.value4, width_, height_);
    C_VCAConfigEncoder& e = part1_.encoder;
    return e.writeTag77(&region) && e.writeTag65(&calibration) && e.writeTag64(&sizes);
  }

  C_VCASplitConfig& config_;
  const VCAVersionId target_;
  const uint16_t width_;
  const uint16_t height_;
  uint8_t debounce_ = 0;
  bool hasCalibration_ = false;
  bool rebuiltPart2_ = false;
  WorkArea part1_;
  WorkArea part2_;
  uint8_t part3_[kPartSize] = {};
};

// Tags 68 and 73 of one part into tags 77 and 78 of a stream of `version`.
[[nodiscard]] bool convertRegions(C_VCAContainer& part, VCAVersionId version) {
  WorkArea work;
  if (!work.encoder.begin(version)) return false;
  C_VCAConfigDecoder d;
  if (d.open(C_BitReader(part.data(), kPartSize))) {
    do {
      const uint16_t id = d.getTagId();
      bool ok = false;
      if (id == kTagRegionList) {
        VCATag68 source;
        RegionListGuard sourceGuard(&source.regions);
        if (d.readTag68(&source)) {
          VCATag77 region;
          region.region.usesRegionList = true;
          region.region.regions = source.regions;  // borrowed: released once, through the source
          ok = work.encoder.writeTag77(&region);
        }
      } else if (id == kTagRegionHeader) {
        VCATag73 source;
        RegionListGuard sourceGuard(&source.regions);
        if (d.readTag73(&source)) {
          VCATag78 region;
          region.header = source.header;
          region.region.usesRegionList = true;
          region.region.regions = source.regions;  // borrowed: released once, through the source
          ok = work.encoder.writeTag78(&region);
        }
      } else {
        ok = work.encoder.putCurrentTag(d);
      }
      if (!ok) return false;
    } while (d.nextTag());
  }
  if (!work.encoder.end()) return false;
  std::memcpy(part.data(), work.bytes, kPartSize);
  return true;
}

}  // namespace

namespace motion_script {

uint16_t normalise(uint32_t v, uint32_t size) {
  if (size == 0) return 0;
  // In 64 bits, so that a size of 1 (where size div 2 - 1 is -1) cannot wrap.
  const int64_t numerator = static_cast<int64_t>(v) * kNormalisedMax + size / 2 - 1;
  if (numerator <= 0) return 0;
  const int64_t value = numerator / size;
  return value > kNormalisedMax ? kNormalisedMax : static_cast<uint16_t>(value);
}

uint8_t sensitivityOf(uint16_t threshold) {
  // No square root of a negative number: the curve starts at d = 4.
  if (threshold <= 4) return 101;
  const double root = std::sqrt((threshold - 4) / 0.4945 + 0.25559209954596623) - 0.5055611729019212 + 0.5;
  const auto step = static_cast<uint32_t>(root);  // 0.5 .. 364 for a u16 threshold
  return step >= 101 ? 0 : static_cast<uint8_t>(101 - step);
}

uint16_t scaledArea(uint16_t value, uint16_t width, uint16_t height) {
  const uint32_t hundredth = static_cast<uint32_t>(width) * height / 100;
  if (hundredth == 0) return value == 0 ? 0 : 0xFFFF;
  const double scaled = static_cast<double>(value) / hundredth * 327.68 + 0.5;
  return scaled >= 65535.0 ? 0xFFFF : static_cast<uint16_t>(scaled);
}

}  // namespace motion_script

// ------------------------------------------------------------ operations

bool toNormalisedPair(uint16_t* x, uint16_t* y, uint16_t width, uint16_t height) {
  if (x == nullptr || y == nullptr || width == 0 || height == 0) return false;
  *x = normalise(*x, width);
  *y = normalise(*y, height);
  return true;
}

bool writeResolutionLine(C_VCASplitConfig* config, uint16_t width, uint16_t height) {
  if (config == nullptr) return false;
  C_VCAContainer& part2 = config->part2();
  C_VCAConfigDecoder d;
  const bool opened = d.open(C_BitReader(part2.data(), kPartSize));
  WorkArea work;
  if (!work.encoder.begin(d.getVersion())) return false;
  if (opened) {
    do {
      if (d.getTagId() != kTagScript) {
        if (!work.encoder.putCurrentTag(d)) return false;
        continue;
      }
      VCAScript record;
      VCAScript written;
      if (!d.readScript(&record) || !withResolutionLine(record, width, height, &written) ||
          !work.encoder.writeTag17(&written)) {
        return false;
      }
    } while (d.nextTag());
  }
  if (!work.encoder.end()) return false;
  std::memcpy(part2.data(), work.bytes, kPartSize);
  return true;
}

bool writeMotionScript(C_VCASplitConfig* config, VCAVersionId target, uint16_t width, uint16_t height) {
  if (config == nullptr || width == 0 || height == 0) return false;
  MotionConversion conversion(*config, target, width, height);
  if (!conversion.run()) return false;
  conversion.commit();
  return true;
}

bool convertToResolutionIndependent(C_VCASplitConfig* config, VCAVersionId target, uint16_t width,
                                    uint16_t height) {
  if (config == nullptr || width == 0 || height == 0) return false;
  uint8_t part2[kPartSize];
  std::memcpy(part2, config->part2().data(), kPartSize);
  const bool line = writeResolutionLine(config, width, height);
  MotionConversion conversion(*config, target, width, height);
  // A script left without its resolution line would be read in the wrong
  // coordinates, unless a tag 8 replaces it by the motion script.
  if (conversion.run() && (line || conversion.rebuiltPart2())) {
    conversion.commit();
    return true;
  }
  std::memcpy(config->part2().data(), part2, kPartSize);
  return false;
}

bool convertRegionTags(C_VCASplitConfig* config, VCAVersionId target) {
  return config != nullptr && convertRegions(config->part1(), target);
}

bool convertRegionTagsPart2(C_VCASplitConfig* config) {
  return config != nullptr && convertRegions(config->part2(), motion_script::kRegionPart2Version);
}

void motionTagToRegionRecord(const VCATag18& source, uint16_t width, uint16_t height, VCATag78* target) {
  if (target == nullptr) return;
  static_assert(sizeof target->header.name == sizeof source.name, "the name is copied whole");
  target->header.nameLength = source.nameLength;
  std::memcpy(target->header.name, source.name, sizeof target->header.name);
  target->header.valueA = source.valueA;
  target->header.valueB = source.valueB;
  target->header.valueC = source.valueC;
  target->region = maskRegion(source.grid, width, height);
}

bool copyRegionList(VCARegionList* target, const VCARegionList& source) {
  if (target == nullptr) return false;
  releaseRegionList(target);
  const uint32_t count = source.count < kRegionListMax ? source.count : kRegionListMax;
  using namespace vcaconfig_alloc;
  for (uint32_t i = 0; i < count; ++i) {
    void* memory = source.regions[i] == nullptr
                       ? nullptr
                       : trackedAlloc(kRegionAlloc.file, kRegionAlloc.line, sizeof(VCARegion), kAlignment, kTag, kFlags);
    if (memory == nullptr) {
      releaseRegionList(target);
      return false;
    }
    target->regions[i] = new (memory) VCARegion(*source.regions[i]);
    target->count = static_cast<uint8_t>(i + 1);
  }
  return true;
}

void releaseTag68(VCATag68* record) {
  if (record != nullptr) releaseRegionList(&record->regions);
}
void releaseTag73(VCATag73* record) {
  if (record != nullptr) releaseRegionList(&record->regions);
}
void releaseCompositeRegion(VCACompositeRegion* region) {
  if (region != nullptr) releaseRegionList(&region->regions);
}
