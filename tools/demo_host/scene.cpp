// The demo host's built-in scene (see scene.h).
#include "scene.h"

#include <algorithm>
#include <cstdio>

#include "support/stream_builder.h"

namespace demo {

namespace {

using namespace streamtest;

// The grid spans x 5 to 170 and y 6 to 136, so it leaves a margin inside the 176 x 144 view.
constexpr int kColumns = 33;
constexpr int kRows = 26;
constexpr int kCell = 5;
constexpr int kOriginX = 5;
constexpr int kOriginY = 6;

constexpr int kObjectWidth = 20;
constexpr int kObjectHeight = 15;
constexpr int kObjectTop = 60;
// Also the width of the centre windows in runBuiltInScene, which is why one frame hits each of
// them.
constexpr int kStep = 6;                 // pixels per frame
constexpr int kTicksPerFrame = 2;        // host timer commands between frames
constexpr uint64_t kFrameTicks = 3600;   // 25 frames a second at 90 kHz
constexpr uint64_t kStartTime = 100 * 90000;
constexpr uint32_t kObjectId = 17;

constexpr Gdiplus::ARGB kBackground = 0xFF2E3440;
constexpr Gdiplus::ARGB kGridLine = 0xFF4C566A;

// The plain background with the configuration's cell grid, in image pixels.
void drawBackground(Gdiplus::Bitmap& bitmap) {
  Gdiplus::Graphics g(&bitmap);
  (void)g.Clear(Gdiplus::Color(kBackground));
  const Gdiplus::Pen pen(Gdiplus::Color(kGridLine), 1.0f);
  const auto s = static_cast<float>(kImageScale);
  // Runs to kColumns inclusive: 33 cells need 34 lines, the last one closing the right edge.
  for (int c = 0; c <= kColumns; ++c) {
    const float x = static_cast<float>(kOriginX + c * kCell) * s;
    (void)g.DrawLine(&pen, x, kOriginY * s, x, static_cast<float>(kOriginY + kRows * kCell) * s);
  }
  for (int r = 0; r <= kRows; ++r) {
    const float y = static_cast<float>(kOriginY + r * kCell) * s;
    (void)g.DrawLine(&pen, kOriginX * s, y, static_cast<float>(kOriginX + kColumns * kCell) * s, y);
  }
}

// Weighted mean of two channels by alpha 0..255; adding 127 rounds to nearest. Over 200, under
// 100, alpha 128 gives (25600 + 12700 + 127) / 255 = 150. Alpha 0 returns under and 255 returns
// over exactly, and the result stays within a byte, so the caller's casts lose nothing.
uint32_t blendChannel(uint32_t over, uint32_t under, uint32_t alpha) {
  return (over * alpha + under * (255 - alpha) + 127) / 255;
}

// background with the plug-in's image over it (source-over), written as PNG.
bool writeComposite(const Gdiplus::Bitmap& background, const Gdiplus::Bitmap& overlay, const std::string& path) {
  Gdiplus::Bitmap out(kImageWidth, kImageHeight);
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      Gdiplus::Color under(0);
      Gdiplus::Color over(0);
      (void)background.GetPixel(x, y, &under);
      (void)overlay.GetPixel(x, y, &over);
      const uint32_t a = over.GetA();
      (void)out.SetPixel(x, y,
                         Gdiplus::Color(0xFF, static_cast<BYTE>(blendChannel(over.GetR(), under.GetR(), a)),
                                        static_cast<BYTE>(blendChannel(over.GetG(), under.GetG(), a)),
                                        static_cast<BYTE>(blendChannel(over.GetB(), under.GetB(), a))));
    }
  }
  // A failed save is reported but does not stop the scene; the caller just leaves it out of its
  // count.
  const bool ok = out.savePng(path.c_str()) == Gdiplus::Ok;
  if (ok) {
    std::printf("wrote %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
  return ok;
}

// One frame's payload: header, the cells under the object, and the object
// with its box, centre and flags (when it is inside the image).
Bytes framePayload(int left, uint8_t flags) {
  const int right = left + kObjectWidth;  // exclusive
  const int bottom = kObjectTop + kObjectHeight;
  MotionMapSpec map;
  map.columns = kColumns;
  map.rows = kRows;
  map.cellWidth = kCell;
  map.cellHeight = kCell;
  map.originX = kOriginX;
  map.originY = kOriginY;
  // Row by row, kColumns entries per row; every cell starts still.
  map.cells.assign(static_cast<size_t>(kColumns * kRows), 0);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int x0 = kOriginX + c * kCell;
      const int y0 = kOriginY + r * kCell;
      // Half-open overlap test, so a cell that only touches the object's edge stays 0. With left
      // 82 the object covers x 82..101 and y 60..74, which marks columns 15..19 of rows 10..13.
      // The grid ends at x 170, so at left 172 an object is still sent but no cell is marked.
      if (x0 < right && x0 + kCell > left && y0 < bottom && y0 + kCell > kObjectTop) {
        map.cells[static_cast<size_t>(r * kColumns + c)] = 1;
      }
    }
  }
  PayloadBuilder payload;
  payload.frameHeader(1, kViewWidth, kViewHeight).motionMap(map);
  // Clips the box to the view, with x1 inclusive. At left -20 this gives x0 0 and x1 -1, so no
  // object is added; at left -14 it gives 0..5.
  const int x0 = std::max(left, 0);
  const int x1 = std::min(right - 1, kViewWidth - 1);
  if (x0 <= x1) {
    ShapeSpec shape;
    // Eight bits are enough because positions stay below 176 and offsets below 20; a larger view
    // would need another code.
    shape.positionCode = 1;  // 8-bit positions
    shape.extentCode = 1;    // 8-bit offsets
    shape.minX = static_cast<uint32_t>(x0);
    shape.minY = kObjectTop;
    // Offsets from the minimum corner to the last pixel, hence one less than the size: an
    // unclipped object gives 19 and 14, with the centre at 9 and 7. The area counts the visible
    // part only, 300 pixels unclipped and 90 when 6 columns show.
    shape.dx1 = static_cast<uint32_t>(x1 - x0);
    shape.dy1 = kObjectHeight - 1;
    shape.dx2 = static_cast<uint32_t>(x1 - x0) / 2;
    shape.dy2 = kObjectHeight / 2;
    shape.area = static_cast<uint32_t>((x1 - x0 + 1) * kObjectHeight);
    ObjectSpec object;
    object.id = kObjectId;
    object.flags = flags;
    object.value = 1500;
    object.properties = {shapeProperty(shape)};
    payload.object(object);
  }
  return payload.bytes();
}

}  // namespace

