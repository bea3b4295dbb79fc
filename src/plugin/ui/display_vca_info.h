// C_DisplayVCAInfo: the live analytics plane. It shows the motion cells of the
// last decoded frame (through its CellGrid), the blinking "X" and "I" marks of
// flagged objects and, when the surface's display options ask for them, object
// boxes, chain-coded outlines, centre trails and the status and alarm dashes.
// It draws with GDI+ into the host image, or through the scene-graph builder
// proxy once setBuilder has given it one. It borrows the surface, the graphics,
// the decoded frame and the proxy; it owns the grid, the trails and the marks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <array>
#include <map>
#include <vector>

#include "platform/gdiplus.h"
#include "plugin/decoded_frame.h"
#include "plugin/ui/cell_grid.h"
#include "plugin/ui/graphic_canvas.h"
#include "plugin/ui/plane_painter.h"
#include "plugin/ui/sg_builder_proxy.h"
#include "zelmov/time64.h"

namespace ZelmovPlus {

// Bits of the surface's display options word that this plane reads.
namespace DisplayOption {
inline constexpr uint32_t kOutlines = 0x01;
inline constexpr uint32_t kBoxes = 0x02;
inline constexpr uint32_t kDashes = 0x08;
inline constexpr uint32_t kTrails = 0x10;
}  // namespace DisplayOption

struct ObjectTrail {
  bool seen = false;  // present in the current frame
  std::vector<Gdiplus::PointF> points;  // frame image pixels, oldest first
};

struct DisplayMark {
  Gdiplus::Rect box;  // view pixels
  uint32_t colour = 0;
  int32_t blinkCount = 0;
  WCHAR glyph[4] = {};
  Time64 start{};  // frame time at creation (scene graph), 0 (GDI+)
};

// The blinking marks in insertion order, in fixed storage: a full list drops
// its oldest mark to take a new one, so marks never touch the heap and never
// grow without bound.
class MarkList {
 public:
  // One frame adds at most two marks per object: the marks of 8 full frames.
  static constexpr size_t kCapacity = 1024;
  static_assert(kCapacity >= 2 * kMaxObjects);

  class ConstIterator {
   public:
    ConstIterator(const MarkList* list, size_t index) : list_(list), index_(index) {}
    const DisplayMark& operator*() const { return (*list_)[index_]; }
    const DisplayMark* operator->() const { return &(*list_)[index_]; }
    ConstIterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const ConstIterator& other) const { return index_ != other.index_; }
    bool operator==(const ConstIterator& other) const { return index_ == other.index_; }

   private:
    const MarkList* list_;
    size_t index_;
  };

  [[nodiscard]] size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] const DisplayMark& operator[](size_t i) const { return items_[(head_ + i) % kCapacity]; }
  [[nodiscard]] DisplayMark& operator[](size_t i) { return items_[(head_ + i) % kCapacity]; }
  [[nodiscard]] const DisplayMark& front() const { return (*this)[0]; }
  [[nodiscard]] const DisplayMark& back() const { return (*this)[count_ - 1]; }
  [[nodiscard]] ConstIterator begin() const { return ConstIterator(this, 0); }
  [[nodiscard]] ConstIterator end() const { return ConstIterator(this, count_); }

  // Appends a mark and returns it for the caller to fill in: nothing is
  // shifted, copied or cleared, so its fields still hold an older mark's
  // values. When the list is full the oldest mark makes room: its box goes
  // to *dropped and true is returned in *full.
  DisplayMark& append(bool* full, Gdiplus::Rect* dropped) {
    *full = count_ == kCapacity;
    if (*full) {
      *dropped = items_[head_].box;
      head_ = (head_ + 1) % kCapacity;
      --count_;
    }
    return (*this)[count_++];
  }
  // Removes, keeping the order of the rest, every mark for which
  // remove(mark) is true; remove may change the mark it is given.
  template <typename Remove>
  void removeIf(Remove remove) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
      DisplayMark& mark = (*this)[i];
      if (remove(mark)) continue;
      if (kept != i) (*this)[kept] = mark;
      ++kept;
    }
    count_ = kept;
  }
  void clear() { head_ = count_ = 0; }

 private:
  std::array<DisplayMark, kCapacity> items_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

class C_DisplayVCAInfo : public GraphicPlane {
 public:
  static constexpr size_t kMaxTrailPoints = 129;
  static constexpr int32_t kMarkBlinks = 7;
  static constexpr int32_t kFrameTimeoutTicks = 20;
  static constexpr int32_t kSilentTimeoutTicks = 2000;
  static constexpr uint32_t kTicksPerAgingStep = 8;
  static constexpr size_t kOutlinePoints = 2050;
  static_assert(kOutlinePoints > kMaxChainCodes + 1);
  static constexpr size_t kMaxMarks = MarkList::kCapacity;
  // 90 kHz ticks of one blink window and of the scene group's window.
  static constexpr uint64_t kBlinkWindow = 90000;
  static constexpr uint64_t kSceneWindow = 900000;

  C_DisplayVCAInfo();
  ~C_DisplayVCAInfo() override;
  C_DisplayVCAInfo(const C_DisplayVCAInfo&) = delete;
  C_DisplayVCAInfo& operator=(const C_DisplayVCAInfo&) = delete;

