// Version ids and the geometry setFromVersion gives every family and format,
// the one library log line of an unknown format, and the coordinate
// conversions.
#include "vcaconfig/video_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/foundation_texts.h"
#include "foundation/rule_log.h"
#include "platform/win_registry.h"
#include "vcaconfig/vcaconfig_texts.h"
#include "vcaconfig/version_id.h"
#include "library_log_fixture.h"

namespace {

TEST(VersionId, FieldsAndStoredForm) {
  constexpr VCAVersionId id = 0x7A510F0B;
  static_assert(vca_version::family(id) == 0x7A51);
  static_assert(vca_version::format(id) == 0x0F);
  static_assert(vca_version::revision(id) == 0x0B);
  static_assert(vca_version::make(0x7A51, 0x0F, 0x0B) == id);
  static_assert(vca_version::withFormat(id, 0x01) == 0x7A51010B);
  static_assert(vca_version::isResolutionIndependent(id));
  static_assert(!vca_version::isResolutionIndependent(0x7A510008));

  uint8_t bytes[5] = {0, 0, 0, 0, 0xEE};
  EXPECT_TRUE(vca_version::write(0x7A510009, bytes, 4));
  EXPECT_EQ(bytes[0], 0x7A);
  EXPECT_EQ(bytes[1], 0x51);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x09);
  EXPECT_EQ(bytes[4], 0xEE);
  VCAVersionId back = 1;
  EXPECT_TRUE(vca_version::read(bytes, 4, &back));
  EXPECT_EQ(back, 0x7A510009u);
  back = 1;
  EXPECT_FALSE(vca_version::read(bytes, 3, &back));
  EXPECT_EQ(back, 1u);
  EXPECT_FALSE(vca_version::read(nullptr, 4, &back));
  EXPECT_FALSE(vca_version::write(1, bytes, 3));
}

struct Geometry {
  int columns, rows, cellWidth, cellHeight, originX, originY, imageWidth, imageHeight;
  bool flag;
};

Geometry geometryOf(const C_VCAVideoFormat& f) {
  return {f.columns,  f.rows,       f.cellWidth,  f.cellHeight, f.originX,
          f.originY,  f.imageWidth, f.imageHeight, f.resolutionIndependent};
}

void expectGeometry(const Geometry& got, const Geometry& want) {
  EXPECT_EQ(got.columns, want.columns);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.cellWidth, want.cellWidth);
  EXPECT_EQ(got.cellHeight, want.cellHeight);
  EXPECT_EQ(got.originX, want.originX);
  EXPECT_EQ(got.originY, want.originY);
  EXPECT_EQ(got.imageWidth, want.imageWidth);
  EXPECT_EQ(got.imageHeight, want.imageHeight);
  EXPECT_EQ(got.flag, want.flag);
}

TEST(VideoFormat, DefaultConstructorIsVersion00070003) {
  expectGeometry(geometryOf(C_VCAVideoFormat()), {20, 16, 8, 8, 8, 8, 176, 144, false});
}