bool writeFrame(const Gdiplus::Bitmap& image, const std::string& path) {
  Gdiplus::Bitmap background(kImageWidth, kImageHeight);
  drawBackground(background);
  return writeComposite(background, image, path);
}

int runBuiltInScene(VcaUiPluginBase* plugin, HWND window, Gdiplus::Bitmap& image, PumpFn pump,
                    const std::string& stem, const std::string& finalPng) {
  Gdiplus::Bitmap background(kImageWidth, kImageHeight);
  drawBackground(background);
  std::printf("scene: %d x %d cells of %d px over a plain background, an object crossing left to right\n", kColumns,
              kRows, kCell);

  // Kept across the loop so that all frames draw their headers from one sequence.
  RtpSequence sequence(1000);
  uint64_t time = kStartTime;
  int written = 0;
  int frame = 0;
  // Starts with the object just outside the left edge, so frame 0 has no object. Left then runs
  // from -20 to 184 in 35 frames, and frames 33 and 34 are empty again.
  const int firstLeft = -kObjectWidth;
  const int lastLeft = kViewWidth + 2 * kStep;  // a few empty frames after it left
  for (int left = firstLeft; left <= lastLeft; left += kStep, ++frame) {
    const int centre = left + kObjectWidth / 2;
    uint8_t flags = 0;
    // A crossing of the middle line ("X", alarm colour) and, later, a value
    // reading ("I").
    if (centre >= kViewWidth / 2 && centre < kViewWidth / 2 + kStep) flags = ObjectFlag::kCross | ObjectFlag::kAlarm;
    // The window is one step wide, so exactly one frame falls in it: frame 24 with centre 134, as
    // frame 17 with centre 92 does for the crossing.
    if (centre >= 3 * kViewWidth / 4 && centre < 3 * kViewWidth / 4 + kStep) flags = ObjectFlag::kValuePresent;
    const Bytes payload = framePayload(left, flags);
    // The header takes the low 32 bits of the time, while processVcaData gets all 64.
    const RtpHeader header = sequence.next(static_cast<uint32_t>(time));
    plugin->processVcaData(Time64(time), payload.data(), static_cast<int>(payload.size()), header.data());
    (void)pump(window, plugin);
    // Pumped after each command, so what one posts is handled before the next and before the image
    // is written below.
    for (int t = 0; t < kTicksPerFrame; ++t) {
      plugin->onMessage(WM_COMMAND, 0x8011, 0);
      (void)pump(window, plugin);
    }
    time += kFrameTicks;

    char name[64];
    // The crossing frame goes to finalPng only; otherwise frames 4, 12, 20 and 28 are written
    // under numbered names.
    if ((flags & ObjectFlag::kCross) != 0) {
      written += writeComposite(background, image, finalPng) ? 1 : 0;
    } else if (frame % 8 == 4) {
      std::snprintf(name, sizeof name, "-%02d.png", frame);
      written += writeComposite(background, image, stem + name) ? 1 : 0;
    }
  }
  std::printf("scene: %d frames fed\n", frame);
  return written;
}

}  // namespace demo
