// Configuration exchange of the plug-in object: setConfiguration (the received
// bytes split into parts, converted to the current version when they differ,
// decoded in the block or the motion format), getConfiguration and the
// configuration dumps.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/byte_order.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"
#include "vcaconfig/configuration.h"
#include "vcaconfig/version_manager.h"

namespace ZelmovPlus {

namespace {

// Analysis-format byte of the ids whose configuration is selected first.
constexpr uint8_t kFormatSelectFirst = 0x06;
// The block format's magic and version read as a version id.
constexpr uint32_t kBlockFormatId = 0x7A510003;
// The first entry of the supported algorithm list: getConfiguration's answer
// for a configuration in the block format.
constexpr uint32_t kBlockFormatAnswer = 2;
// Bytes of a version word; shorter configurations carry none.
constexpr int kVersionWordSize = 4;
// Room for the dump name behind the log file name: "-input-", ten digits
// and ".qxa".
constexpr size_t kDumpNameSize = kLogFileNameSize + 32;

[[nodiscard]] bool isBlockFormatId(uint32_t id) { return id == kBlockFormatAnswer || id == kBlockFormatId; }

// Sorts the received bytes into parts. The block format is no tag stream:
// read as one, its threshold (bytes 4..5) is a tag id and its repeat (bytes
// 6..7) a length, so thresholds such as 16 (a nested configuration) or 505
// and more (a tag past the blob's end) would lose the blob. It goes whole
// into part 1; the block decoder reads no more than a part holds.
void splitReceived(C_VCASplitConfig& split, const uint8_t* data, int length) {
  if (byte_order::loadBE32(data) == kBlockFormatId) {
    const size_t n = std::min(static_cast<size_t>(length), C_VCAContainer::kSize);
    (void)split.part1().assign(data, n);
    return;
  }
  (void)split.split(data, length);
}

}  // namespace

int Plugin::setConfiguration(uint32_t algorithmId, const uint8_t* data, int length) {
  lock::ScopedLock guard(&lock_);
  logLine(plugin_texts::LogMask::kEntry, plugin_texts::kLogConfigureAlg, LogHex{algorithmId});
  if (vca_version::format(algorithmId) == kFormatSelectFirst) {
    if (length == 0) return 0;
    // The format choice below reads data bytes 2 and 3: shorter input would
    // make it read bytes that are not there.
    if (data == nullptr || length < kVersionWordSize) return -1;
    (void)setAlgorithm(algorithmId, data, length);
    return applyConfiguration(algorithmId, data, length);
  }
  if (data == nullptr || length < kVersionWordSize) {
    if (algorithmId == 0) return -1;
    return setAlgorithm(algorithmId, data, length);
  }
  writeDump(data, length);
  return applyConfiguration(algorithmId, data, length);
}

int Plugin::applyConfiguration(uint32_t algorithmId, const uint8_t* data, int length) {
  C_VCASplitConfig split;
  splitReceived(split, data, length);
  const VCAVersionId version = split.getVersion();
  logLine(plugin_texts::LogMask::kEntry, plugin_texts::kLogConfigureConfig, LogHex{version});
  // The target is the id current before this call; nothing has changed yet.
  // Ids 2 and 0x7A510003 both hold the block format: one needs no conversion
  // into the other.
  const bool sameFormat = version == kBlockFormatId && isBlockFormatId(currentAlgorithmId_);
  if (version != currentAlgorithmId_ && !sameFormat && !convertToCurrent(split, version)) return -1;

  setCurrentAlgorithm(algorithmId);
  // The received bytes, not the converted part, name the format.
  const uint8_t* part = split.part1().data();
  if (data[2] == 0 && data[3] == 3) {
    if (decodeBlockConfig(part, static_cast<int>(C_VCAContainer::kSize), &blockConfig_) != 0) {
      defaultBlockConfig(&blockConfig_, 0);
    }
    setCurrentAlgorithm(kBlockFormatId);
    motionConfig_.versionWord = kBlockFormatId;
  } else {
    // What the decoder read stays even when it fails part-way.
    (void)motionConfig_.decode(part, static_cast<uint32_t>(C_VCAContainer::kSize));
    motionConfig_.toBlockConfig(&blockConfig_);
  }

  sizeSurfaceFromConfig();
  editor_.setConfig(&blockConfig_);
  handOverToDetector();
  if ((modeFlags_ & ModeFlag::kEditorMask) != 0) surface_.repaintAll();

  (void)storedSettings_.follow(blockConfig_);
  reportSettings();
  return 0;
}

bool Plugin::convertToCurrent(C_VCASplitConfig& split, VCAVersionId version) {
  if (versionManager_ == nullptr) return false;
  C_VCAConfigChameleon wrapper(&split);
  return versionManager_->findConversionPath(version, currentAlgorithmId_) && versionManager_->convertConfig(&wrapper);
}

void Plugin::writeDump(const uint8_t* data, int length) {
  if (!logWants(plugin_texts::LogMask::kDumpWritten)) return;
  const int number = log_.dumpCounter++;
  char name[kDumpNameSize];
  const int written = std::snprintf(name, sizeof(name), plugin_texts::kDumpNamePattern, logFileName_, number);
  // A cut name would name another file.
  if (written < 0 || static_cast<size_t>(written) >= sizeof(name)) return;
  logLine(plugin_texts::LogMask::kDumpWritten, name, plugin_texts::kLogDumpWritten);
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return;
  (void)std::fwrite(data, 1, static_cast<size_t>(length), file);
  (void)std::fclose(file);
}

uint32_t Plugin::getConfiguration(uint8_t* buffer, int size, int* length) {
  if (buffer == nullptr || size < 1) return 0;
  lock::ScopedLock guard(&lock_);
  int encoded = 0;
  if (isBlockFormatId(currentAlgorithmId_)) {
    const bool ok = encodeBlockConfig(blockConfig_, buffer, size, &encoded) == 0;
    if (length != nullptr) *length = encoded;
    return ok ? kBlockFormatAnswer : 0;
  }
  // The edited mask, threshold and minimum size travel with everything else
  // that was received.
  motionConfig_.fromBlockConfig(blockConfig_);
  encoded = motionConfig_.encode(buffer, static_cast<uint32_t>(size));
  if (length != nullptr) *length = encoded;
  return encoded > 0 ? currentAlgorithmId_ : 0;
}

}  // namespace ZelmovPlus
