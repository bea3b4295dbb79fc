// Fuzz target for the drawing of decoded stream data: a plug-in with a host
// window and image attached takes metadata packets as processVcaData does,
// and the host passes the repaint commands and timer ticks back, so the
// display plane paints every frame into the image.
//
// Input: big-endian u32 mode flags, a layer byte, a choice byte (bit 0: the
// own decision; bits 2..1: algorithm 0x7A510008, 0x7A510003, 0x7A510009 or
// 2), a drawing byte (bits 1..0: the host image 176 x 144, 48 x 40, 352 x 288
// or 1 x 1; bit 2: a source rectangle from the next four bytes; bits 4..3:
// timer ticks after each packet; bit 6: attach after the mode is set), then
// packets {big-endian u16 RTP sequence number, big-endian u16 length,
// payload} as in the process_vca_data target, at most kMaxPackets of them.
// Every input gets a fresh plug-in object, gone when the input ends (see
// reused_plugin.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_host.h"
#include "input_packets.h"
#include "plugin/plugin.h"
#include "reused_plugin.h"

namespace {

constexpr size_t kMaxInput = 8192;
// Every packet repaints: a few frames show what a long stream shows.
constexpr int kMaxPackets = 8;
// One tick past the display's frame time-out.
constexpr int kClosingTicks = 21;
constexpr size_t kPrefix = 7;
constexpr uint32_t kAlgorithms[4] = {0x7A510008, 0x7A510003, 0x7A510009, 2};
struct Size {
  int width, height;
};
constexpr Size kImages[4] = {{176, 144}, {48, 40}, {352, 288}, {1, 1}};
// The host's timer command; the plug-in turns it into a tick of its planes.
constexpr WPARAM kTimerCommand = 0x8011;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefix || size > kMaxInput) return 0;
  static FuzzHost host;
  static ReusedPlugin reused;
  const FuzzHost::Input hostInput(host);
  const ReusedPlugin::Fresh fresh(reused);
  ZelmovPlus::Plugin& plugin = fresh.get();
  const uint32_t flags = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                         (static_cast<uint32_t>(data[2]) << 8) | data[3];
  const int layer = data[4];
  const uint8_t choice = data[5];
  const uint8_t drawing = data[6];
  size_t pos = kPrefix;
  const Size image = kImages[drawing & 3];
  Gdiplus::Bitmap& bitmap = host.newBitmap(image.width, image.height);
  Gdiplus::Rect source;
  const bool withSource = (drawing & 4) != 0 && size - pos >= 4;
  if (withSource) {
    source = Gdiplus::Rect(data[pos] - 16, data[pos + 1] - 16, data[pos + 2], data[pos + 3]);
    pos += 4;
  }
  const int ticks = (drawing >> 3) & 3;
  const bool attachLate = (drawing & 0x40) != 0;

  const uint32_t algorithm = kAlgorithms[(choice >> 1) & 3];
  if (algorithm != PluginTestAccess::currentAlgorithmId(plugin)) PluginTestAccess::setAlgorithm(plugin, algorithm);
  if (!attachLate) plugin.attach(host.window(), &bitmap, withSource ? &source : nullptr);
  plugin.setMode(1, (choice & 1) != 0 ? flags | ZelmovPlus::ModeFlag::kOwnDecision : flags, layer);
  if (attachLate) plugin.attach(host.window(), &bitmap, withSource ? &source : nullptr);
  (void)host.pump(plugin);

  uint64_t time = 0;
  for (int packets = 0; pos < size && packets < kMaxPackets; ++packets) {
    const InputPacket packet = takeInputPacket(data, size, pos);
    time += 3600;
    plugin.processVcaData(Time64(time), packet.payload.get(), static_cast<int>(packet.length), packet.rtpHeader.get());
    (void)host.pump(plugin);
    for (int i = 0; i < ticks; ++i) {
      plugin.onMessage(WM_COMMAND, kTimerCommand, 0);
      (void)host.pump(plugin);
    }
  }
  // The frame times out and the last state is drawn.
  for (int i = 0; i < kClosingTicks; ++i) plugin.onMessage(WM_COMMAND, kTimerCommand, 0);
  (void)host.pump(plugin);
  return 0;
}
