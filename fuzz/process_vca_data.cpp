// Fuzz target for processVcaData through a plug-in object.
// Input: big-endian u32 mode flags, a layer byte, a choice byte (bit 0: an
// alarm callback; bits 2..1: algorithm 0x7A510008, 0x7A510003, 0x7A510009 or
// 2), then packets {big-endian u16 RTP sequence number, big-endian u16 length,
// payload}, the last cut to what remains. Payload and the 4-byte RTP header
// are passed as exact-size copies. Every input gets a fresh plug-in object,
// built in storage kept across inputs and destroyed when the input ends (see
// reused_plugin.h): the intake state reaches too far (decoder, detector,
// display plane) to be reset by hand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "input_packets.h"
#include "plugin/plugin.h"
#include "reused_plugin.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr size_t kPrefix = 6;
constexpr uint32_t kAlgorithms[4] = {0x7A510008, 0x7A510003, 0x7A510009, 2};

void countAlarm(void* context, Time64, uint32_t) { ++*static_cast<int*>(context); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefix || size > kMaxInput) return 0;
  static ReusedPlugin reused;
  const ReusedPlugin::Fresh fresh(reused);
  ZelmovPlus::Plugin* plugin = &fresh.get();
  const uint32_t flags = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                         (static_cast<uint32_t>(data[2]) << 8) | data[3];
  const int layer = data[4];
  const uint8_t choice = data[5];
  // A fresh object has selected the first one already.
  const uint32_t algorithm = kAlgorithms[(choice >> 1) & 3];
  if (algorithm != PluginTestAccess::currentAlgorithmId(*plugin)) PluginTestAccess::setAlgorithm(*plugin, algorithm);
  plugin->setMode(1, flags, layer);
  int alarms = 0;
  if ((choice & 1) != 0) plugin->setAlarmCallback(countAlarm, &alarms);
  size_t pos = kPrefix;
  uint64_t time = 0;
  while (pos < size) {
    const InputPacket packet = takeInputPacket(data, size, pos);
    time += 3600;
    plugin->processVcaData(Time64(time), packet.payload.get(), static_cast<int>(packet.length), packet.rtpHeader.get());
    const auto& map = PluginTestAccess::decodedFrame(*plugin).motionMap;
    if (map.columns < 0 || map.columns > ZelmovPlus::kMapColumns || map.rows < 0 ||
        map.rows > ZelmovPlus::kMapRows) {
      std::abort();
    }
    const uint32_t objects = PluginTestAccess::decodedFrame(*plugin).objectCount;
    if (objects > static_cast<uint32_t>(ZelmovPlus::kMaxObjects)) std::abort();
  }
  return 0;
}
