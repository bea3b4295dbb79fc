// Configuration containers, the split of a received blob into its parts and
// the chameleon wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/tracked_alloc.h"
#include "support/config_blob.h"
#include "vcaconfig/configuration.h"

using testblob::Blob;
using testblob::stream;

namespace {

// A stream of exactly `size` bytes: version, one filler tag, end tag.
Blob streamOfSize(uint32_t version, size_t size) {
  EXPECT_GE(size, 12u);
  return stream(version, Blob().tag(13, std::vector<uint8_t>(size - 12, 0x42)));
}

// The part holds `bytes` at its start and zeros behind them.
::testing::AssertionResult holds(const C_VCAContainer& part, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > C_VCAContainer::kSize) return ::testing::AssertionFailure() << "too long";
  if (!std::equal(bytes.begin(), bytes.end(), part.data())) return ::testing::AssertionFailure() << "bytes differ";
  const uint8_t* rest = part.data() + bytes.size();
  if (std::any_of(rest, part.data() + C_VCAContainer::kSize, [](uint8_t b) { return b != 0; })) {
    return ::testing::AssertionFailure() << "non-zero byte behind the configuration";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isZero(const C_VCAContainer& part) { return holds(part, {}); }

std::unique_ptr<uint8_t[]> exactCopy(const Blob& blob) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[blob.size() == 0 ? 1 : blob.size()]);
  if (blob.size() != 0) std::memcpy(copy.get(), blob.data(), blob.size());
  return copy;
}

}  // namespace

TEST(Split, BlobWithoutNestedTagsLandsWholeInPart1) {
  const Blob blob = streamOfSize(0x7A510009, 300);
  C_VCASplitConfig split;
  ASSERT_TRUE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(holds(split.part1(), blob));
  EXPECT_TRUE(isZero(split.part2()));
  EXPECT_TRUE(isZero(split.part3()));
  EXPECT_EQ(split.variablePart(), nullptr);
  EXPECT_EQ(split.getVersion(), 0x7A510009u);
}

TEST(Split, CommonPartBlobLandsInPart2AndGivesTheVersion) {
  const Blob blob = streamOfSize(0x08000110, 40);
  C_VCASplitConfig split(blob.data(), blob.length());
  EXPECT_TRUE(isZero(split.part1()));
  EXPECT_TRUE(holds(split.part2(), blob));
  EXPECT_EQ(split.getVersion(), 0x08000110u);
}

TEST(Split, NestedConfigurationsFillTheirParts) {
  const Blob inner1 = streamOfSize(0x7A510009, 20);
  const Blob inner2 = streamOfSize(0x08000110, 30);
  const Blob inner3 = streamOfSize(0x04000001, 16);
  const Blob blob = stream(0x7A510F0B, Blob().nested(inner1, 1).tag(13, {1}).nested(inner2, 2).nested(inner3, 3));
  C_VCASplitConfig split;
  ASSERT_TRUE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(holds(split.part1(), inner1));
  EXPECT_TRUE(holds(split.part2(), inner2));
  EXPECT_TRUE(holds(split.part3(), inner3));
  EXPECT_EQ(split.getVersion(), 0x7A510009u);
}

TEST(Split, RoutingByFamily) {
  struct Case {
    uint32_t version;
    bool toPart1;
  };
  const Case cases[] = {
      {0x00030001, true},   // family 0x0003
      {0x000A0002, true},   //
      {0x7A510009, true},   //
      {0x7AFF0001, true},   //
      {0x0000FFFF, false},  // family 0x0000
      {0x7A000001, false},  // family 0x7A00
      {0x01000001, false},  // top byte neither 0x00 nor 0x7A
      {0x80000001, false},  //
  };
  for (const Case& c : cases) {
    const Blob inner = streamOfSize(c.version, 20);
    const Blob blob = stream(0x7A510F0B, Blob().nested(inner));
    C_VCASplitConfig split;
    EXPECT_TRUE(split.split(blob.data(), blob.length())) << std::hex << c.version;
    EXPECT_EQ(holds(split.part1(), inner), c.toPart1) << std::hex << c.version;
    EXPECT_TRUE(isZero(split.part2()));
    EXPECT_TRUE(isZero(split.part3()));
  }
}