  // Takes the plug-in's frame record (borrowed) after a packet was decoded and
  // marks what changed. A null frame or a missing surface (or, on the scene
  // graph path, proxy) stores the frame and stops.
  void update(DecodedFrame* frame);
  // GDI+ paint of what meets clip (view pixels); nothing without frame or
  // surface. With a proxy it builds the scene instead (paintSceneGraph).
  void paint(const Gdiplus::Rect* clip) override;
  // Handles the tick and the attached message; ignores everything else.
  void onMessage(uint32_t message, uint16_t word, uint32_t value, Gdiplus::PointF* point) override;
  // Scene-graph paint into the proxy's open group; nothing without frame,
  // surface or proxy.
  void paintSceneGraph();
  // Keeps the proxy (borrowed) and switches the grid to scene-graph drawing.
  void setBuilder(SGBuilderProxy* builder);

  // Not called by the plug-in: empties the trails and runs the trail update
  // of the current path; GDI+ paint of the marks alone; adds to dirty.
  void resetTrails();
  void paintMarks(const Gdiplus::Rect* clip);
  void addDirty(const Gdiplus::Rect& rect);

  [[nodiscard]] const CellGrid& grid() const { return grid_; }
  [[nodiscard]] CellGrid& grid() { return grid_; }
  [[nodiscard]] const DecodedFrame* frame() const { return frame_; }
  [[nodiscard]] const std::map<int32_t, ObjectTrail>& trails() const { return trails_; }
  [[nodiscard]] const MarkList& marks() const { return marks_; }
  [[nodiscard]] const Gdiplus::Rect& dirty() const { return dirty_; }
  [[nodiscard]] const Gdiplus::Rect& statusBox() const { return statusBox_; }
  [[nodiscard]] const Gdiplus::Rect& alarmBox() const { return alarmBox_; }
  [[nodiscard]] uint32_t shownStatus() const { return shownStatus_; }
  [[nodiscard]] uint32_t shownAlarm() const { return shownAlarm_; }
  [[nodiscard]] int32_t frameTimeout() const { return frameTimeout_; }
  [[nodiscard]] uint32_t tickCount() const { return tickCount_; }
  [[nodiscard]] float xScale() const { return xScale_; }
  [[nodiscard]] float yScale() const { return yScale_; }
  [[nodiscard]] Time64 frameTime() const { return frameTime_; }
  [[nodiscard]] SGBuilderProxy* builder() const { return builder_; }
  [[nodiscard]] bool mapShown() const { return mapShown_; }

 private:
  void tick();
  void computeScales();
  [[nodiscard]] uint32_t statusValue() const;
  void layOutDashes();
  void updateTrails();
  void createMarks();
  void pruneMarks();
  void updateMotionMap();
  [[nodiscard]] Gdiplus::Rect scaledBox(const ObjectShape& shape) const;
  [[nodiscard]] uint32_t objectCount() const;

  // Everything the plane shows of what meets clip (view pixels), in order:
  // grid, dashes, trails, object boxes and outlines, marks.
  void draw(PlanePainter& painter, const Gdiplus::Rect& clip);
  void drawDashes(PlanePainter& painter, const Gdiplus::Rect& box, uint32_t value, int count);
  void drawBox(PlanePainter& painter, const ObjectShape& shape, uint32_t colour);
  void drawOutline(PlanePainter& painter, const ObjectShape& shape, uint32_t colour);
  // False when nothing of the mark shows any more (a scene then drops it).
  bool drawMark(PlanePainter& painter, const DisplayMark& mark);
  void drawBrackets(PlanePainter& painter, const DisplayMark& mark, uint32_t colour);

  DecodedFrame* frame_ = nullptr;
  CellGrid grid_;
  uint32_t featureMask_ = 0xFFFFFFFFu;
  float xScale_ = 0.0f;
  float yScale_ = 0.0f;
  Gdiplus::Rect dirty_;
  Gdiplus::Rect statusBox_;
  Gdiplus::Rect alarmBox_;
  uint32_t shownStatus_ = 0;
  int32_t frameTimeout_ = kFrameTimeoutTicks;
  uint32_t tickCount_ = 0;
  std::map<int32_t, ObjectTrail> trails_;
  MarkList marks_;
  uint32_t shownAlarm_ = 0;
  SGBuilderProxy* builder_ = nullptr;
  Time64 frameTime_{};
  // Whether the last update saw a valid map: paint shows the grid after it
  // even when the own decision has marked the map used in the meantime.
  bool mapShown_ = false;
  Gdiplus::PointF outlinePoints_[kOutlinePoints] = {};
};

// Outline colour of an object shape by its value-present, cross and alarm flags.
[[nodiscard]] uint32_t objectColour(const ObjectRecord& object);

// Number of the mark's one-second windows that are still live at frameTime
// (those ending no earlier than frameTime and at most blinkCount windows ahead).
[[nodiscard]] int liveMarkWindows(const DisplayMark& mark, Time64 frameTime);

}  // namespace ZelmovPlus
