// The one work area: opening the table with its driver's checks, attaching
// index files through the index readers, and the order catalogue.
#include "table/work_area.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>

#include "base/dos_error.h"
#include "failure/failures.h"
#include "table/dbf_header.h"
#include "table/dbf_reader.h"
#include "table/index_name.h"
#include "table/index_reader.h"
#include "table/key_normal.h"
#include "table/names.h"
#include "table/width_rule.h"

namespace korvide::table {

using failure::Choice;
using failure::Failure;
using failure::TraceFrame;

namespace {

constexpr std::size_t kNtxFileLimit = 16;
constexpr std::size_t kNameLimit = 10;
constexpr std::size_t kAliasLength = 10;

struct IndexFile {
  std::string name;       // no directory part, upper case, with extension
  std::string opened_as;  // the name it was opened by, directory part included
  std::string_view kind;  // "CDX", "IDX" or "NTX"
  bool structural = false;
  std::unique_ptr<platform::File> file;
};

struct Order {
  std::string name;
  std::string key;
  std::size_t file = 0;  // position in the attached files
  std::optional<std::string> for_expression;
  bool unique = false;
  bool descending = false;
};

enum class Opened { Yes, Held, GivenUp };

}  // namespace

struct WorkArea::State {
  State(platform::FileSystem& f, failure::FailureReport& r) : files(f), report(r) {}

  platform::FileSystem& files;
  failure::FailureReport& report;
  bool sharing_failed = false;
  std::vector<std::string> held_indexes;

  bool open = false;
  std::optional<DriverRules> driver;
  std::unique_ptr<platform::File> table;
  std::unique_ptr<platform::File> memo;
  std::string table_name;  // the names the table and its memo were opened by
  std::string memo_name;
  DbfHeader header;
  std::vector<FieldRow> fields;
  std::vector<std::optional<std::uint16_t>> other_widths;
  std::string alias;
  std::vector<IndexFile> indexes;
  std::vector<Order> orders;
  long selected = 0;  // 0: none

  void close() {
    open = false;
    held_indexes.clear();
    driver.reset();
    table.reset();
    memo.reset();
    table_name.clear();
    memo_name.clear();
    header = {};
    fields.clear();
    other_widths.clear();
    alias.clear();
    indexes.clear();
    orders.clear();
    selected = 0;
  }

  // The helpers that raise a failure for a procedure take `where`, the line
  // of their call in that procedure, for the call trace; one helper calling
  // another hands its own `where` on.

  // Opens `name` shared. A sharing violation is never put to the user; any
  // other refusal is, as `failure`, until the open works or is given up.
  Opened open_reporting(const std::string& name, Failure failure,
                        std::unique_ptr<platform::File>& out,
                        base::SourceLine where = base::SourceLine::current()) {
    for (;;) {
      platform::OpenResult r = files.open_shared(name);
      if (r.file) {
        out = std::move(r.file);
        return Opened::Yes;
      }
      if (r.dos_error == base::dos::kSharingViolation) return Opened::Held;
      failure.dos_error = r.dos_error;
      if (report.raise(failure, where) != Choice::Retry) return Opened::GivenUp;
    }
  }

  // The structural index may be met twice, by the open and by its name.
  void note_held(const std::string& name) {
    for (const std::string& held : held_indexes) {
      if (upper_ascii(held) == upper_ascii(name)) return;
    }
    held_indexes.push_back(name);
  }

  void not_in_use(base::SourceLine where = base::SourceLine::current()) {
    report.raise(failures::workarea_not_in_use(), where);
  }

  // An index file that opened but is not an index is put to the user; only
  // Quit and Default are offered, and Default leaves the file out.
  void unreadable_index(const std::string& name,
                        base::SourceLine where = base::SourceLine::current()) {
    report.raise(failures::index_corrupt(driver->id, name), where);
  }

  void append(std::unique_ptr<platform::File> file, const std::string& opened_name, bool structural,
              const IndexReadResult& read) {
    std::size_t position = indexes.size();
    const std::string_view kind = !driver->cdx ? "NTX" : read.compound ? "CDX" : "IDX";
    indexes.push_back(IndexFile{upper_ascii(file_part(opened_name)), opened_name, kind, structural,
                                std::move(file)});
    bool none_before = orders.empty();
    std::size_t first_new = orders.size();
    for (const IndexOrder& o : read.orders) {
      std::string key = driver->cdx ? normalise_compact_key(o.key) : o.key;
      orders.push_back(Order{o.name.substr(0, kNameLimit), std::move(key), position,
                             o.for_expression, o.unique, o.descending});
    }
    if (orders.size() == first_new) return;
    if (none_before)
      selected = 1;
    else if (selected == 0)
      selected = static_cast<long>(first_new) + 1;
  }

