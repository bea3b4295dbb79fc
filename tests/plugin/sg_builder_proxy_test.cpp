/*
 * Checks how SGBuilderProxy finds a builder at a host factory and what it does with calls that the
 * found builder cannot take. A recording factory plays the host: a test offers it builders of
 * chosen levels, connects the proxy, calls slots and compares a text dump of the resulting nodes
 * with the expected scene. The tests on Level::k4 and Level::k2 show forwarding, while those on
 * Level::k1 show the fallbacks, which build a substitute from simpler nodes or return their
 * argument. Fixture tests call connectTo first, and TearDown then checks that references, groups
 * and styles balance.
 */
#include "plugin/ui/sg_builder_proxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/recording_builder.h"

namespace {

using SG::Point;
using SG::SceneRef;
using sgtest::Level;
using sgtest::Recording;
using sgtest::RecordingFactory;

// The order in which the proxy asks, which is not numeric: 0x40001 comes before 0x60001. A connect
// that fails, or that succeeds just with 0x10005, has gone through the whole list.
const std::vector<uint32_t> kAllIds = {0x40001, 0x60001, 0x50001, 0x30001, 0x20001, 0x10005};

// A row passes only if connect asks in the listed order, stops at the first acceptable answer and
// hands each refused object back. With 0x40001 answered by an object of id 0x40002 and 0x60001
// answered properly, asked is {0x40001, 0x60001}, one object is returned and hostVersion is
// 0x60001.
TEST(SGBuilderProxyConnect, NegotiationTable) {
  struct Case {
    const char* name;
    void (*offer)(RecordingFactory&);
    bool connects;
    uint32_t version;
    std::vector<uint32_t> asked;
    int refused;  // objects handed back during connect
  };
  const Case cases[] = {
      {"only Builder2", [](RecordingFactory& f) { f.offer(0x20001, Level::k2); }, true, 0x20001,
       {0x40001, 0x60001, 0x50001, 0x30001, 0x20001}, 0},
      {"newest", [](RecordingFactory& f) { f.offer(0x40001, Level::k4); }, true, 0x40001, {0x40001}, 0},
      {"wrong id is skipped",
       [](RecordingFactory& f) {
         f.offer(0x40001, Level::k4, 0x40002);
         f.offer(0x60001, Level::k6);
       },
       true, 0x60001, {0x40001, 0x60001}, 1},
      {"no builder at all",
       [](RecordingFactory& f) {
         f.offerForeign(0x40001);
         f.offer(0x10005, Level::k1);
       },
       true, 0x10005, kAllIds, 1},
      {"older class for a newer id",
       [](RecordingFactory& f) {
         // The id matches here, yet the object is a Level::k3 one, so a matching id alone does not
         // get it accepted. The proxy goes on until 0x30001.
         f.offer(0x50001, Level::k3, 0x50001);
         f.offer(0x30001, Level::k3);
       },
       true, 0x30001, {0x40001, 0x60001, 0x50001, 0x30001}, 1},
      {"nothing", [](RecordingFactory&) {}, false, 0, kAllIds, 0},
      {"only refusals", [](RecordingFactory& f) { f.offer(0x10005, Level::k1, 0x10006); }, false, 0, kAllIds, 1},
  };
  for (const Case& c : cases) {
    RecordingFactory factory;
    c.offer(factory);
    {
      // The inner scope ends the proxy's life before the factory's, and before the returned
      // objects are counted again.
      SGBuilderProxy proxy;
      EXPECT_EQ(proxy.connect(&factory), c.connects) << c.name;
      EXPECT_EQ(proxy.connected(), c.connects) << c.name;
      EXPECT_EQ(proxy.hostVersion(), c.version) << c.name;
      EXPECT_EQ(factory.asked, c.asked) << c.name;
      EXPECT_EQ(static_cast<int>(factory.returned.size()), c.refused) << c.name;
      EXPECT_EQ(proxy.interfaceId(), 0u);
    }
    // Destruction hands the builder back exactly once; a failed connect
    // hands back nothing more.
    const int expected = c.refused + (c.connects ? 1 : 0);
    EXPECT_EQ(static_cast<int>(factory.returned.size()), expected) << c.name;
    if (c.connects) {
      // The total alone could hide a refused object returned twice, so the accepted builder is
      // also counted by itself.
      EXPECT_EQ(factory.handedBack(factory.answer(c.version)), 1) << c.name;
    }
  }
  SGBuilderProxy unconnected;
  EXPECT_FALSE(unconnected.connect(nullptr));
}

// Holds a proxy connected to one builder of a chosen level. factory_ is declared before proxy_ and
// so outlives it, which matters because the proxy hands its builder back to the factory when it
// dies.
class ProxyOver : public ::testing::Test {
 protected:
  // Must run before proxy() is used, as proxy_ is null until then. live_ is taken after
  // connecting, so that whatever connecting itself creates belongs to the baseline.
  void connectTo(Level level) {
    factory_.offer(sgtest::idOf(level), level);
    proxy_ = std::make_unique<SGBuilderProxy>();
    ASSERT_TRUE(proxy_->connect(&factory_));
    live_ = sgtest::liveObjects();
  }
  void TearDown() override {
    // The SceneRef locals of the test body are gone by now, and clearing the scene comes first so
    // that nodes kept by the recording do not count as leaks. The proxy is reset last because the
    // baseline was taken while it was connected.
    recording().clearScene();
    EXPECT_EQ(sgtest::liveObjects(), live_) << "a reference was not released";
    EXPECT_TRUE(recording().errors.empty());
    EXPECT_EQ(recording().openGroups(), 0u);
    EXPECT_EQ(recording().pushedStyles(), 0u);
    proxy_.reset();
  }
  Recording& recording() { return factory_.recording(); }
  SGBuilderProxy& proxy() { return *proxy_; }

