// Version id to grid and image geometry, and the coordinate conversions.
#include "vcaconfig/video_format.h"

#include "foundation/rule_log.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

constexpr VCAVersionId kDefaultVersion = 0x00070003;

// Large (8-pixel) cells: families 7 and 8 from revision 2, family 0x000A, and
// the motion family for revision 7 and revisions 9 and above.
bool usesLargeCells(uint16_t family, uint8_t revision) {
  switch (family) {
    case vca_version::kFamilyAnalytics4:
    case vca_version::kFamilyFlow:
      return revision >= 2;
    case vca_version::kFamilyAnalytics55:
      return true;
    case vca_version::kFamilyMotion:
      return revision == 7 || revision >= 9;
    default:
      return false;
  }
}

int toPixel(int v, int32_t size) {
  // Wrapping 32-bit product, as the stored formats were computed; unsigned
  // arithmetic keeps the wrap defined.
  const uint32_t scaled = static_cast<uint32_t>(v) * static_cast<uint32_t>(size) + 0x4000u;
  return static_cast<int32_t>(scaled) >> 15;
}

int fromPixel(int p, int32_t size) {
  if (size <= 0) return 0;
  const int64_t clamped = p < 0 ? 0 : (p > size ? size : p);
  return static_cast<int>(((size >> 1) + clamped * C_VCAVideoFormat::kNormalisedRange) / size);
}

}  // namespace

C_VCAVideoFormat::C_VCAVideoFormat() { setFromVersion(kDefaultVersion); }

void C_VCAVideoFormat::setFromVersion(VCAVersionId id) {
  const uint16_t family = vca_version::family(id);
  const uint8_t format = vca_version::format(id);
  const uint8_t revision = vca_version::revision(id);

  resolutionIndependent = false;
  if (family == vca_version::kFamilyResolutionIndependent) {
    resolutionIndependent = true;
    return;
  }
  if (family == vca_version::kFamilyPart2) {
    // Fixed geometry; the format byte is not looked at.
    columns = 33;
    rows = 21;
    cellWidth = cellHeight = 8;
    originX = originY = 8;
    imageWidth = imageHeight = kNormalisedRange;
    return;
  }

  const bool large = usesLargeCells(family, revision);
  if (large) {
    cellWidth = cellHeight = 8;
    originX = originY = 8;
  } else {
    // Small cells leave the origin to the format below.
    cellWidth = cellHeight = 5;
  }

  auto grid = [this](uint8_t c, uint8_t r, uint8_t x, uint8_t y) {
    columns = c;
    rows = r;
    originX = x;
    originY = y;
  };
  auto image = [this](int32_t w, int32_t h) {
    imageWidth = w;
    imageHeight = h;
  };

  switch (format) {
    case 0x00:
      image(176, 144);
      large ? grid(20, 16, 8, 8) : grid(33, 26, 5, 6);
      break;
    case 0x01:
      image(176, 120);
      large ? grid(20, 14, 8, 8) : grid(33, 21, 5, 7);
      break;
    // Formats 2, 3 and 5 keep the cell size chosen above but share one grid;
    // with large cells it reaches past the image, which stored files expect.
    case 0x02:
      image(160, 120);
      grid(29, 21, 7, 7);
      break;
    case 0x03:
      image(320, 180);
      grid(38, 21, 7, 7);
      break;
    case 0x04:
      // The origin stays as it was (small cells) or as set above (large).
      image(320, 240);
      columns = 38;
      rows = 28;
      break;
    case 0x05:
      image(160, 90);
      grid(29, 15, 7, 7);
      break;
    case 0x06:
      // Columns and rows unchanged; origin y follows the cell height.
      image(176, 144);
      cellWidth = 4;
      originX = 4;
      originY = cellHeight;
      break;
    case vca_version::kFormatResolutionIndependent:
      if (imageWidth == 0) image(kNormalisedRange, kNormalisedRange);
      resolutionIndependent = true;
      break;
    default:
      image(176, 144);
      cellWidth = cellHeight = 5;
      grid(33, 26, 5, 6);
      if (vcaLogIsOn(0)) vcaLogPrintf(vcaconfig_texts::kFormatNotSupported, id);
      break;
  }
}

void C_VCAVideoFormat::setImageSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  imageWidth = width;
  imageHeight = height;
}

int C_VCAVideoFormat::toPixelX(int v) const { return toPixel(v, imageWidth); }
int C_VCAVideoFormat::toPixelY(int v) const { return toPixel(v, imageHeight); }
int C_VCAVideoFormat::fromPixelX(int p) const { return fromPixel(p, imageWidth); }
int C_VCAVideoFormat::fromPixelY(int p) const { return fromPixel(p, imageHeight); }
