// Readers and writers of the trajectory records (types 65, 66 and 6 of the
// metadata stream): a header with per-trajectory field widths, the first point
// in full, then every further point as differences sent in chunks, one chunk
// per field per pass, until a continuation bit says every field is complete.
//
// Records come from the network: every width is bounded by its field, every
// pass loop by its field limits and by the payload, and a payload that ends
// early ends the reading quietly.
#pragma once
#include "foundation/bit_stream.h"
#include "vcdcodec/vcd_trajectory.h"

// Each reader resets the header fields, clears the list, sets decoded and reads
// one record. A payload that ends inside the header leaves the remaining
// header fields at their initial values and no point; one that ends inside a
// point keeps that point (fields not read are 0) and ends with true. False
// only when the pool gives no node; the points pushed so far stay.
// signedCentre: the first centre of a type-6 record is two's complement.
[[nodiscard]] bool readTrajectory65(C_BitReader& reader, VCDTrajectory& trajectory);
[[nodiscard]] bool readTrajectory66(C_BitReader& reader, VCDTrajectory& trajectory);
[[nodiscard]] bool readTrajectory6(C_BitReader& reader, VCDTrajectory& trajectory, bool signedCentre);

// Each writer writes one record and pads its last byte with 1 bits. False for
// a trajectory without points, with a tolerance field of 16 or more, with a
// precision above 7 where it is sent, or when the writer runs out of room (the
// writer's position is then undefined within its buffer). The trajectory is
// not changed.
[[nodiscard]] bool writeTrajectory65(C_BitWriter& writer, VCDTrajectory& trajectory);
[[nodiscard]] bool writeTrajectory66(C_BitWriter& writer, VCDTrajectory& trajectory);
[[nodiscard]] bool writeTrajectory6(C_BitWriter& writer, VCDTrajectory& trajectory);