  RecordingFactory factory_;
  std::unique_ptr<SGBuilderProxy> proxy_;
  int live_ = 0;
};

TEST_F(ProxyOver, Builder2ForwardsItsOwnAndReturnsArgumentsForBuilder3Slots) {
  connectTo(Level::k2);
  const SceneRef base = proxy().fillColour(0xFF112233, SceneRef());
  const SG::StyleDecoration record{0.5f, 0, 0, 0xFF00FF00, {0, 0, 0}};
  const SceneRef decorated = proxy().decorateStyle(&record, &record + 1, base);
  EXPECT_EQ(decorated.get(), base.get());
  EXPECT_EQ(Recording::object(base)->refs, 2);  // the result holds one more reference
  const SceneRef node = proxy().line({0, 0}, {1, 1}, base);
  // A slot that the older builder lacks gives back its node argument, so the caller still has
  // something to draw, just without the effect.
  EXPECT_EQ(proxy().repeat({0, 0}, {1, 1}, 2, 2, node).get(), node.get());
  EXPECT_EQ(proxy().transform(1, node, 0, 0, 1, 0, 0).get(), node.get());
  EXPECT_EQ(proxy().blur(1, node).get(), node.get());
  EXPECT_EQ(proxy().tag(7, node).get(), node.get());
  proxy().setViewSize(10, 20);
  proxy().commit();
  const Point strip[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // This slot and discAt do reach a Level::k2 builder: the dump shows one triangleStrip or discAt
  // node, where Level::k1 gets a group of polygons or a translated disc.
  const SceneRef forwarded = proxy().triangleStrip(strip, strip + 4, base);
  EXPECT_EQ(Recording::dump(forwarded), "triangleStrip (0,0) (1,0) (0,1) (1,1) {fill=ff112233}\n");
  const SceneRef disc = proxy().discAt(2, {3, 4}, base);
  EXPECT_EQ(Recording::dump(disc), "discAt 2 (3,4) {fill=ff112233}\n");
  EXPECT_EQ(recording().count("decorateStyle"), 0);
  EXPECT_EQ(recording().count("setViewSize"), 0);
  EXPECT_EQ(recording().count("triangleStrip"), 1);
}

TEST_F(ProxyOver, NewestForwardsEverything) {
  connectTo(Level::k4);
  const SceneRef base = proxy().fillColour(0xFF000000, SceneRef());
  const SG::StyleDecoration record{};
  // The recorded builder makes a new node here, so a result equal to base would mean that the call
  // was not forwarded.
  EXPECT_NE(proxy().decorateStyle(&record, &record + 1, base).get(), base.get());
  proxy().setViewSize(176, 144);
  EXPECT_EQ(recording().viewWidth, 176);
  const Point box[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 4, 3, 1, 0, nullptr, nullptr, 0)),
            "objectMarker (0,0) (4,0) (4,4) (0,4) kind 3 bracket 1\n");
  EXPECT_EQ(Recording::dump(proxy().arrowMarker(1, 0, 1, 9)), "arrowMarker 1 9\n");
  // The object marker fallback opens a group for its parts, so a count of zero shows that the
  // marker went through as a single call.
  EXPECT_EQ(recording().count("beginGroup"), 0);
}

