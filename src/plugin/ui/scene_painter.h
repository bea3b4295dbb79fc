// ScenePainter: the planes' drawing interface over the scene-graph builder
// proxy. Every figure becomes a node added to the builder's open group (or to
// a group of the painter's own); styles are made per pen, per fill and per
// text, as the figures ask for them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugin/ui/plane_painter.h"
#include "plugin/ui/sg_builder_proxy.h"

namespace ZelmovPlus {

class ScenePainter final : public PlanePainter {
 public:
  // Points of the longest polyline; longer ones are cut.
  static constexpr size_t kPathCapacity = 2050;

  // Borrows `builder` for the painter's life.
  explicit ScenePainter(SGBuilderProxy& builder);

  [[nodiscard]] bool meets(int32_t, int32_t, int32_t, int32_t) const override { return true; }
  void setBlend(Blend) override {}
  void stroke(uint32_t colour, float width) override;
  void edgeStroke(uint32_t colour, float width) override;
  void fill(const Gdiplus::RectF& box, uint32_t colour) override;
  // A washed run: no hatch brushes in a scene.
  void hatch(const Gdiplus::RectF& box, const Hatch& hatch) override { fill(box, hatch.wash); }
  void line(float x0, float y0, float x1, float y1) override;
  void polyline(const Gdiplus::PointF* points, size_t count) override;
  void text(const WCHAR* text, float x, float y, uint32_t colour) override;
  [[nodiscard]] int lineStamp(float x0, float y0, float x1, float y1) override;
  void place(int stamp, float dx, float dy) override;
  void beginGroup() override;
  void endGroup() override;
  void setWindow(Time64 from, Time64 to) override;
  void clearWindow() override;

 private:
  // Adds `node` to the open group, inside the window when one is set.
  void add(const SG::SceneRef& node);

  SGBuilderProxy& builder_;
  SG::SceneRef stroke_;
  SG::SceneRef stamps_[kStamps];
  int stampCount_ = 0;
  bool windowed_ = false;
  Time64 from_{};
  Time64 to_{};
  SG::Point points_[kPathCapacity] = {};
};

}  // namespace ZelmovPlus