TEST(Split, InnerConfigurationOverAPartIsSkipped) {
  const Blob blob = stream(0x7A510F0B, Blob().nested(streamOfSize(0x7A510009, 2029)));
  C_VCASplitConfig split;
  EXPECT_TRUE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(isZero(split.part1()));
  // Exactly one part long fits.
  const Blob fits = stream(0x7A510F0B, Blob().nested(streamOfSize(0x7A510009, 2028)));
  EXPECT_TRUE(split.split(fits.data(), fits.length()));
  EXPECT_EQ(split.part1().getVersion(), 0x7A510009u);
}

TEST(Split, VariablePartTakesAnySizeAndALaterOneReplacesIt) {
  const int64_t before = tracked::liveBlocks();
  {
    const Blob first = streamOfSize(0x02000001, 5000);
    const Blob second = streamOfSize(0x02000002, 0x10010);  // measured with its full length
    const Blob blob = stream(0x7A510F0B, Blob().nested(first).nested(second));
    C_VCASplitConfig split;
    ASSERT_TRUE(split.split(blob.data(), blob.length()));
    ASSERT_NE(split.variablePart(), nullptr);
    EXPECT_EQ(split.variablePart()->size(), second.size());
    EXPECT_EQ(split.variablePart()->getVersion(), 0x02000002u);
    EXPECT_EQ(std::memcmp(split.variablePart()->data(), second.data(), second.size()), 0);
    EXPECT_EQ(tracked::liveBlocks(), before + 1);  // the first one was released

    split.clear();
    EXPECT_EQ(split.variablePart(), nullptr);
    EXPECT_EQ(tracked::liveBlocks(), before);

    ASSERT_TRUE(split.split(blob.data(), blob.length()));
    EXPECT_EQ(tracked::liveBlocks(), before + 1);
    // A new split releases the variable part of the last one first.
    const Blob plain = streamOfSize(0x7A510009, 20);
    ASSERT_TRUE(split.split(plain.data(), plain.length()));
    EXPECT_EQ(split.variablePart(), nullptr);
    EXPECT_EQ(tracked::liveBlocks(), before);
    ASSERT_TRUE(split.split(blob.data(), blob.length()));
  }
  EXPECT_EQ(tracked::liveBlocks(), before);  // the destructor released it
}

TEST(Split, ALaterShorterConfigurationLeavesNoEarlierBytes) {
  const Blob longer = streamOfSize(0x7A510009, 200);
  const Blob shorter = streamOfSize(0x7A510008, 20);
  const Blob blob = stream(0x7A510F0B, Blob().nested(longer).nested(shorter));
  C_VCASplitConfig split;
  ASSERT_TRUE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(holds(split.part1(), shorter));
}

TEST(Split, Failures) {
  struct Case {
    const char* what;
    Blob blob;
  };
  const Case cases[] = {
      {"only a version and the end tag", stream(0x7A510009)},
      {"only a version", Blob().u32(0x7A510009)},
      {"three bytes", Blob{0x7A, 0x51, 0x00}},
      {"nothing", Blob()},
      {"first tag malformed", Blob().u32(0x7A510009).u16(13).u16(50).fill(4, 0)},
      {"2100 bytes without nested tags", streamOfSize(0x7A510009, 2100)},
  };
  for (const Case& c : cases) {
    auto copy = exactCopy(c.blob);
    C_VCASplitConfig split;
    EXPECT_FALSE(split.split(copy.get(), c.blob.length())) << c.what;
    EXPECT_TRUE(isZero(split.part1())) << c.what;
    EXPECT_TRUE(isZero(split.part2())) << c.what;
    EXPECT_TRUE(isZero(split.part3())) << c.what;
  }
  C_VCASplitConfig split;
  EXPECT_FALSE(split.split(nullptr, 100));
  const Blob blob = streamOfSize(0x7A510009, 20);
  EXPECT_FALSE(split.split(blob.data(), -5));
}