// Every row of the format table with small and large cells, and every family
// rule, each applied to a fresh record (which starts from 0x00070003: 20 x 16
// cells of 8 at (8, 8) over 176 x 144).
TEST(VideoFormat, SetFromVersionTable) {
  struct Case {
    VCAVersionId id;
    Geometry want;
  };
  const Case cases[] = {
      // Motion family: revision 8 small cells, 7 and 9+ large.
      {0x7A510008, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x7A510009, {20, 16, 8, 8, 8, 8, 176, 144, false}},
      {0x7A510007, {20, 16, 8, 8, 8, 8, 176, 144, false}},
      {0x7A510004, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x7A510107, {20, 14, 8, 8, 8, 8, 176, 120, false}},
      {0x7A510106, {33, 21, 5, 5, 5, 7, 176, 120, false}},
      {0x7A510206, {29, 21, 5, 5, 7, 7, 160, 120, false}},
      {0x7A510209, {29, 21, 8, 8, 7, 7, 160, 120, false}},
      {0x7A510306, {38, 21, 5, 5, 7, 7, 320, 180, false}},
      {0x7A510309, {38, 21, 8, 8, 7, 7, 320, 180, false}},
      // Format 4 keeps the origin: the fresh record's (8, 8) either way.
      {0x7A510406, {38, 28, 5, 5, 8, 8, 320, 240, false}},
      {0x7A510409, {38, 28, 8, 8, 8, 8, 320, 240, false}},
      {0x7A510506, {29, 15, 5, 5, 7, 7, 160, 90, false}},
      {0x7A510509, {29, 15, 8, 8, 7, 7, 160, 90, false}},
      // Format 6: columns and rows kept, cell width 4, origin (4, cell height).
      {0x7A510606, {20, 16, 4, 5, 4, 5, 176, 144, false}},
      {0x7A510609, {20, 16, 4, 8, 4, 8, 176, 144, false}},
      // Format 0x0F: flag set, image kept (the record has one), grid of step 4.
      {0x7A510F0B, {20, 16, 8, 8, 8, 8, 176, 144, true}},
      {0x7A510F04, {20, 16, 5, 5, 8, 8, 176, 144, true}},
      // Families 7 and 8 switch at revision 2; 0x000A always large.
      {0x00070001, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x00070002, {20, 16, 8, 8, 8, 8, 176, 144, false}},
      {0x00080001, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x00080102, {20, 14, 8, 8, 8, 8, 176, 120, false}},
      {0x000A0001, {20, 16, 8, 8, 8, 8, 176, 144, false}},
      // Part kinds and every other family: small cells.
      {0x04000106, {33, 21, 5, 5, 5, 7, 176, 120, false}},
      {0x02000009, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x00030009, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      {0x00000000, {33, 26, 5, 5, 5, 6, 176, 144, false}},
      // The part-2 configuration family: fixed geometry whatever the format byte.
      {0x08000110, {33, 21, 8, 8, 8, 8, 0x8000, 0x8000, false}},
      {0x08000710, {33, 21, 8, 8, 8, 8, 0x8000, 0x8000, false}},
      // Resolution-independent family: only the flag changes.
      {0x80000000, {20, 16, 8, 8, 8, 8, 176, 144, true}},
      // A format outside the table: the 176 x 144 defaults, whatever the family.
      {0x7A510709, {33, 26, 5, 5, 5, 6, 176, 144, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "id 0x" << c.id);
    C_VCAVideoFormat f;
    f.setFromVersion(c.id);
    expectGeometry(geometryOf(f), c.want);
  }
}

TEST(VideoFormat, ResolutionIndependentFormatWithoutImage) {
  C_VCAVideoFormat f;
  f.imageWidth = 0;
  f.imageHeight = 0;
  f.setFromVersion(0x7A510F0B);
  expectGeometry(geometryOf(f), {20, 16, 8, 8, 8, 8, 0x8000, 0x8000, true});
  // The flag is cleared again by the next id.
  f.setFromVersion(0x7A510008);
  EXPECT_FALSE(f.isResolutionIndependent());
}

TEST(VideoFormat, ImageSizeAndConversions) {
  C_VCAVideoFormat f;
  f.setImageSize(0, 240);
  f.setImageSize(320, -1);
  EXPECT_EQ(f.imageWidth, 176);
  EXPECT_EQ(f.imageHeight, 144);

  EXPECT_EQ(f.toPixelX(0x8000), 176);
  EXPECT_EQ(f.toPixelX(0x4000), 88);
  EXPECT_EQ(f.toPixelY(0x8000), 144);
  EXPECT_EQ(f.toPixelX(-0x8000), -176);  // arithmetic shift
  EXPECT_EQ(f.fromPixelX(176), 0x8000);
  EXPECT_EQ(f.fromPixelX(88), 0x4000);
  EXPECT_EQ(f.fromPixelX(-5), 0);
  EXPECT_EQ(f.fromPixelX(1000), 0x8000);
  EXPECT_EQ(f.fromPixelY(72), 0x4000);

  // A record without an image size converts to 0 instead of dividing by zero.
  C_VCAVideoFormat none;
  none.setFromVersion(0x80000000);
  none.imageWidth = 0;
  none.imageHeight = -3;
  EXPECT_EQ(none.fromPixelX(10), 0);
  EXPECT_EQ(none.fromPixelY(10), 0);
  EXPECT_EQ(none.toPixelX(0x8000), 0);
}

using VideoFormatLog = LibraryLogTest;

TEST_F(VideoFormatLog, UnknownFormatWritesOneLine) {
  C_VCAVideoFormat f;
  f.setFromVersion(0x7A510008);
  f.setFromVersion(0x7A510F0B);
  f.setFromVersion(0x7A510704);
  expectGeometry(geometryOf(f), {33, 26, 5, 5, 5, 6, 176, 144, false});
  ASSERT_TRUE(vcaLogIsOn(0));
  EXPECT_EQ(logText(), "Format of tarsel id 0x7a510704 not supported\n");
  EXPECT_STREQ(vcaconfig_texts::kFormatNotSupported, "Format of tarsel id 0x%x not supported\n");
}

}  // namespace
