#include "report/table_warnings.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "table/field_types.h"
#include "table/names.h"
#include "text/key_names.h"

namespace korvide::report {
namespace {

namespace code = warning_code;

std::string count_text(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Fields whose contents live in the memo file: the record holds a block
// number. "B" is a double in a Visual FoxPro table, a binary memo elsewhere.
bool memo_stored(char type, const table::TableKind& kind) {
  if (type == 'M' || type == 'G' || type == 'P' || type == 'W') return true;
  return type == 'B' && kind.types != table::TypeSet::Visual;
}

void add_header_findings(TableWarnings& warnings, table::WorkArea& table,
                         const table::WorkArea::TableDetail& detail, const std::string& name,
                         const std::vector<table::FieldRow>& fields) {
  const table::DbfHeader& header = detail.header;
  const std::uint32_t from_length = table.RECORD_COUNT();
  if (header.record_length != 0 && header.stored_count != from_length) {
    warnings.add_finding(
        code::kRecordCount,
        name + ": the header counts " + count_text(header.stored_count, "record", "records") +
            ", the file's length holds " + count_text(from_length, "record", "records"));
  }
  // A record is its deletion mark and its fields.
  std::uint64_t widths = 1;
  for (const table::FieldRow& field : fields) widths += field.width;
  if (widths != header.record_length) {
    warnings.add_finding(code::kRecordSize, name + ": the fields take " + std::to_string(widths) +
                                                " bytes with the deletion mark, the header's "
                                                "record size is " +
                                                std::to_string(header.record_length));
  }
  const table::Geometry& geometry = detail.kind.geometry;
  if (geometry.header.header_length_at != table::kNotStored) {
    // The descriptors and their end mark; a Visual FoxPro table keeps the
    // link to its database container after them.
    std::uint64_t needed = geometry.header_bytes + fields.size() * geometry.descriptor_bytes + 1;
    if (detail.kind.types == table::TypeSet::Visual) needed += 263;
    if (header.header_length < needed) {
      warnings.add_finding(code::kHeaderSize,
                           name + ": the header is " + std::to_string(header.header_length) +
                               " bytes, its " + count_text(fields.size(), "field", "fields") +
                               " need " + std::to_string(needed));
    }
  }
}

// The names the table's keys may give its own fields, in upper case. A
// table may have 2,046 fields and 300 keys, and each word of each key is
// looked up here: an open-addressed hash table of the names' places, so
// that neither a name nor a lookup costs an allocation.
class KnownFields {
 public:
  void reserve(std::size_t names) { names_.reserve(names); }
  // False when the name was known already.
  bool add(std::string_view name) {
    std::string upper = base::upper_ascii(name);
    const std::size_t at = slot_of(upper);
    if (slots_[at] != 0) return false;
    names_.push_back(std::move(upper));
    slots_[at] = names_.size();
    if (2 * names_.size() > slots_.size()) grow();
    return true;
  }
  bool contains(std::string_view name) const { return slots_[slot_of(name)] != 0; }

 private:
  // The slot that holds `name`, or the empty one where it would go.
  std::size_t slot_of(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
      const std::size_t held = slots_[at];
      if (held == 0 || names_[held - 1] == name) return at;
    }
  }
  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (std::size_t i = 0; i < names_.size(); ++i) slots_[slot_of(names_[i])] = i + 1;
  }
  // FNV-1a.
  static std::size_t hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
    return static_cast<std::size_t>(h);
  }

  std::vector<std::string> names_;
  // 0: empty; else 1 + the name's place in names_. At most half full.
  std::vector<std::size_t> slots_ = std::vector<std::size_t>(16, 0);
};

// Adds the fields' names to `known`.
void add_field_findings(TableWarnings& warnings, const table::WorkArea::TableDetail& detail,
                        const std::string& name, const std::string& memo,
                        const std::vector<table::FieldRow>& fields, KnownFields& known) {
  std::set<std::string> told;
  for (const table::FieldRow& field : fields) {
    if (!known.add(field.name) && told.insert(base::upper_ascii(field.name)).second) {
      warnings.add_finding(code::kDuplicateField,
                           name + ": more than one field is named " + field.name);
    }
  }
  // A kind that keeps a memo file and misses it is a notice of its own.
  if (memo.empty() && table::memo_extension(detail.kind, detail.header.table_flags).empty()) {
    for (const table::FieldRow& field : fields) {
      if (!memo_stored(field.type, detail.kind)) continue;
      warnings.add_finding(code::kMemoFieldWithoutMemo, name + ": the field " + field.name +
                                                            " keeps its contents in a memo file, "
                                                            "and the table has none");
      break;
    }
  }
}

