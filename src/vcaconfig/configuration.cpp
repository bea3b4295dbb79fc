// The configuration containers and the split of a received configuration
// into its parts.
#include "vcaconfig/configuration.h"

#include <cstring>
#include <new>

#include "foundation/byte_order.h"
#include "foundation/tracked_alloc.h"
#include "vcaconfig/config_decoder.h"
#include "vcaconfig/vcaconfig_texts.h"

namespace {

// The kinds a nested configuration is routed to, by its version's family.
enum class PartKind { kNone, kPart1, kPart2, kPart3, kVariable };

[[nodiscard]] PartKind kindOf(VCAVersionId version) {
  switch (vca_version::family(version)) {
    case vca_version::kFamilyPart2:
      return PartKind::kPart2;
    case vca_version::kFamilyPart3:
      return PartKind::kPart3;
    case vca_version::kFamilyVariablePart:
      return PartKind::kVariable;
    default:
      break;
  }
  // Families 0x0001..0x00FF and 0x7A01..0x7AFF: the algorithm's own.
  const uint32_t top = version >> 24;
  const uint32_t low = (version >> 16) & 0xFF;
  if ((top == 0x00 || top == 0x7A) && low != 0) return PartKind::kPart1;
  return PartKind::kNone;
}

}  // namespace

// ------------------------------------------------------------ C_VCAConfiguration

void* C_VCAConfiguration::operator new(size_t size) noexcept {
  using namespace vcaconfig_alloc;
  return trackedAlloc(kConfigurationAlloc.file, kConfigurationAlloc.line, size, kAlignment, kTag, kFlags);
}

void C_VCAConfiguration::operator delete(void* pointer) noexcept {
  trackedFree(vcaconfig_alloc::kConfigurationFree.file, vcaconfig_alloc::kConfigurationFree.line, pointer);
}

// ------------------------------------------------------------ C_VCAContainer

void C_VCAContainer::clear() { std::memset(data_, 0, kSize); }

VCAVersionId C_VCAContainer::getVersion() const { return byte_order::loadBE32(data_); }

C_VCAConfiguration* C_VCAContainer::clone() const { return new C_VCAContainer(*this); }

bool C_VCAContainer::assign(const uint8_t* bytes, size_t n) {
  if (n > kSize || (bytes == nullptr && n != 0)) return false;
  clear();
  if (n != 0) std::memcpy(data_, bytes, n);
  return true;
}

// ------------------------------------------------------------ C_VCAVContainer

C_VCAVContainer::C_VCAVContainer(uint64_t size) {
  if (size == 0 || size > SIZE_MAX) return;
  data_ = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
  if (data_ != nullptr) size_ = size;
}

C_VCAVContainer::~C_VCAVContainer() { delete[] data_; }

void C_VCAVContainer::clear() {
  if (data_ != nullptr) std::memset(data_, 0, static_cast<size_t>(size_));
}

VCAVersionId C_VCAVContainer::getVersion() const {
  if (data_ == nullptr || size_ < vca_version::kStoredSize) return 0;
  return byte_order::loadBE32(data_);
}

C_VCAConfiguration* C_VCAVContainer::clone() const {
  auto* copy = new C_VCAVContainer(size_);
  if (copy == nullptr) return nullptr;
  if (!copy->isAllocated()) {
    delete copy;
    return nullptr;
  }
  if (size_ != 0) std::memcpy(copy->data_, data_, static_cast<size_t>(size_));
  return copy;
}

// ------------------------------------------------------------ C_VCASplitConfig

C_VCASplitConfig::C_VCASplitConfig(const unsigned char* data, int length) { (void)split(data, length); }

C_VCASplitConfig::~C_VCASplitConfig() { clear(); }

void C_VCASplitConfig::releaseVariablePart() {
  delete variable_;
  variable_ = nullptr;
}

void C_VCASplitConfig::clear() {
  releaseVariablePart();
  part1_.clear();
  part2_.clear();
  part3_.clear();
}

VCAVersionId C_VCASplitConfig::getVersion() const {
  const VCAVersionId version = part1_.getVersion();
  return version != 0 ? version : part2_.getVersion();
}

