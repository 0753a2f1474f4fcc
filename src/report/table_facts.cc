#include "report/table_facts.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "text/display_width.h"

namespace korvide::report {

namespace {

// `text` cut to `columns` in place: a name is listed once per row, and a
// wide table has thousands of them.
std::string cut_utf8(std::string text, std::size_t columns) {
  text.resize(text::cut_to_width(text, columns).size());
  return text;
}

}  // namespace

const std::string* TableFacts::long_field_name(std::size_t index) const {
  const table::ContainerTable* listed = container_table();
  if (listed == nullptr || index >= listed->field_names.size()) return nullptr;
  return &listed->field_names[index];
}

std::string TableFacts::field_name_utf8(std::size_t index, std::string_view design,
                                        std::size_t columns) const {
  if (const std::string* long_name = long_field_name(index))
    return cut_utf8(name_utf8(*long_name, code_page), columns);
  return stored_name_utf8(index, design, columns);
}

std::string TableFacts::stored_name_utf8(std::size_t index, std::string_view design,
                                         std::size_t columns) const {
  const bool stored = index < extras.stored_names.size();
  // A kind that keeps its names' case has them so in the field rows too.
  const bool raised =
      std::none_of(design.begin(), design.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  std::string decoded = name_utf8(stored ? extras.stored_names[index] : design, code_page);
  if (stored && raised) {
    for (char& c : decoded) c = base::upper_ascii(c);
  }
  return cut_utf8(std::move(decoded), columns);
}

std::string TableFacts::text_utf8(std::string_view bytes, std::size_t columns) const {
  return cut_utf8(name_utf8(bytes, code_page), columns);
}

void use_long_names(std::vector<table::FieldRow>& fields, const TableFacts& facts) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (const std::string* long_name = facts.long_field_name(i)) fields[i].name = *long_name;
  }
}

namespace {

// The container's notice (container_notice) as a warning, with the code of
// what kept its long names away.
void add_container_notice(TableFacts& facts) {
  const std::optional<std::string> notice = container_notice(facts);
  if (!notice) return;
  std::string_view code = warning_code::kContainerDamaged;
  if (facts.container->status == table::ContainerStatus::Missing)
    code = warning_code::kContainerMissing;
  if (facts.container->status == table::ContainerStatus::NotListed)
    code = warning_code::kContainerUnlisted;
  facts.warnings.add_file_notice(code, notice->substr(std::string_view("NOTE: ").size()));
}

}  // namespace

TableFacts gather_table_facts(platform::FileSystem& files, table::WorkArea& table,
                              const std::optional<std::string>& encoding) {
  TableFacts facts;
  // Left out without a question, as the design has it, but never in
  // silence: a listing without its orders must not pass for a table
  // without indexes.
  for (const std::string& held : table.held_indexes()) {
    facts.warnings.add_file_notice(warning_code::kIndexHeld,
                                   held + " is held by another program; its orders are not listed");
  }
  for (const table::WorkArea::IndexProblem& problem : table.index_problems()) {
    facts.warnings.add_file_notice(warning_code::kIndexUnreadable,
                                   problem.file + " is no index that can be read (" +
                                       problem.reason + "); its orders are not listed");
  }
  // The structure is all in the table file; what it names and is not
  // there is said, not put to the user.
  if (const std::string memo = table.missing_memo(); !memo.empty()) {
    facts.warnings.add_file_notice(warning_code::kMemoFileMissing,
                                   memo +
                                       ", the table's memo file, is not found; the structure is "
                                       "listed without it");
  }
  const std::optional<table::WorkArea::TableDetail> detail = table.table_detail();
  if (const std::string mdx = table.missing_production_index(); !mdx.empty()) {
    // In a version-3 table the bit is as often a compact-index writer's
    // mark of its structural CDX: either file may be the one meant.
    const std::string text =
        detail && detail->header.version == 0x03
            ? "neither " + mdx + " nor " + mdx.substr(0, mdx.size() - 4) +
                  ".CDX, the index file the table's header names, is found"
            : mdx + ", the production index the table's header names, is not found";
    facts.warnings.add_file_notice(warning_code::kProductionIndexMissing,
                                   text + "; its orders are not listed");
  }
  if (!detail) return facts;
  facts.cpg = table::read_cpg(files, detail->file);
  facts.code_page = choose_name_code_page(encoding, facts.cpg, detail->header.code_page);
  if (std::optional<table::TableExtras> extras = table.table_extras())
    facts.extras = std::move(*extras);
  if (facts.extras.back_link) {
    facts.container = table::read_container(files, detail->file, *facts.extras.back_link);
    facts.table_name = base::upper_ascii(detail->file);
  }
  add_container_notice(facts);
  KeyFieldNames names;
  if (const table::ContainerTable* listed = facts.container_table())
    names.long_names = listed->field_names;
  names.unknown = facts.container && facts.container->status != table::ContainerStatus::Read;
  add_structure_findings(facts.warnings, table, names);
  return facts;
}

std::optional<std::string> container_notice(const TableFacts& facts) {
  if (!facts.container || facts.container->status == table::ContainerStatus::Read)
    return std::nullopt;
  // Named as the findings name it: in a batch the tables must be told apart.
  return "NOTE: " + facts.table_name + ": " + facts.container->file +
         ", the table's database container: " + facts.container->problem +
         "; its long names are not shown";
}

}  // namespace korvide::report