  void attach_structural(const std::string& table_file,
                         base::SourceLine where = base::SourceLine::current()) {
    std::string name = with_extension(table_file, ".CDX");
    platform::OpenResult r = files.open_shared(name);
    // A missing or refused structural index is no failure: the table is
    // simply listed without it. Nor is something of that name that is no
    // regular file (a FIFO, a socket, a device), which is no index at all.
    if (!r.file) {
      if (r.dos_error == base::dos::kSharingViolation) note_held(name);
      return;
    }
    if (!r.file->is_regular()) return;
    IndexReadResult read = read_compact_index(*r.file, upper_ascii(base_name(name)));
    if (!read.readable()) {
      unreadable_index(name, where);
      return;
    }
    append(std::move(r.file), name, true, read);
    selected = 0;
  }

  const IndexFile* attached(std::string_view bare) const {
    for (const IndexFile& f : indexes) {
      if (has_extension(bare)
              ? f.name == bare
              : (f.name == std::string(bare) + ".CDX" || f.name == std::string(bare) + ".IDX"))
        return &f;
    }
    return nullptr;
  }

  bool add_compact(const std::string& name, base::SourceLine where = base::SourceLine::current()) {
    std::string bare = upper_ascii(file_part(name));
    if (const IndexFile* f = attached(bare)) {
      if (f->structural && selected == 0) {
        std::size_t position = static_cast<std::size_t>(f - indexes.data());
        for (std::size_t i = 0; i < orders.size(); ++i) {
          if (orders[i].file == position) {
            selected = static_cast<long>(i) + 1;
            break;
          }
        }
      }
      return true;
    }
    std::string first = default_extension(name, ".IDX");
    std::unique_ptr<platform::File> file;
    std::string opened = first;
    platform::OpenResult r = files.open_shared(first);
    if (r.file) {
      file = std::move(r.file);
    } else {
      std::string second =
          upper_ascii(extension(first)) == ".IDX" ? with_extension(first, ".CDX") : first;
      // The fallback may name a file that is attached already; taking it a
      // second time would list its orders twice.
      if (second != first && attached(upper_ascii(file_part(second)))) return true;
      opened = second;
      if (r.dos_error == base::dos::kSharingViolation) {
        // The file meant is held by another program: that is never put to
        // the user, even when the fallback name does not exist.
        r = files.open_shared(second);
        if (!r.file) {
          sharing_failed = true;
          note_held(first);
          return false;
        }
        file = std::move(r.file);
      } else {
        Opened result =
            open_reporting(second, failures::index_open_error(driver->id, second), file, where);
        if (result == Opened::Held) {
          sharing_failed = true;
          note_held(second);
        }
        if (result != Opened::Yes) return false;
      }
    }
    IndexReadResult read = read_compact_index(*file, upper_ascii(base_name(opened)));
    if (!read.readable()) {
      unreadable_index(opened, where);
      return false;
    }
    append(std::move(file), opened, false, read);
    return true;
  }

  bool add_ntx(const std::string& name, base::SourceLine where = base::SourceLine::current()) {
    std::string file_name = default_extension(name, ".NTX");
    if (indexes.size() >= kNtxFileLimit) {
      report.raise(failures::ntx_limit_exceeded(file_name), where);
      return false;
    }
    std::unique_ptr<platform::File> file;
    Opened result =
        open_reporting(file_name, failures::index_open_error("DBFNTX", file_name), file, where);
    if (result == Opened::Held) {
      sharing_failed = true;
      note_held(file_name);
    }
    if (result != Opened::Yes) return false;
    IndexReadResult read = read_ntx(*file, upper_ascii(base_name(file_name)));
    if (!read.readable()) {
      unreadable_index(file_name, where);
      return false;
    }
    append(std::move(file), file_name, false, read);
    return true;
  }

