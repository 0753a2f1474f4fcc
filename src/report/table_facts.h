// What the report tells of a table beyond its header and orders, gathered
// once when the table is open: the code page its names are read by, the
// .cpg beside it, its field flags and memo figures, and what its database
// container says of it.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "report/name_text.h"
#include "report/table_warnings.h"
#include "table/database_container.h"
#include "table/table_extras.h"
#include "table/work_area.h"

namespace korvide::report {

struct TableFacts {
  NameCodePage code_page;
  std::optional<std::string> cpg;
  table::TableExtras extras;
  // Only for a table whose header names a container.
  std::optional<table::ContainerRead> container;
  // The table file as the findings name it ("CUST.DBF"): set with the container.
  std::string table_name;
  // The file notices and structure findings of the table, in the order
  // found (table_warnings.h); the run adds those of its record scan.
  TableWarnings warnings;
  // The record scan of --check; none without it.
  std::optional<table::RecordScan> records;

  // The container's record of the table, when it was read and lists it.
  const table::ContainerTable* container_table() const {
    return container && container->table ? &*container->table : nullptr;
  }
  // The long name of field `index` (from 0), when the container gives one.
  const std::string* long_field_name(std::size_t index) const;

  // For the text form: the name of field `index` (from 0): its long name
  // when the container gives one, else decoded from its bytes as stored, in
  // upper case as the listing has it; cut to `columns` without splitting a
  // character. `design` is the name of the field rows, taken when the stored
  // bytes are not known.
  std::string field_name_utf8(std::size_t index, std::string_view design,
                              std::size_t columns) const;
  // The same without the long name: the name the table itself stores.
  std::string stored_name_utf8(std::size_t index, std::string_view design,
                               std::size_t columns) const;
  // Any other text of the table (a tag name, a key) decoded, cut likewise.
  std::string text_utf8(std::string_view bytes, std::size_t columns) const;
};

// A table in a database container lists its fields by their long names, as
// the container holds them.
void use_long_names(std::vector<table::FieldRow>& fields, const TableFacts& facts);

// `encoding`: the --encoding value, when given. Opens the .cpg and the
// container as inputs only.
TableFacts gather_table_facts(platform::FileSystem& files, table::WorkArea& table,
                              const std::optional<std::string>& encoding);

// The notice for a container that is missing, damaged or does not list the
// table; none when it was read (or the table names none).
std::optional<std::string> container_notice(const TableFacts& facts);

}  // namespace korvide::report
