// Configuration containers: one fixed 2028-byte part (C_VCAContainer), one
// part of any size (C_VCAVContainer), a received configuration split into its
// nested parts (C_VCASplitConfig) and the wrapper the version manager edits
// (C_VCAConfigChameleon). Every part holds one configuration in its stored
// form: big-endian version id, tags, end tag, zero bytes to the end.
//
// Heap objects of these classes (clones, variable parts) come from the
// tracked allocator; `delete` returns them there. A variable part's data
// buffer comes from the ordinary heap. Containers that own memory cannot be
// copied; clone makes an independent copy.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vcaconfig/version_id.h"

// Bytes of one fixed part.
inline constexpr size_t kVCAPartSize = 2028;

class C_VCAConfiguration {
 public:
  virtual ~C_VCAConfiguration() = default;
  /* slot 1 */ virtual void clear() = 0;
  /* slot 2 */ [[nodiscard]] virtual VCAVersionId getVersion() const = 0;
  // A new heap copy owned by the caller (delete it); null when no memory is
  // left.
  /* slot 3 */ [[nodiscard]] virtual C_VCAConfiguration* clone() const = 0;

  // Null when no memory is left (new-expressions then yield null).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* pointer) noexcept;

 protected:
  C_VCAConfiguration() = default;
  C_VCAConfiguration(const C_VCAConfiguration&) = default;
  C_VCAConfiguration& operator=(const C_VCAConfiguration&) = default;
};

class C_VCAContainer final : public C_VCAConfiguration {
 public:
  static constexpr size_t kSize = kVCAPartSize;

  // Starts zero (users clear it before use anyway).
  C_VCAContainer() = default;
  C_VCAContainer(const C_VCAContainer& other) = default;
  C_VCAContainer& operator=(const C_VCAContainer& other) = default;

  void clear() override;
  // The first four bytes, big-endian.
  VCAVersionId getVersion() const override;
  C_VCAConfiguration* clone() const override;

  [[nodiscard]] uint8_t* data() { return data_; }
  [[nodiscard]] const uint8_t* data() const { return data_; }
  // Zeroes the part, then copies n bytes (n <= kSize) to its start, so that no
  // byte of an earlier configuration stays behind. False, changing nothing,
  // when n is larger than the part or `bytes` is null.
  [[nodiscard]] bool assign(const uint8_t* bytes, size_t n);

 private:
  uint8_t data_[kSize] = {};
};

class C_VCAVContainer final : public C_VCAConfiguration {
 public:
  // `size` zero bytes. When the buffer cannot be allocated the part is empty
  // (size 0, data null); check isAllocated.
  explicit C_VCAVContainer(uint64_t size);
  ~C_VCAVContainer() override;
  C_VCAVContainer(const C_VCAVContainer&) = delete;
  C_VCAVContainer& operator=(const C_VCAVContainer&) = delete;

  void clear() override;
  // The first four bytes, big-endian; 0 for a part under four bytes.
  VCAVersionId getVersion() const override;
  // A new part of the same size with the same bytes; null when either
  // allocation fails.
  C_VCAConfiguration* clone() const override;

  [[nodiscard]] uint64_t size() const { return size_; }
  [[nodiscard]] uint8_t* data() { return data_; }
  [[nodiscard]] const uint8_t* data() const { return data_; }
  [[nodiscard]] bool isAllocated() const { return data_ != nullptr || size_ == 0; }

 private:
  uint64_t size_ = 0;
  uint8_t* data_ = nullptr;
};

class C_VCASplitConfig final : public C_VCAConfiguration {
 public:
  // Three zero parts, no variable part.
  C_VCASplitConfig() = default;
  // Three zero parts, then split(data, length); its result is not reported
  // (an unsplittable blob leaves the parts zero).
  C_VCASplitConfig(const unsigned char* data, int length);
  // Runs clear, which releases the variable part.
  ~C_VCASplitConfig() override;
  C_VCASplitConfig(const C_VCASplitConfig&) = delete;
  C_VCASplitConfig& operator=(const C_VCASplitConfig&) = delete;

  // Releases the variable part, then zeroes parts 1, 2 and 3.
  void clear() override;
  // Part 1's version when it is not 0, else part 2's.
  VCAVersionId getVersion() const override;
  // Copies of the three parts and an own copy of the variable part; null when
  // an allocation fails (nothing is left allocated then).
  C_VCAConfiguration* clone() const override;

  // Sorts the nested configurations (tag 16) of a received blob into the
  // parts by their version's family: 0x0800 part 2, 0x0400 part 3, 0x0200 the
  // variable part, 0x00xx and 0x7Axx (xx not 0) part 1. A blob without nested
  // configurations goes whole to part 2 (family 0x0800) or part 1. False for
  // null data, fewer than four bytes, a stream without a tag, a nested tag
  // without payload, or a blob without nested configurations longer than
  // 2028 bytes; parts filled before the failure keep their bytes. Reads
  // nothing outside the `length` bytes.
  [[nodiscard]] bool split(const unsigned char* data, int length);

  [[nodiscard]] C_VCAContainer& part1() { return part1_; }
  [[nodiscard]] C_VCAContainer& part2() { return part2_; }
  [[nodiscard]] C_VCAContainer& part3() { return part3_; }
  [[nodiscard]] const C_VCAContainer& part1() const { return part1_; }
  [[nodiscard]] const C_VCAContainer& part2() const { return part2_; }
  [[nodiscard]] const C_VCAContainer& part3() const { return part3_; }
  // Owned by the split configuration; null when there is none.
  [[nodiscard]] C_VCAVContainer* variablePart() { return variable_; }
  [[nodiscard]] const C_VCAVContainer* variablePart() const { return variable_; }

 private:
  void releaseVariablePart();

  C_VCAContainer part1_;
  C_VCAContainer part2_;
  C_VCAContainer part3_;
  C_VCAVContainer* variable_ = nullptr;
};

class C_VCAConfigChameleon final : public C_VCAConfiguration {
 public:
  // Stands for `split`, which it does not own and must not outlive.
  explicit C_VCAConfigChameleon(C_VCASplitConfig* split) : current_(split), split_(split) {}
  // Deletes the replacement (and the split of a clone); the borrowed split is
  // not touched.
  ~C_VCAConfigChameleon() override;
  C_VCAConfigChameleon(const C_VCAConfigChameleon&) = delete;
  C_VCAConfigChameleon& operator=(const C_VCAConfigChameleon&) = delete;

  // The three operations forward to the current configuration.
  void clear() override;
  VCAVersionId getVersion() const override;
  // A new chameleon over a clone of the split (which the clone owns) and a
  // clone of the replacement; it stands for the cloned replacement when there
  // is one, else for the cloned split. Null when an allocation fails.
  C_VCAConfiguration* clone() const override;

  // Takes ownership of `replacement` (deleting an earlier one); the chameleon
  // then stands for it. Null goes back to the split.
  void setReplacement(C_VCAConfiguration* replacement);

  [[nodiscard]] C_VCASplitConfig* split() const { return split_; }
  [[nodiscard]] C_VCAConfiguration* current() const { return current_; }
  [[nodiscard]] C_VCAConfiguration* replacement() const { return replacement_; }

 private:
  C_VCAConfiguration* current_ = nullptr;
  C_VCAConfiguration* replacement_ = nullptr;  // owned
  C_VCASplitConfig* split_ = nullptr;
  bool ownsSplit_ = false;  // only a clone owns its split
};
