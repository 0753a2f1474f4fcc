// The DBF reader: what the table layer needs of an opened table file, read
// in two steps because the memo file is opened between them. It reads only
// the 32-byte header and the field descriptors, never a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "table/dbf_header.h"
#include "table/field_row.h"

namespace korvide::table {

struct TableHead {
  DbfHeader header;
  TableKind kind;
  // ".DBT" or ".FPT" for the memo file that belongs to the table; empty when
  // none does.
  std::string_view memo_extension;
};

// The header and the kind it names. No value when the table is damaged: a
// header shorter than 32 bytes, or a version byte no kind has.
std::optional<TableHead> read_table_head(platform::File& table);

// The field descriptor rows, in table order. No value when the table is
// damaged: a descriptor the header length promises is cut short, or a field
// has a type letter no kind has. `stored_widths`, when given, receives what
// each descriptor's width bytes say before any kind's rule (a character
// field's 16-bit width, byte 16 for the others): the bytes the field takes
// in a record.
std::optional<std::vector<FieldRow>> read_fields(
    platform::File& table, const TableHead& head,
    std::vector<std::uint16_t>* stored_widths = nullptr);

}  // namespace korvide::table