TEST(Split, NestedTagWithoutPayloadFailsAndKeepsWhatCameBefore) {
  const Blob inner = streamOfSize(0x7A510009, 20);
  const Blob blob = stream(0x7A510F0B, Blob().nested(inner).tag(16, Blob()).nested(streamOfSize(0x08000001, 20)));
  C_VCASplitConfig split;
  EXPECT_FALSE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(holds(split.part1(), inner));
  EXPECT_TRUE(isZero(split.part2()));
}

TEST(Split, MalformedTagEndsTheWalkKeepingEarlierParts) {
  const Blob inner = streamOfSize(0x7A510009, 20);
  const Blob blob = Blob().u32(0x7A510F0B).nested(inner).u16(16).u16(500).fill(10, 0);
  C_VCASplitConfig split;
  EXPECT_TRUE(split.split(blob.data(), blob.length()));
  EXPECT_TRUE(holds(split.part1(), inner));
}

TEST(Split, EveryTruncationStaysInsideTheBlob) {
  const Blob blob = stream(0x7A510F0B, Blob()
                                           .nested(streamOfSize(0x7A510009, 40))
                                           .nested(streamOfSize(0x08000110, 24))
                                           .nested(streamOfSize(0x02000001, 30)));
  const int64_t before = tracked::liveBlocks();
  for (size_t size = 0; size <= blob.size(); ++size) {
    Blob cut;
    cut.bytes(std::vector<uint8_t>(blob.vec().begin(), blob.vec().begin() + static_cast<long>(size)));
    auto copy = exactCopy(cut);
    C_VCASplitConfig split;
    (void)split.split(copy.get(), static_cast<int>(size));
  }
  EXPECT_EQ(tracked::liveBlocks(), before);
}

// ------------------------------------------------------------ clones, ownership

