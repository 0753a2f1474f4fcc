// The database container reader on any bytes. The input is a table's file
// name and the container's two files: u8 name length, the name, u32 LE
// length of the .DBC, the .DBC, the .DCT (the rest). Besides not crashing,
// the reader must only open files, never write or make one; must give a
// named problem for every container it does not read; and must give the
// same answer when asked twice.
#include <string>

#include "fuzz/targets.h"
#include "support/forwarding_file_system.h"
#include "support/memory_platform.h"
#include "table/database_container.h"

namespace korvide::fuzz {

namespace {

struct ContainerInput {
  std::string table;
  std::string dbc;
  std::string dct;
};

ContainerInput decode(const std::uint8_t* data, std::size_t size) {
  ContainerInput in;
  std::size_t at = 0;
  const std::size_t name = size > 0 ? data[at++] : 0;
  in.table.assign(reinterpret_cast<const char*>(data + at), std::min(name, size - at));
  at += in.table.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < 4 && at < size; ++i) length |= std::size_t{data[at++]} << (8 * i);
  length = std::min(length, size - at);
  in.dbc.assign(reinterpret_cast<const char*>(data + at), length);
  at += length;
  in.dct.assign(reinterpret_cast<const char*>(data + at), size - at);
  return in;
}

bool same(const table::ContainerRead& a, const table::ContainerRead& b) {
  if (a.status != b.status || a.file != b.file || a.problem != b.problem) return false;
  if (a.table.has_value() != b.table.has_value()) return false;
  if (!a.table) return true;
  return a.table->long_name == b.table->long_name && a.table->field_names == b.table->field_names &&
         a.table->primary_key == b.table->primary_key && a.table->candidates == b.table->candidates;
}

}  // namespace

std::string encode_container_input(const std::string& table, const std::string& dbc,
                                   const std::string& dct) {
  std::string out(1, static_cast<char>(std::min<std::size_t>(table.size(), 255)));
  out += table.substr(0, 255);
  for (std::size_t i = 0; i < 4; ++i) out += static_cast<char>((dbc.size() >> (8 * i)) & 0xFF);
  return out + dbc + dct;
}

int fuzz_dbc(const std::uint8_t* data, std::size_t size) {
  const ContainerInput in = decode(data, size);
  testing::MemoryFileSystem files;
  files.put("DB/DB.DBC", in.dbc);
  files.put("DB/DB.DCT", in.dct);
  const std::string table = "DB/" + (in.table.empty() ? std::string("T.DBF") : in.table);
  testing::ForwardingFileSystem calls(files);
  const table::ContainerRead read = table::read_container(calls, table, "db.dbc");
  for (const testing::FileEvent& event : calls.events())
    require(event.kind == testing::FileEvent::Kind::OpenShared,
            "the container reader did more than open files");
  require((read.status == table::ContainerStatus::Read) == read.problem.empty(),
          "a container not read without a named problem, or a problem with success");
  require(read.status != table::ContainerStatus::Read || read.table.has_value(),
          "a container read without the table's facts");
  // Every long name is a record's: no more names than records could hold.
  if (read.table)
    require(read.table->field_names.size() <= in.dbc.size(), "more long names than records");
  require(same(read, table::read_container(files, table, "db.dbc")),
          "the same container read twice gave two answers");
  return 0;
}

}  // namespace korvide::fuzz
