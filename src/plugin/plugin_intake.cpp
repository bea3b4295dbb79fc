// Metadata intake and alarm reporting of the plug-in object: processVcaData
// decodes each RTP payload into the decoded frame, decides the alarm state
// (the own motion block detector or the stream's alarm bits), and reports
// changes to the host's alarm callback. Also the detector hand-over and the
// decoder's share of setMode and setAlgorithm.
#include <cstdio>
#include <cstring>

#include "foundation/byte_order.h"
#include "plugin/plugin.h"
#include "plugin/plugin_texts.h"

namespace ZelmovPlus {

namespace {

// Algorithm ids below this judge every frame; from it on the frame's image
// size must equal the configuration's.
constexpr uint32_t kFirstSizedAlgorithm = 0x7A510005;
// The own decision's alarm state.
constexpr uint32_t kOwnAlarm = 128;
// The RTP sequence number sits in bytes 2..3 of the header.
constexpr int kSequenceOffset = 2;

// One log line per map row: each cell's value followed by " ".
void logMotionMap(Plugin& plugin, const MotionMap& map) {
  if (!plugin.logWants(plugin_texts::LogMask::kMotionMapCells)) return;
  const int rows = map.rows < kMapRows ? map.rows : kMapRows;
  const int columns = map.columns < kMapColumns ? map.columns : kMapColumns;
  char line[kMapColumns * 4 + 1];  // "255 " per cell
  for (int r = 0; r < rows; ++r) {
    size_t used = 0;
    for (int c = 0; c < columns; ++c) {
      const int n = std::snprintf(line + used, sizeof(line) - used, "%u%s", static_cast<unsigned>(map.cells[r][c]),
                                  plugin_texts::kLogMotionMapCellEnd);
      if (n < 0 || static_cast<size_t>(n) >= sizeof(line) - used) break;
      used += static_cast<size_t>(n);
    }
    line[used] = 0;
    plugin.logLine(plugin_texts::LogMask::kMotionMapCells, line);
  }
}

}  // namespace

bool Plugin::frameFitsConfiguration() const {
  if (currentAlgorithmId_ < kFirstSizedAlgorithm) return true;
  return frame_.imageWidth == static_cast<uint32_t>(blockConfig_.imageWidth) &&
         frame_.imageHeight == static_cast<uint32_t>(blockConfig_.imageHeight);
}

void Plugin::rebuildDetectorParameters() {
  detectorParameters_.thresholdByte =
      static_cast<uint8_t>(clampThresholdByte(thresholdToByte(static_cast<float>(blockConfig_.threshold))));
  detectorParameters_.minimumObjectSize = static_cast<uint16_t>(blockConfig_.minObjectSize);
  const auto& from = blockConfig_.mask;
  auto& to = detectorParameters_.mask;
  for (int r = 0; r < kMapRows; ++r) maskOfCells(from[r], to[r], kMapColumns);
}

void Plugin::reinitialiseDetector(int columns, int rows) {
  // init fails only for a grid past 45 x 35, which no decoded map has; then
  // setParameters refuses too and the detector keeps its state.
  (void)detector_.init(columns, rows);
  // A minimum size above the grid's cell count is refused: the detector takes
  // the new mask but keeps init's threshold byte and minimum size, both 1.
  (void)detector_.setParameters(detectorParameters_);
}

void Plugin::handOverToDetector() {
  rebuildDetectorParameters();
  reinitialiseDetector(blockConfig_.columns, blockConfig_.rows);
}

void Plugin::startDecodedFrame() {
  std::memset(static_cast<void*>(&frame_), 0, sizeof frame_);
  frame_.imageWidth = static_cast<uint32_t>(blockConfig_.imageWidth);
  frame_.imageHeight = static_cast<uint32_t>(blockConfig_.imageHeight);
  frame_.motionMap.cellWidth = blockConfig_.cellWidth;
  frame_.motionMap.cellHeight = blockConfig_.cellHeight;
  frame_.motionMap.originX = blockConfig_.originX;
  frame_.motionMap.originY = blockConfig_.originY;
  decoder_.attachFrame(&frame_);
  lastMapColumns_ = 0;
  lastMapRows_ = 0;
}

void Plugin::applyDecoderMode(uint32_t modeFlags, int layer) {
  decoder_.setLayer(static_cast<uint8_t>(layer & 0xFF));
  decoder_.expectLevels(false);
  if ((modeFlags & ModeFlag::kOwnDecision) != 0) {
    rebuildDetectorParameters();
    (void)detector_.setParameters(detectorParameters_);
  }
  if (layer != 0) decoder_.expectLevels(true);
}

void Plugin::processVcaData(Time64 time, const uint8_t* data, int length, const uint8_t* rtpHeader) {
  lock::ScopedLock guard(&lock_);
  logLine(plugin_texts::LogMask::kEntry, plugin_texts::kLogProcessVcaData, length);
  lastTime_ = time;
  surface_.setFrameTime(time);  // the 51-bit tick count, read by the display plane

  bool gap = true;
  if (rtpHeader != nullptr) {
    const uint16_t sequence = byte_order::loadBE16(rtpHeader + kSequenceOffset);
    logLine(plugin_texts::LogMask::kSequence, plugin_texts::kLogSequenceNumber, sequence);
    // 16-bit arithmetic: 65535 is followed by 0 without a gap.
    gap = sequence != static_cast<uint16_t>(lastSequence_ + 1);
    lastSequence_ = sequence;
  }
  if ((modeFlags_ & ModeFlag::kDisplayMask) == 0) return;

  // A malformed payload leaves the frame as decoded so far; it is not reported.
  (void)decoder_.decode(data, length, gap);

  MotionMap& map = frame_.motionMap;
  bool judged = false;
  if ((modeFlags_ & ModeFlag::kOwnDecision) != 0 && frameFitsConfiguration()) {
    if (map.valid != 1) {
      // No new map in this packet: nothing is decided, so the state last
      // reported stands. Taking the frame's bits here instead (0 after a
      // header that came alone, the stream's bits after an alarm-bits record)
      // would change it without the host hearing, and the next decision
      // would then be reported against the wrong state.
      return;
    }
    logLine(plugin_texts::LogMask::kMotionMapValid, plugin_texts::kLogValidMotionMap);
    logMotionMap(*this, map);
    if (map.columns != lastMapColumns_ || map.rows != lastMapRows_) {
      lastMapColumns_ = map.columns;
      lastMapRows_ = map.rows;
      reinitialiseDetector(map.columns, map.rows);
    }
    int alarm = 0;
    if (detector_.evaluate(map, &alarm, map.cells) != 0) {
      // setConfiguration or applySettings re-initialised the detector with the
      // configuration's grid while the maps keep theirs: take the map's grid
      // again, so the refusal cannot stick to every later frame.
      reinitialiseDetector(map.columns, map.rows);
      if (detector_.evaluate(map, &alarm, map.cells) != 0) alarm = 0;
    }
    judged = true;
    frame_.alarmBits = alarm != 0 ? kOwnAlarm : 0;
  } else {
    logMotionMap(*this, map);  // valid or not
  }

  // The display shows the detector's active cells, which it wrote over the
  // map's cells; only then is the map marked used.
  display_.update(&frame_);
  if (judged) map.valid = 0;

  if (alarmCallback_ != nullptr && frame_.alarmBits != lastAlarmState_) {
    if (frame_.alarmBits != 0) alarmStart_ = time;
    if (logWants(plugin_texts::LogMask::kAlarm)) {
      char when[32];
      logLine(plugin_texts::LogMask::kAlarm, plugin_texts::kLogAlarm, Time64::formatDefault(time, when, sizeof(when)),
              plugin_texts::kLogAlarmState, LogHex{frame_.alarmBits});
    }
    alarmCallback_(alarmContext_, time, frame_.alarmBits);
  }
  lastAlarmState_ = frame_.alarmBits;
}

}  // namespace ZelmovPlus