TEST(Containers, FixedPartCloneAndVersion) {
  const int64_t before = tracked::liveBlocks();
  C_VCAContainer part;
  const Blob blob = streamOfSize(0x7A510008, 20);
  ASSERT_TRUE(part.assign(blob.data(), blob.size()));
  EXPECT_FALSE(part.assign(blob.data(), C_VCAContainer::kSize + 1));
  EXPECT_TRUE(holds(part, blob));
  std::unique_ptr<C_VCAConfiguration> copy(part.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tracked::liveBlocks(), before + 1);
  EXPECT_EQ(copy->getVersion(), 0x7A510008u);
  part.clear();
  EXPECT_EQ(part.getVersion(), 0u);
  copy.reset();
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(Containers, VariablePartCloneAndShortVersion) {
  C_VCAVContainer tiny(3);
  EXPECT_EQ(tiny.getVersion(), 0u);
  C_VCAVContainer part(6);
  part.data()[0] = 0x02;
  part.data()[3] = 0x07;
  EXPECT_EQ(part.getVersion(), 0x02000007u);
  std::unique_ptr<C_VCAConfiguration> copy(part.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getVersion(), 0x02000007u);
  part.clear();
  EXPECT_EQ(part.getVersion(), 0u);
  EXPECT_EQ(copy->getVersion(), 0x02000007u);
}

TEST(Containers, SplitCloneCopiesEveryPart) {
  const int64_t before = tracked::liveBlocks();
  const Blob blob = stream(0x7A510F0B, Blob()
                                           .nested(streamOfSize(0x7A510009, 40))
                                           .nested(streamOfSize(0x04000001, 24))
                                           .nested(streamOfSize(0x02000001, 30)));
  {
    C_VCASplitConfig split(blob.data(), blob.length());
    std::unique_ptr<C_VCAConfiguration> copy(split.clone());
    ASSERT_NE(copy, nullptr);
    auto& clone = static_cast<C_VCASplitConfig&>(*copy);
    EXPECT_EQ(std::memcmp(clone.part1().data(), split.part1().data(), C_VCAContainer::kSize), 0);
    EXPECT_EQ(std::memcmp(clone.part3().data(), split.part3().data(), C_VCAContainer::kSize), 0);
    ASSERT_NE(clone.variablePart(), nullptr);
    EXPECT_NE(clone.variablePart(), split.variablePart());
    EXPECT_EQ(clone.variablePart()->getVersion(), 0x02000001u);
    EXPECT_EQ(tracked::liveBlocks(), before + 3);  // both variable parts and the clone

    // A clone that cannot get its variable part leaves nothing behind.
    tracked::failAfter(1);
    EXPECT_EQ(split.clone(), nullptr);
    tracked::failAfter(-1);
    EXPECT_EQ(tracked::liveBlocks(), before + 3);
  }
  EXPECT_EQ(tracked::liveBlocks(), before);
}

TEST(Chameleon, ForwardsToTheSplitItStandsFor) {
  const Blob blob = streamOfSize(0x7A510009, 20);
  C_VCASplitConfig split(blob.data(), blob.length());
  C_VCAConfigChameleon chameleon(&split);
  EXPECT_EQ(chameleon.split(), &split);
  EXPECT_EQ(chameleon.current(), &split);
  EXPECT_EQ(chameleon.replacement(), nullptr);
  EXPECT_EQ(chameleon.getVersion(), 0x7A510009u);
  chameleon.clear();
  EXPECT_EQ(split.getVersion(), 0u);
}

TEST(Chameleon, CloneOwnsItsSplitAndReplacement) {
  const int64_t before = tracked::liveBlocks();
  const Blob blob = stream(0x7A510F0B, Blob().nested(streamOfSize(0x7A510009, 20)).nested(streamOfSize(0x02000001, 30)));
  {
    C_VCASplitConfig split(blob.data(), blob.length());
    C_VCAConfigChameleon chameleon(&split);
    {
      std::unique_ptr<C_VCAConfiguration> copy(chameleon.clone());
      ASSERT_NE(copy, nullptr);
      auto& clone = static_cast<C_VCAConfigChameleon&>(*copy);
      EXPECT_NE(clone.split(), &split);
      EXPECT_EQ(clone.current(), clone.split());
      EXPECT_EQ(clone.getVersion(), 0x7A510009u);
    }
    EXPECT_EQ(tracked::liveBlocks(), before + 1);  // only the original variable part

    auto* replacement = new C_VCAContainer();
    ASSERT_NE(replacement, nullptr);
    const Blob other = streamOfSize(0x7A510004, 20);
    ASSERT_TRUE(replacement->assign(other.data(), other.size()));
    chameleon.setReplacement(replacement);
    EXPECT_EQ(chameleon.getVersion(), 0x7A510004u);
    {
      std::unique_ptr<C_VCAConfiguration> copy(chameleon.clone());
      ASSERT_NE(copy, nullptr);
      auto& clone = static_cast<C_VCAConfigChameleon&>(*copy);
      ASSERT_NE(clone.replacement(), nullptr);
      EXPECT_NE(clone.replacement(), replacement);
      EXPECT_EQ(clone.current(), clone.replacement());
      EXPECT_EQ(clone.getVersion(), 0x7A510004u);
    }
    // Replacing deletes the earlier replacement.
    chameleon.setReplacement(new C_VCAContainer());
    EXPECT_EQ(tracked::liveBlocks(), before + 2);
    chameleon.setReplacement(nullptr);
    EXPECT_EQ(chameleon.current(), &split);
    EXPECT_EQ(tracked::liveBlocks(), before + 1);
    chameleon.setReplacement(new C_VCAContainer());
  }
  EXPECT_EQ(tracked::liveBlocks(), before);
}