// The proxy filters points before the host sees them: a polyline needs two points, a polygon
// three, and two equal neighbours spoil either. The result is an empty group, not a null
// reference.
TEST_F(ProxyOver, DegeneratePolygonsAndPolylinesBecomeEmptyGroups) {
  connectTo(Level::k1);
  const Point repeated[3] = {{1, 1}, {2, 2}, {2, 2}};
  const Point good[3] = {{1, 1}, {2, 2}, {3, 1}};
  EXPECT_EQ(Recording::dump(proxy().polyline(repeated, repeated + 3, SceneRef())), "group\n");
  EXPECT_EQ(Recording::dump(proxy().polyline(good, good + 1, SceneRef())), "group\n");
  EXPECT_EQ(Recording::dump(proxy().polyline(good, good + 2, SceneRef())), "polyline (1,1) (2,2) {}\n");
  EXPECT_EQ(Recording::dump(proxy().polygon(good, good + 2, SceneRef())), "group\n");
  EXPECT_EQ(Recording::dump(proxy().polygon(repeated, repeated + 3, SceneRef())), "group\n");
  EXPECT_EQ(Recording::dump(proxy().polygon(good, good + 3, SceneRef())), "polygon (1,1) (2,2) (3,1) {}\n");
  EXPECT_EQ(Recording::dump(proxy().polyline(nullptr, nullptr, SceneRef())), "group\n");
  // Seven calls were made, and only the two with good points may reach the builder.
  EXPECT_EQ(recording().count("polygon") + recording().count("polyline"), 2);
}

// A strip of n points gives n - 2 triangles, here three. Points 1, 2 and 3 all lie on y = 0, so
// their cross product is 0 and no polygon is made, but the walk goes on to the triangle after
// them.
TEST_F(ProxyOver, TriangleStripFallbackSkipsFlatTriangles) {
  connectTo(Level::k1);
  const SceneRef style = proxy().fillColour(0xFF0000FF, SceneRef());
  // Triangles 0-1-2 and 2-3-4 have area; 1-2-3 is flat.
  const Point strip[5] = {{0, 1}, {0, 0}, {2, 0}, {4, 0}, {3, 3}};
  EXPECT_EQ(Recording::dump(proxy().triangleStrip(strip, strip + 5, style)),
            "group\n"
            "  polygon (0,1) (0,0) (2,0) {fill=ff0000ff}\n"
            "  polygon (2,0) (4,0) (3,3) {fill=ff0000ff}\n");
}

