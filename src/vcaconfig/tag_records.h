// Records that the typed tag readers and writers of the configuration tag
// stream fill and read. The framing layer only passes pointers to them; each
// record is defined together with its tag's payload format.
#pragma once
#include <cstdint>

class C_BitReader;

struct VCACameraParameters;  // tags 36 and 0 (older form)
struct VCAScriptHeader;      // tag 17 header and a reader over the script bytes
struct VCAScript;            // tag 17 header and script bytes
struct VCATag2;
struct VCATag3;
struct VCATag4;
struct VCATag5;
struct VCATag6;
struct VCATag8;
struct VCATag10;
struct VCATag11;
struct VCATag12;
struct VCATag13;
struct VCATag19;
struct VCATag20;
struct VCATag21;
struct VCATag22;
struct VCATag26;
struct VCATag29;
struct VCATag32;
struct VCATag33;
struct VCATag34;  // tags 34 and 74
struct VCATag38;
struct VCATag55;
struct VCATag63;
struct VCATag64;
struct VCATag65;
struct VCATag66;  // tags 66 and 86
struct VCATag67;
struct VCATag68;
struct VCATag69;
struct VCATag70;
struct VCATag71;
struct VCATag72;
struct VCATag73;
struct VCATag75;
struct VCATag76;
struct VCATag77;
struct VCATag78;
struct VCATag79;
struct VCATag80;
struct VCATag81;
struct VCATag85;
struct VCATag89;
struct VCATag90;
struct VCATag257;    // 0x101
struct VCATag272;    // 0x110
struct VCATag273;    // 0x111
struct VCATag33025;  // 0x8101
struct VCATag33026;  // 0x8102
struct VCATag65296;  // 0xFF10
struct VCATag65297;  // 0xFF11
struct VCATag4096;  // 0x1000
struct VCATag4097;  // 0x1001

// Tag 16: the prefix byte and a reader over the inner stream behind it.
struct VCANested;

// Definitions of the records of the tags below 63 and of tag 87.
#include "vcaconfig/tag_payload_records.h"
