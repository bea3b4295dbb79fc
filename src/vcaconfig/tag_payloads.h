// Payload readers and writers of the configuration tags below 63 and of tag
// 87, over a bit cursor aimed at one tag's payload. The typed readers of
// C_VCAConfigDecoder and the typed writers of C_VCAConfigEncoder wrap them;
// tags without a typed reader (38, 44, 55, 56) are read with these directly.
//
// Readers: false when the payload ends before a required field or a count
// breaks its limit; what was filled before the failure stays in the record
// and the cursor stands where the failing step left it. They never read past
// the payload nor write past a list of the record.
// Writers: false when the writer has no room or a count is outside the range
// of the tag; bytes may then have been written (the encoder discards them).
#pragma once
#include "foundation/bit_stream.h"
#include "vcaconfig/tag_payload_records.h"

namespace tag_payload {

// 1/256 s in the stream, 90 kHz ticks in memory. toStored saturates at the
// largest u16 instead of wrapping.
[[nodiscard]] uint32_t ticksFromStored(uint16_t stored);
[[nodiscard]] uint16_t storedFromTicks(uint32_t ticks);

// Block mask: six header bytes, the cells, align, and (withPair) the pair:
// read when four bytes remain (else both 0), written when both are non-zero.
[[nodiscard]] bool readBlockMask(C_BitReader& reader, VCABlockMask* mask, bool withPair);
// The cells alone, for the grid the mask's header holds (at most 4095
// cells, else false), then align.
[[nodiscard]] bool readMaskCells(C_BitReader& reader, VCABlockMask* mask);
[[nodiscard]] bool writeMaskCells(C_BitWriter& writer, const VCABlockMask& mask);
[[nodiscard]] bool writeBlockMask(C_BitWriter& writer, const VCABlockMask& mask, bool withPair);

// Camera parameters: `isTag36` picks the layout. Tag 0's reader reports only
// the fields before the mask; tag 36's reader logs a failed mask or block.
[[nodiscard]] bool readCamera(C_BitReader& reader, VCACameraParameters* record, bool isTag36);
[[nodiscard]] bool writeCamera0(C_BitWriter& writer, const VCACameraParameters& record);
[[nodiscard]] bool writeCamera36(C_BitWriter& writer, const VCACameraParameters& record);

[[nodiscard]] bool readField2(C_BitReader& reader, VCAField* record);
[[nodiscard]] bool writeField2(C_BitWriter& writer, const VCAField& record);
[[nodiscard]] bool readField20(C_BitReader& reader, VCAField* record);
[[nodiscard]] bool writeField20(C_BitWriter& writer, const VCAField& record);
[[nodiscard]] bool readField21(C_BitReader& reader, VCAField* record);
[[nodiscard]] bool writeField21(C_BitWriter& writer, const VCAField& record);

[[nodiscard]] bool readRange(C_BitReader& reader, VCARange* record);
[[nodiscard]] bool readTag8(C_BitReader& reader, VCATag8* record);
[[nodiscard]] bool writeTag8(C_BitWriter& writer, const VCATag8& record);
[[nodiscard]] bool readTag9(C_BitReader& reader, VCATag9* record);
[[nodiscard]] bool writeTag9(C_BitWriter& writer, const VCATag9& record);
[[nodiscard]] bool readTag10(C_BitReader& reader, VCATag10* record);
[[nodiscard]] bool writeTag10(C_BitWriter& writer, const VCATag10& record);
[[nodiscard]] bool readValue16(C_BitReader& reader, VCAValue16* record);
[[nodiscard]] bool readTag13(C_BitReader& reader, VCATag13* record);
[[nodiscard]] bool writeTag13(C_BitWriter& writer, const VCATag13& record);

[[nodiscard]] bool readScriptHeader(C_BitReader& reader, VCAScriptHeader* record);
[[nodiscard]] bool readScript(C_BitReader& reader, VCAScript* record);
[[nodiscard]] bool writeScript(C_BitWriter& writer, const VCAScript& record);

// Tag 18, or tag 1 (older form: no value c, no grid size, no geometry; the
// cells of the grid the record already holds).
[[nodiscard]] bool readTag18(C_BitReader& reader, VCATag18* record, bool olderForm);
[[nodiscard]] bool writeTag18(C_BitWriter& writer, const VCATag18& record);
[[nodiscard]] bool writeTag1(C_BitWriter& writer, const VCATag18& record);

[[nodiscard]] bool readTag19(C_BitReader& reader, VCATag19* record);
[[nodiscard]] bool writeTag19(C_BitWriter& writer, const VCATag19& record);
[[nodiscard]] bool readTag22(C_BitReader& reader, VCATag22* record);
[[nodiscard]] bool writeTag22(C_BitWriter& writer, const VCATag22& record);

[[nodiscard]] bool readTag23(C_BitReader& reader, VCATag23* record);
[[nodiscard]] bool writeTag23(C_BitWriter& writer, const VCATag23& record);
[[nodiscard]] bool readTag24(C_BitReader& reader, VCATag24* record);
[[nodiscard]] bool writeTag24(C_BitWriter& writer, const VCATag24& record);
[[nodiscard]] bool readTag26(C_BitReader& reader, VCATag26* record);
[[nodiscard]] bool writeTag26(C_BitWriter& writer, const VCATag26& record);
[[nodiscard]] bool readTag27(C_BitReader& reader, VCATag27* record);
[[nodiscard]] bool writeTag27(C_BitWriter& writer, const VCATag27& record);
[[nodiscard]] bool readTag29(C_BitReader& reader, VCATag29* record);
[[nodiscard]] bool writeTag29(C_BitWriter& writer, const VCATag29& record);
// Applies each stored byte to the record's mask as it stands.
[[nodiscard]] bool readTag31(C_BitReader& reader, VCATag31* record);
[[nodiscard]] bool writeTag31(C_BitWriter& writer, const VCATag31& record);
// Allocates the items; a failed read releases the items it read.
[[nodiscard]] bool readTag32(C_BitReader& reader, VCATag32* record);
[[nodiscard]] bool writeTag32(C_BitWriter& writer, const VCATag32& record);
[[nodiscard]] bool readTag33(C_BitReader& reader, VCATag33* record);
[[nodiscard]] bool writeTag33(C_BitWriter& writer, const VCATag33& record);
[[nodiscard]] bool readTag34(C_BitReader& reader, VCATag34* record);
[[nodiscard]] bool writeTag34(C_BitWriter& writer, const VCATag34& record);
[[nodiscard]] bool readValue8(C_BitReader& reader, VCAValue8* record);
[[nodiscard]] bool writeValue8(C_BitWriter& writer, const VCAValue8& record);
[[nodiscard]] bool readTag38(C_BitReader& reader, VCATag38* record);
[[nodiscard]] bool writeTag38(C_BitWriter& writer, const VCATag38& record);
[[nodiscard]] bool readTag43(C_BitReader& reader, VCATag43* record);
[[nodiscard]] bool writeTag43(C_BitWriter& writer, const VCATag43& record);
[[nodiscard]] bool readTag44(C_BitReader& reader, VCATag44* record);
[[nodiscard]] bool writeTag44(C_BitWriter& writer, const VCATag44& record);
[[nodiscard]] bool readTag49(C_BitReader& reader, VCATag49* record);
[[nodiscard]] bool writeTag49(C_BitWriter& writer, const VCATag49& record);
[[nodiscard]] bool readTag54(C_BitReader& reader, VCATag54* record);
[[nodiscard]] bool writeTag54(C_BitWriter& writer, const VCATag54& record);
[[nodiscard]] bool readTag55(C_BitReader& reader, VCATag55* record);
[[nodiscard]] bool writeTag55(C_BitWriter& writer, const VCATag55& record);
[[nodiscard]] bool readTag56(C_BitReader& reader, VCATag56* record);
[[nodiscard]] bool writeTag56(C_BitWriter& writer, const VCATag56& record);
[[nodiscard]] bool readTag87(C_BitReader& reader, VCATag87* record);

// ------------------------------------------------ newer tags (63 .. 90)
[[nodiscard]] bool readTag63(C_BitReader& reader, VCATag63* record);  // false for the value 1
[[nodiscard]] bool writeTag63(C_BitWriter& writer, const VCATag63& record);
[[nodiscard]] bool readTag64(C_BitReader& reader, VCATag64* record);
[[nodiscard]] bool writeTag64(C_BitWriter& writer, const VCATag64& record);
[[nodiscard]] bool readTag65(C_BitReader& reader, VCATag65* record);
[[nodiscard]] bool writeTag65(C_BitWriter& writer, const VCATag65& record);
[[nodiscard]] bool readTag66(C_BitReader& reader, VCATag66* record);  // and 86
[[nodiscard]] bool writeTag66(C_BitWriter& writer, const VCATag66& record);
[[nodiscard]] bool readTag69(C_BitReader& reader, VCATag69* record);
[[nodiscard]] bool writeTag69(C_BitWriter& writer, const VCATag69& record);
[[nodiscard]] bool readTag71(C_BitReader& reader, VCATag71* record);
[[nodiscard]] bool writeTag71(C_BitWriter& writer, const VCATag71& record);
[[nodiscard]] bool readTag75(C_BitReader& reader, VCATag75* record);
[[nodiscard]] bool writeTag75(C_BitWriter& writer, const VCATag75& record);
[[nodiscard]] bool readTag76(C_BitReader& reader, VCATag76* record);
[[nodiscard]] bool writeTag76(C_BitWriter& writer, const VCATag76& record);
[[nodiscard]] bool readTag79(C_BitReader& reader, VCATag79* record);  // and 80
[[nodiscard]] bool writeTag79(C_BitWriter& writer, const VCATag79& record);
[[nodiscard]] bool readTag85(C_BitReader& reader, VCATag85* record);
[[nodiscard]] bool writeTag85(C_BitWriter& writer, const VCATag85& record);

// ------------------------------------------------ tags above 0xFF
[[nodiscard]] bool readTag257(C_BitReader& reader, VCATag257* record);
[[nodiscard]] bool writeTag257(C_BitWriter& writer, const VCATag257& record);
[[nodiscard]] bool readTag272(C_BitReader& reader, VCATag272* record);
[[nodiscard]] bool writeTag272(C_BitWriter& writer, const VCATag272& record);
[[nodiscard]] bool readTag273(C_BitReader& reader, VCATag273* record);
// Tags 0x111, 0x1000 and 0x1001 have no writer in the library; these write
// the same layout for round trips.
[[nodiscard]] bool writeTag273(C_BitWriter& writer, const VCATag273& record);
[[nodiscard]] bool readTag4096(C_BitReader& reader, VCATag4096* record);  // and 0x1001
[[nodiscard]] bool writeTag4096(C_BitWriter& writer, const VCATag4096& record);
[[nodiscard]] bool readTag65296(C_BitReader& reader, VCATag65296* record);
[[nodiscard]] bool writeTag65296(C_BitWriter& writer, const VCATag65296& record);

// ------------------------------------------------ polygon and region lists
// Polygon list: at most 16 polygons, held in the record. Region list: at
// most 16 regions, allocated; the reader releases what the list held first,
// and after a failed read the caller releases the list.
[[nodiscard]] bool readPolygonList(C_BitReader& reader, VCAPolygonList* list);
[[nodiscard]] bool writePolygonList(C_BitWriter& writer, const VCAPolygonList& list);
[[nodiscard]] bool readRegionList(C_BitReader& reader, VCARegionList* list);
[[nodiscard]] bool writeRegionList(C_BitWriter& writer, const VCARegionList& list);
[[nodiscard]] bool readTag67(C_BitReader& reader, VCATag67* record);
[[nodiscard]] bool writeTag67(C_BitWriter& writer, const VCATag67& record);
[[nodiscard]] bool readTag68(C_BitReader& reader, VCATag68* record);
[[nodiscard]] bool writeTag68(C_BitWriter& writer, const VCATag68& record);
[[nodiscard]] bool readTag73(C_BitReader& reader, VCATag73* record);
[[nodiscard]] bool writeTag73(C_BitWriter& writer, const VCATag73& record);
// Composite region: the block mask is read and written without its own pair.
[[nodiscard]] bool readTag77(C_BitReader& reader, VCATag77* record);
[[nodiscard]] bool writeTag77(C_BitWriter& writer, const VCATag77& record);
[[nodiscard]] bool readTag78(C_BitReader& reader, VCATag78* record);
[[nodiscard]] bool writeTag78(C_BitWriter& writer, const VCATag78& record);
[[nodiscard]] bool readTag89(C_BitReader& reader, VCATag89* record);
[[nodiscard]] bool writeTag89(C_BitWriter& writer, const VCATag89& record);

// Tag 0x8101: width and height read clamped to 0x8000; a map larger than the
// record holds is refused by reader and writer.
[[nodiscard]] bool readTag33025(C_BitReader& reader, VCATag33025* record);
[[nodiscard]] bool writeTag33025(C_BitWriter& writer, const VCATag33025& record);
// Tag 0x8102: releases what the record held first; a failed read releases
// what it allocated.
[[nodiscard]] bool readTag33026(C_BitReader& reader, VCATag33026* record);
[[nodiscard]] bool writeTag33026(C_BitWriter& writer, const VCATag33026& record);

}  // namespace tag_payload