TEST_F(ProxyOver, TriangleStripFallbackDrawsEveryTurn) {
  connectTo(Level::k1);
  const SceneRef style = proxy().fillColour(0xFF0000FF, SceneRef());
  // The two triangles turn opposite ways: the cross product is 1 for 0-1-2 and -1 for 1-2-3. The
  // area test must accept any non-zero value, since a test for positive ones would lose half the
  // quad.
  const Point quad[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  EXPECT_EQ(Recording::dump(proxy().triangleStrip(quad, quad + 4, style)),
            "group\n"
            "  polygon (0,0) (1,0) (0,1) {fill=ff0000ff}\n"
            "  polygon (1,0) (0,1) (1,1) {fill=ff0000ff}\n");
  // Fewer than three points: nothing is read past the range.
  EXPECT_EQ(Recording::dump(proxy().triangleStrip(quad, quad + 2, style)), "group\n");
  EXPECT_EQ(Recording::dump(proxy().triangleStrip(nullptr, nullptr, style)), "group\n");
}

TEST_F(ProxyOver, StatePolylineFallbackIsWhiteWithStateDashes) {
  connectTo(Level::k1);
  const Point points[3] = {{0, 0}, {5, 0}, {5, 5}};
  struct Case {
    uint8_t state;
    const char* colour;
  };
  // The solid white line comes first and the dashes, 3 on and 3 off, go over it, so white shows in
  // the gaps. States 1 and 3 give green dashes, 0 and 2 grey ones.
  for (const Case c : {Case{0, "ff808080"}, Case{1, "ff00c814"}, Case{3, "ff00c814"}, Case{2, "ff808080"}}) {
    EXPECT_EQ(Recording::dump(proxy().statePolyline(1, points, points + 3, c.state)),
              std::string("group\n"
                          "  polyline (0,0) (5,0) (5,5) {stroke=ffffffff width=0.7}\n"
                          "  polyline (0,0) (5,0) (5,5) {dash=0:3,3 stroke=") +
                  c.colour + " width=0.7}\n")
        << int(c.state);
  }
  // Two points give an empty group here, although the plain polyline slot accepts two.
  EXPECT_EQ(Recording::dump(proxy().statePolyline(1, points, points + 2, 1)), "group\n");
}

// The side arrow is centred on the middle of the line, (3,0): its base runs parallel to the line
// at y = -3 and its tip is at (3,3). The fill sits in a nested group like the one the triangle
// strip fallback makes, and the outline repeats its first point because a polyline does not close
// itself.
TEST_F(ProxyOver, StateLineFallbackDrawsLineDashesAndSideArrow) {
  connectTo(Level::k1);
  EXPECT_EQ(Recording::dump(proxy().stateLine(1, {0, 0}, {6, 0}, 1, 1)),
            "group\n"
            "  line (0,0) (6,0) {stroke=ffffffff width=0.7}\n"
            "  line (0,0) (6,0) {dash=0:3,3 stroke=ff00c814 width=0.7}\n"
            "  group\n"
            "    polygon (0,-3) (6,-3) (3,3) {fill=ff00c814}\n"
            "  polyline (0,-3) (6,-3) (3,3) (0,-3) {stroke=ffffffff width=0.7}\n");
  // Side 2 points the other way.
  const std::string side2 = Recording::dump(proxy().stateLine(1, {0, 0}, {6, 0}, 2, 0));
  EXPECT_NE(side2.find("polygon (0,3) (6,3) (3,-3) {fill=ff808080}"), std::string::npos) << side2;
  // A line of no length has no direction to place an arrow by. A side of 0 or 3 drops the whole
  // marker, not just its arrow.
  EXPECT_EQ(Recording::dump(proxy().stateLine(1, {2, 2}, {2, 2}, 1, 1)), "group\n");
  EXPECT_EQ(Recording::dump(proxy().stateLine(1, {0, 0}, {6, 0}, 0, 1)), "group\n");
  EXPECT_EQ(Recording::dump(proxy().stateLine(1, {0, 0}, {6, 0}, 3, 1)), "group\n");
}

TEST_F(ProxyOver, ObjectMarkerFallbackBracketsGlyphsAndLines) {
  connectTo(Level::k1);
  const Point box[4] = {{0, 0}, {8, 0}, {8, 16}, {0, 16}};
  const std::string brackets =
      "  polyline (2,0) (0,0) (0,4) {stroke=ffff0000 width=0.3}\n"
      "  polyline (6,0) (8,0) (8,4) {stroke=ffff0000 width=0.3}\n"
      "  polyline (2,16) (0,16) (0,12) {stroke=ffff0000 width=0.3}\n"
      "  polyline (6,16) (8,16) (8,12) {stroke=ffff0000 width=0.3}\n";
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 4, 3, 3, 0, nullptr, nullptr, 0)),
            "group\n" + brackets);
  // The glyph goes to (5,7), which is the box centre (4,8) moved by (1,-1).
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 4, 3, 4, 0, nullptr, nullptr, 0)),
            "group\n" + brackets +
                "  translate (5,7)\n"
                "    text \"X\" {font=6}\n");
  const std::string i = Recording::dump(proxy().objectMarker(1, box, box + 4, 2, 2, 0, nullptr, nullptr, 0));
  EXPECT_NE(i.find("text \"I\" {font=6}"), std::string::npos) << i;
  EXPECT_NE(i.find("stroke=fffcab00"), std::string::npos) << i;
  // Too few corners for the brackets: nothing is read past the range.
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 3, 3, 1, 0, nullptr, nullptr, 0)), "group\n");

  const Point second[2] = {{1, 1}, {2, 2}};
  // Kinds 4 and 7 draw no brackets, just an open polyline through the points given, so two points
  // are enough. A second range adds a line of its own, in green.
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 4, 4, 0, 0, nullptr, nullptr, 0)),
            "group\n  polyline (0,0) (8,0) (8,16) (0,16) {stroke=ffff6400 width=0.3}\n");
  EXPECT_EQ(Recording::dump(proxy().objectMarker(1, box, box + 2, 7, 9, 0, second, second + 2, 0)),
            "group\n"
            "  polyline (0,0) (8,0) {stroke=ffffff00 width=0.3}\n"
            "  polyline (1,1) (2,2) {stroke=ff00ff00 width=0.3}\n");
}