C_VCAConfiguration* C_VCASplitConfig::clone() const {
  auto* copy = new C_VCASplitConfig();
  if (copy == nullptr) return nullptr;
  copy->part1_ = part1_;
  copy->part2_ = part2_;
  copy->part3_ = part3_;
  if (variable_ != nullptr) {
    copy->variable_ = static_cast<C_VCAVContainer*>(variable_->clone());
    if (copy->variable_ == nullptr) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

// Outer stream, with any number of nested configurations among its tags:
//
//   +---------+-----+------------------------------------------+-----+-----+
//   | version | ... | 00 10 | length n + 1 | prefix | inner n   | ... | end |
//   | u32     |     | u16   | 2 or 4 bytes | byte   | bytes     |     | tag |
//   +---------+-----+------------------------------------------+-----+-----+
//
// inner: a complete stream of its own (version, tags, end tag); its version's
// family picks the part. The prefix byte is ignored.
bool C_VCASplitConfig::split(const unsigned char* data, int length) {
  clear();
  if (data == nullptr || length < static_cast<int>(vca_version::kStoredSize)) return false;
  const uint32_t size = static_cast<uint32_t>(length);

  C_VCAConfigDecoder outer;
  if (!outer.open(C_BitReader(data, size))) return false;

  bool sawNested = false;
  do {
    if (outer.getTagId() != kTagNested) continue;
    sawNested = true;
    C_BitReader inner;
    if (!outer.readNestedConfig(&inner)) return false;
    C_VCAConfigDecoder innerDecoder;
    (void)innerDecoder.open(inner);  // only the version matters here
    // The whole 31-bit payload length, less the prefix byte.
    const uint32_t n = inner.size();
    if (n == 0) continue;
    const uint8_t* bytes = inner.data();
    switch (kindOf(innerDecoder.getVersion())) {
      case PartKind::kPart1:
        (void)part1_.assign(bytes, n);  // an inner stream over 2028 bytes is skipped
        break;
      case PartKind::kPart2:
        (void)part2_.assign(bytes, n);
        break;
      case PartKind::kPart3:
        (void)part3_.assign(bytes, n);
        break;
      case PartKind::kVariable: {
        auto* part = new C_VCAVContainer(n);
        if (part == nullptr) break;
        if (!part->isAllocated()) {
          delete part;
          break;
        }
        std::memcpy(part->data(), bytes, n);
        releaseVariablePart();
        variable_ = part;
        break;
      }
      case PartKind::kNone:
        break;
    }
  } while (outer.nextTag());

  if (sawNested) return true;
  if (size > kVCAPartSize) return false;
  C_VCAContainer& whole = vca_version::family(outer.getVersion()) == vca_version::kFamilyPart2 ? part2_ : part1_;
  return whole.assign(data, size);
}

// ------------------------------------------------------------ C_VCAConfigChameleon

C_VCAConfigChameleon::~C_VCAConfigChameleon() {
  delete replacement_;
  replacement_ = nullptr;
  if (ownsSplit_) delete split_;
  split_ = nullptr;
}

void C_VCAConfigChameleon::clear() {
  if (current_ != nullptr) current_->clear();
}

VCAVersionId C_VCAConfigChameleon::getVersion() const { return current_ != nullptr ? current_->getVersion() : 0; }

void C_VCAConfigChameleon::setReplacement(C_VCAConfiguration* replacement) {
  if (replacement == replacement_) return;
  delete replacement_;
  replacement_ = replacement;
  current_ = replacement_ != nullptr ? replacement_ : split_;
}

C_VCAConfiguration* C_VCAConfigChameleon::clone() const {
  C_VCASplitConfig* splitCopy = nullptr;
  if (split_ != nullptr) {
    splitCopy = static_cast<C_VCASplitConfig*>(split_->clone());
    if (splitCopy == nullptr) return nullptr;
  }
  C_VCAConfiguration* replacementCopy = nullptr;
  if (replacement_ != nullptr) {
    replacementCopy = replacement_->clone();
    if (replacementCopy == nullptr) {
      delete splitCopy;
      return nullptr;
    }
  }
  auto* copy = new C_VCAConfigChameleon(splitCopy);
  if (copy == nullptr) {
    delete splitCopy;
    delete replacementCopy;
    return nullptr;
  }
  copy->ownsSplit_ = true;
  copy->setReplacement(replacementCopy);
  return copy;
}
