// How the plug-in fuzz targets cut their input into RTP payloads: each packet
// is two sequence-number bytes and a big-endian u16 length, then that many
// payload bytes (cut at the input's end; fewer than four bytes left end the
// input with an empty packet). The RTP header start (0x80, 0x62, sequence)
// and the payload are copied into heap blocks of exactly their size, so a
// read past either is seen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

struct InputPacket {
  std::unique_ptr<uint8_t[]> rtpHeader;
  std::unique_ptr<uint8_t[]> payload;
  size_t length = 0;
};

// The packet at `pos` (below `size`); `pos` moves behind it.
inline InputPacket takeInputPacket(const uint8_t* data, size_t size, size_t& pos) {
  InputPacket packet;
  packet.rtpHeader.reset(new uint8_t[4]{0x80, 0x62, 0, 0});
  if (size - pos >= 4) {
    packet.rtpHeader[2] = data[pos];
    packet.rtpHeader[3] = data[pos + 1];
    packet.length = (static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3];
    pos += 4;
  } else {
    pos = size;
  }
  if (packet.length > size - pos) packet.length = size - pos;
  packet.payload.reset(new uint8_t[packet.length == 0 ? 1 : packet.length]);
  if (packet.length > 0) std::memcpy(packet.payload.get(), data + pos, packet.length);
  pos += packet.length;
  return packet;
}