// "ALIAS->FIELD" or "ALIAS.FIELD" -> "FIELD".
std::string field_after_alias(const std::string& aliased) {
  const std::size_t arrow = aliased.find("->");
  if (arrow != std::string::npos) return aliased.substr(arrow + 2);
  return aliased.substr(aliased.find('.') + 1);
}

// The table's own alias before "->" or "." is the table itself, as is its
// file's base name.
bool own_alias(const std::string& aliased, const std::set<std::string>& own, std::string& field) {
  std::size_t cut = aliased.find("->");
  std::size_t skip = 2;
  if (cut == std::string::npos) {
    cut = aliased.find('.');
    skip = 1;
  }
  if (!own.contains(aliased.substr(0, cut))) return false;
  field = aliased.substr(cut + skip);
  return true;
}

// `known`: the fields' names; the long names are added to it.
void add_key_findings(TableWarnings& warnings, table::WorkArea& table, const std::string& name,
                      KnownFields& known, const KeyFieldNames& long_names) {
  for (const std::string& long_name : long_names.long_names) known.add(long_name);
  const std::set<std::string> own{base::upper_ascii(table.TABLE_ALIAS()),
                                  base::upper_ascii(table::base_name(name))};
  for (long order = 1;; ++order) {
    const std::optional<table::WorkArea::OrderDetail> detail = table.order_detail(order);
    if (!detail) break;
    const std::string where = std::string(table::file_part(detail->file));
    auto check = [&](const std::string& expression, std::string_view what) {
      text::KeyNames names = text::names_in_key(expression);
      std::vector<std::string> fields_named = std::move(names.fields);
      std::vector<std::string> elsewhere;
      for (const std::string& aliased : names.aliased) {
        std::string field;
        if (own_alias(aliased, own, field)) {
          fields_named.push_back(field);
        } else if (!known.contains(field_after_alias(aliased))) {
          elsewhere.push_back(aliased);
        }
        // A field of the table's own under another alias is the table read
        // through the alias a program opened it by ("ABT->CODCLI" in
        // ABERTAS.NTX): nothing to tell.
      }
      if (fields_named.empty() && elsewhere.empty()) return;  // nothing to tell
      // A table whose container was not read may name its fields by long
      // names nobody can check.
      // "CUST.DBF: the key of order 2 in CUST.CDX names ": what every line begins with.
      std::string told = name;
      told.append(": the ").append(what).append(" of order ").append(std::to_string(order));
      told.append(" in ").append(where).append(" names ");
      for (const std::string& field : fields_named) {
        if (known.contains(field) || long_names.unknown) continue;
        warnings.add_finding(code::kKeyFieldMissing,
                             told + field + ", which is no field of the table");
      }
      for (const std::string& field : elsewhere) {
        warnings.add_finding(code::kKeyOtherTable, told + field + ", a field of another table");
      }
    };
    check(detail->key_stored, "key");
    if (detail->for_expression) check(*detail->for_expression, "FOR condition");
  }
}

}  // namespace

void TableWarnings::add(Warning warning) {
  if (std::find(entries_.begin(), entries_.end(), warning) != entries_.end()) return;
  entries_.push_back(std::move(warning));
}

void TableWarnings::add_file_notice(std::string_view code, std::string text) {
  add({std::string(code), std::move(text), true});
}

void TableWarnings::add_finding(std::string_view code, std::string text) {
  add({std::string(code), std::move(text), false});
}

void add_structure_findings(TableWarnings& warnings, table::WorkArea& table,
                            const KeyFieldNames& long_names) {
  const std::optional<table::WorkArea::TableDetail> detail = table.table_detail();
  if (!detail) return;
  const std::string name = base::upper_ascii(detail->file);
  const std::vector<table::FieldRow> fields = table.FIELD_LIST();
  add_header_findings(warnings, table, *detail, name, fields);
  KnownFields known;
  known.reserve(fields.size() + long_names.long_names.size());
  add_field_findings(warnings, *detail, name, detail->memo_file, fields, known);
  add_key_findings(warnings, table, name, known, long_names);
}

void add_record_findings(TableWarnings& warnings, const std::string& table_file,
                         const table::RecordScan& scan) {
  const std::string name = base::upper_ascii(table_file);
  if (scan.deleted > 0) {
    warnings.add_finding(code::kDeletedRecords,
                         name + ": " + count_text(scan.deleted, "record is", "records are") +
                             " marked deleted, of " + std::to_string(scan.records));
  }
  if (scan.trailing > 0 || scan.read_short) {
    warnings.add_finding(
        code::kLastRecordCut,
        name + ": the last record is cut short" +
            (scan.read_short ? std::string(": the file could not be read to its end")
                             : ", " + count_text(scan.trailing, "byte", "bytes") +
                                   " after the last whole one"));
  }
}

}  // namespace korvide::report