  const Order* selected_order() const {
    if (selected < 1 || static_cast<std::size_t>(selected) > orders.size()) return nullptr;
    return &orders[static_cast<std::size_t>(selected) - 1];
  }
};

WorkArea::WorkArea(platform::FileSystem& files, failure::FailureReport& report)
    : state_(std::make_unique<State>(files, report)) {}

WorkArea::~WorkArea() = default;

void WorkArea::TABLE_OPEN(const std::string& driver, const std::string& name,
                          base::SourceLine called_from) {
  TraceFrame frame(state_->report, "TABLE_OPEN", called_from);
  State& s = *state_;
  s.close();
  s.sharing_failed = false;
  std::optional<DriverRules> rules = driver_rules(driver);
  if (!rules) throw std::invalid_argument("unknown table driver " + driver);
  s.driver = rules;

  std::string file_name = default_extension(name, ".DBF");
  Opened opened =
      s.open_reporting(file_name, failures::table_open_error(driver, file_name), s.table);
  if (opened != Opened::Yes) {
    if (opened == Opened::Held) s.sharing_failed = true;
    s.close();
    return;
  }

  std::optional<TableHead> head = read_table_head(*s.table);
  if (!head) {
    s.report.raise(failures::table_corrupt(driver, file_name));
    s.close();
    return;
  }

  if (!head->memo_extension.empty()) {
    std::string memo_name = with_extension(file_name, head->memo_extension);
    Opened memo = s.open_reporting(memo_name, failures::memo_open_error(driver, memo_name), s.memo);
    if (memo != Opened::Yes) {
      bool held = memo == Opened::Held;
      s.close();
      s.sharing_failed = held;
      return;
    }
    s.memo_name = memo_name;
  }

  std::vector<std::uint16_t> stored_widths;
  std::optional<std::vector<FieldRow>> fields = read_fields(*s.table, *head, &stored_widths);
  if (!fields) {
    s.report.raise(failures::table_corrupt(driver, file_name));
    s.close();
    return;
  }

  s.open = true;
  s.table_name = file_name;
  s.header = head->header;
  s.fields = std::move(*fields);
  s.other_widths = settle_character_widths(s.fields, stored_widths, s.header.record_length);
  // The alias is only shown, never used in an expression, so any file name
  // makes one: "2024", "MY-DATA" and "MY TABLE" are titles like any other.
  s.alias = upper_ascii(base_name(file_name).substr(0, kAliasLength));
  s.selected = 0;
  if (rules->cdx) s.attach_structural(file_name);
}

bool WorkArea::OPEN_FAILED() const { return state_->sharing_failed; }

const std::vector<std::string>& WorkArea::held_indexes() const { return state_->held_indexes; }

bool WorkArea::ORDER_ADD(const std::string& name, base::SourceLine called_from) {
  TraceFrame frame(state_->report, "ORDER_ADD", called_from);
  State& s = *state_;
  s.sharing_failed = false;
  if (!s.open) {
    s.not_in_use();
    return false;
  }
  return s.driver->cdx ? s.add_compact(name) : s.add_ntx(name);
}

std::string WorkArea::ORDER_KEY(long order, base::SourceLine called_from) {
  TraceFrame frame(state_->report, "ORDER_KEY", called_from);
  State& s = *state_;
  if (!s.open) {
    s.not_in_use();
    return {};
  }
  if (order == 0) {
    const Order* o = s.selected_order();
    return o ? o->key : std::string();
  }
  if (order < 0 || static_cast<std::size_t>(order) > s.orders.size()) return {};
  return s.orders[static_cast<std::size_t>(order) - 1].key;
}

std::string WorkArea::ORDER_SELECT(long order, base::SourceLine called_from) {
  TraceFrame frame(state_->report, "ORDER_SELECT", called_from);
  State& s = *state_;
  if (!s.open) {
    s.not_in_use();
    return {};
  }
  const Order* before = s.selected_order();
  std::string previous = before ? before->name : std::string();
  if (order >= 0 && static_cast<std::size_t>(order) <= s.orders.size()) s.selected = order;
  return previous;
}

std::string WorkArea::ORDER_NAME(base::SourceLine called_from) {
  TraceFrame frame(state_->report, "ORDER_NAME", called_from);
  State& s = *state_;
  if (!s.open) {
    s.not_in_use();
    return {};
  }
  const Order* o = s.selected_order();
  return o ? o->name : std::string();
}

std::uint32_t WorkArea::RECORD_SIZE() { return state_->open ? state_->header.record_length : 0; }

std::uint32_t WorkArea::HEADER_SIZE() { return state_->open ? state_->header.header_length : 0; }

std::uint32_t WorkArea::RECORD_COUNT() {
  const State& s = *state_;
  if (!s.open || s.header.record_length == 0) return 0;
  // Counted from the length at every call, so that records another program
  // appends are seen; a file cut short of its header holds none.
  std::uint64_t length = s.table->size();
  if (length < s.header.header_length) return 0;
  std::uint64_t count = (length - s.header.header_length) / s.header.record_length;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

std::vector<FieldRow> WorkArea::FIELD_LIST() {
  return state_->open ? state_->fields : std::vector<FieldRow>{};
}

std::string WorkArea::TABLE_ALIAS() { return state_->open ? state_->alias : std::string(); }

std::optional<WorkArea::TableDetail> WorkArea::table_detail() const {
  const State& s = *state_;
  if (!s.open) return std::nullopt;
  return TableDetail{s.header, s.table_name, s.memo_name, s.other_widths};
}

std::optional<WorkArea::OrderDetail> WorkArea::order_detail(long order) const {
  const State& s = *state_;
  if (!s.open || order < 1 || static_cast<std::size_t>(order) > s.orders.size()) {
    return std::nullopt;
  }
  const Order& o = s.orders[static_cast<std::size_t>(order) - 1];
  const IndexFile& file = s.indexes[o.file];
  // A single index, and an NTX file without a stored tag name, give the
  // order the file's own name; an NTX whose stored name is the file's name
  // gives the same bytes either way.
  const bool named_after_file =
      file.kind == "IDX" ||
      (file.kind == "NTX" && o.name == order_name_from_base(base_name(file.opened_as)));
  return OrderDetail{o.for_expression, o.unique,  o.descending,
                     file.opened_as,   file.kind, named_after_file};
}

std::optional<std::uint8_t> WorkArea::TABLE_VERSION() const {
  if (!state_->open) return std::nullopt;
  return state_->header.version;
}

std::string WorkArea::MEMO_FILE() const { return state_->open ? state_->memo_name : std::string(); }

}  // namespace korvide::table