// For size 2 the shaft ends at 3.333 and the tip lies 2 further, at 5.333. With the same head, the
// shafts of sizes 1 and 3 (0.667 and 8.667) put the tips at 2.667 and 10.667, so each size doubles
// the length. Sizes 0 and 4 yield a null reference, not an empty group. The third argument picks
// red for 0 and yellow for 1.
TEST_F(ProxyOver, ArrowMarkerFallbackBySize) {
  connectTo(Level::k1);
  EXPECT_FALSE(proxy().arrowMarker(1, 0, 1, 0));
  EXPECT_FALSE(proxy().arrowMarker(1, 0, 1, 4));
  EXPECT_EQ(Recording::dump(proxy().arrowMarker(1, 0, 0, 2)),
            "polygon (0,-0.5) (3.33333,-0.5) (3.33333,-2) (5.33333,0) (3.33333,2) (3.33333,0.5) (0,0.5) (0,-0.5) "
            "{fill=ffff0000 stroke=00000000 width=0.5}\n");
  const std::string yellow = Recording::dump(proxy().arrowMarker(1, 0, 1, 1));
  EXPECT_NE(yellow.find("(0.666667,-0.5)"), std::string::npos) << yellow;
  EXPECT_NE(yellow.find("fill=ffffff00"), std::string::npos) << yellow;
  EXPECT_NE(Recording::dump(proxy().arrowMarker(1, 0, 1, 3)).find("(8.66667,-0.5)"), std::string::npos);
}

