// C_VCAVideoFormat: the analysis-image geometry that belongs to a version id:
// the cell grid of the block-based detectors and the image size in pixels, or
// the flag that the configuration uses normalised coordinates (0..0x8000
// across the image).
#pragma once
#include <cstdint>

#include "vcaconfig/version_id.h"

class C_VCAVideoFormat {
 public:
  // Normalised coordinates run from 0 to this value across the image.
  static constexpr int32_t kNormalisedRange = 0x8000;

  // Image size 0, then setFromVersion(0x00070003): 20 x 16 cells of 8 pixels
  // at (8, 8) over 176 x 144.
  C_VCAVideoFormat();

  // Fills the record from `id`. Fields the id does not determine keep what the
  // record held. A format byte outside the table gives the 176 x 144 defaults
  // and, when the library log is on, one line naming the id.
  void setFromVersion(VCAVersionId id);
  // Sets both dimensions only when both are above 0.
  void setImageSize(int width, int height);
  [[nodiscard]] bool isResolutionIndependent() const { return resolutionIndependent; }

  // Normalised to pixels: (v * size + 0x4000) >> 15 in 32-bit signed
  // arithmetic (wrapping, arithmetic shift).
  [[nodiscard]] int toPixelX(int v) const;
  [[nodiscard]] int toPixelY(int v) const;
  // Pixels to normalised: p clamped to 0..size, then ((size >> 1) + p * 0x8000)
  // / size, truncating. A record without a positive dimension yields 0 instead
  // of dividing by zero.
  [[nodiscard]] int fromPixelX(int p) const;
  [[nodiscard]] int fromPixelY(int p) const;

  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t cellWidth = 0;
  uint8_t cellHeight = 0;
  uint8_t originX = 0;  // pixel column of the first cell's left edge
  uint8_t originY = 0;  // pixel row of the first cell's top edge
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  bool resolutionIndependent = false;
};
