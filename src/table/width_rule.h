// Which reading of a character field's width to believe. The design reads
// a character field's width from two bytes (16 and 17), which tables with
// wide character fields need; but some writers put a decimals count in byte
// 17 of a character field, and the 16-bit reading then makes a width of
// 8 + 2 × 256. The record size settles it: the 16-bit widths are taken only
// when all the widths then add up to the record size less the deletion
// flag's byte; otherwise each character field's width is its low byte and
// byte 17 stays its decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "table/field_row.h"

namespace korvide::table {

// `fields` as the descriptors read them (a character field's width the
// 16-bit value, its decimals 0), changed to the reading taken;
// `stored_widths` what each descriptor's width bytes say (the bytes of a
// record the field takes: a date field's may differ from the 8 it is listed
// with). The result
// holds, for each field, the width the reading not taken gives where the
// two readings differ, and no value elsewhere.
std::vector<std::optional<std::uint16_t>> settle_character_widths(
    std::vector<FieldRow>& fields, std::span<const std::uint16_t> stored_widths,
    std::uint16_t record_length);

}  // namespace korvide::table