TEST_F(ProxyOver, ShapeOutlineFallbackTakesAtMostItsBuffer) {
  connectTo(Level::k1);
  std::vector<SG::ShapePoint> records(SGBuilderProxy::kOutlineCapacity + 10);
  for (size_t i = 0; i < records.size(); ++i) {
    // Only the point of a record may show in the dump. The filler in the other fields would turn
    // up as odd coordinates if the records were read at the wrong offsets.
    records[i] = SG::ShapePoint{0xAAAAAAAA, 0xBBBBBBBB, {static_cast<float>(i), static_cast<float>(i % 2)}, 0xCC};
  }
  const std::string alarm = Recording::dump(proxy().shapeOutline(records.data(), records.data() + 3, 1));
  EXPECT_EQ(alarm, "group\n  polyline (0,0) (1,1) (2,0) {stroke=ffff0000 width=0.3}\n");
  const std::string calm = Recording::dump(proxy().shapeOutline(records.data(), records.data() + 2, 0));
  EXPECT_EQ(calm, "group\n  polyline (0,0) (1,1) {stroke=ffffff00 width=0.3}\n");
  const std::string capped =
      Recording::dump(proxy().shapeOutline(records.data(), records.data() + records.size(), 0));
  // The brace right after (1023,1) shows it to be the last point: 1024 records fit the buffer, and
  // the ten surplus ones are dropped.
  EXPECT_NE(capped.find("(1023,1) {"), std::string::npos);
  EXPECT_EQ(capped.find("(1024,"), std::string::npos);
  EXPECT_EQ(Recording::dump(proxy().shapeOutline(nullptr, nullptr, 0)), "group\n");
}

TEST_F(ProxyOver, TimedStylesFallbackPairsDurationsWithStyles) {
  connectTo(Level::k1);
  const SceneRef node = proxy().line({0, 0}, {1, 0}, SceneRef());
  // Three durations meet two styles, so the shorter list sets the number of parts and 270000 goes
  // unused. Each part starts at 1000 and lasts its own duration: 1000 + 90000 = 91000 and 1000 +
  // 180000 = 181000. The parts overlap; they do not follow one another.
  const int64_t durations[3] = {90000, 180000, 270000};
  const SceneRef styles[2] = {proxy().strokeColour(0xFF0000FF, SceneRef()), proxy().strokeColour(0xFF00FF00, SceneRef())};
  const SceneRef group = proxy().timedStyles(Time64(1000), durations, durations + 3, styles, styles + 2, node);
  EXPECT_EQ(Recording::dump(group),
            "group\n"
            "  visible 1000..91000\n"
            "    line (0,0) (1,0) {}\n"
            "  visible 1000..181000\n"
            "    line (0,0) (1,0) {}\n");
  // The line keeps its own empty style in the dump, so these counts are what shows that a style
  // was pushed and popped again for each part.
  EXPECT_EQ(recording().count("pushStyle"), 2);
  EXPECT_EQ(recording().count("popStyle"), 2);
}

TEST_F(ProxyOver, OlderSlotsFallBackOrReturnTheirArgument) {
  connectTo(Level::k1);
  const SceneRef style = proxy().fillColour(0xFF000000, SceneRef());
  // Without a discAt slot the disc is drawn at the origin and a translate node moves it into
  // place.
  EXPECT_EQ(Recording::dump(proxy().discAt(2, {5, 6}, style)),
            "translate (5,6)\n"
            "  disc 2 {fill=ff000000}\n");
  EXPECT_EQ(proxy().decorateStyle(nullptr, nullptr, style).get(), style.get());
  proxy().setViewSize(1, 1);
  proxy().commit();
  EXPECT_EQ(recording().count("setViewSize") + recording().count("commit"), 0);
  const SceneRef node = proxy().endGroup();  // unmatched: the host reports it
  EXPECT_FALSE(node);
  // TearDown expects an empty error list, so the error provoked above has to be removed.
  recording().errors.clear();
}

}  // namespace
