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
#include "table/index_format.h"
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

constexpr std::size_t kAliasLength = 10;
constexpr std::string_view kProductionIndex = ".MDX";
constexpr std::string_view kStructuralIndex = ".CDX";

struct IndexFile {
  std::string name;                     // no directory part, upper case, with extension
  std::string opened_as;                // the name it was opened by, directory part included
  const IndexFormat* format = nullptr;  // as its reader found it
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
  bool named_after_file = false;
  IndexOrder stored;  // as the reader gave it
};

enum class Opened { Yes, Held, GivenUp };

}  // namespace

struct WorkArea::State {
  State(platform::FileSystem& f, failure::FailureReport& r) : files(f), report(r) {}

  platform::FileSystem& files;
  failure::FailureReport& report;
  bool sharing_failed = false;
  std::vector<std::string> held_indexes;
  std::vector<IndexProblem> index_problems;

  bool open = false;
  const DriverRules* driver = nullptr;
  std::unique_ptr<platform::File> table;
  std::unique_ptr<platform::File> memo;
  std::string table_name;  // the names the table and its memo were opened by
  std::string memo_name;
  std::string memo_missing;                // the memo file looked for and not found
  bool structural_found = false;           // a file of a format attached by name is there
  std::optional<TableHead> head;           // the table's header and its kind
  std::vector<std::uint8_t> header_bytes;  // the header as the open read it
  std::vector<FieldRow> fields;
  std::vector<std::optional<std::uint16_t>> other_widths;
  std::string alias;
  std::vector<IndexFile> indexes;
  std::vector<Order> orders;
  long selected = 0;  // 0: none

  void close() {
    open = false;
    held_indexes.clear();
    index_problems.clear();
    driver = nullptr;
    table.reset();
    memo.reset();
    table_name.clear();
    memo_name.clear();
    memo_missing.clear();
    structural_found = false;
    head.reset();
    header_bytes.clear();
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
  // `first`, when given, is the outcome of an attempt already made.
  Opened open_reporting(const std::string& name, Failure failure,
                        std::unique_ptr<platform::File>& out,
                        std::optional<platform::OpenResult> first = std::nullopt,
                        base::SourceLine where = base::SourceLine::current()) {
    for (;;) {
      platform::OpenResult r = first ? std::move(*first) : files.open_shared(name);
      first.reset();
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
  // Default leaves it out for good: the same file met again (the structural
  // index, attached by the open and then named) is not asked about twice.
  void unreadable_index(const std::string& name, const std::string& reason,
                        base::SourceLine where = base::SourceLine::current()) {
    failure::Failure failure = failures::index_corrupt(driver->id, name);
    if (!reason.empty()) failure.reason = reason;
    report.raise(failure, where);
    index_problems.push_back({name, reason});
  }
  bool given_up(std::string_view bare) const {
    for (const IndexProblem& problem : index_problems) {
      if (upper_ascii(file_part(problem.file)) == bare) return true;
    }
    return false;
  }

  // The index side, defined below the State. format_of: the format whose
  // reader takes a file the driver attaches (its extension's, else the
  // driver's default). attach: the one tail every opened index file goes
  // through, whichever way it was found: read, put to the user when it is
  // no index, else its orders appended. attach_structural: the table's own
  // files of the formats attached by name. attached: the file a name stands
  // for when it is attached already. open_index: the file a name stands for,
  // found as the driver finds it; no file when it is held, was given up, or
  // is attached already (which sets `done`). add: ORDER_ADD's work, for
  // every driver, whose rules (driver_rules) say what differs between them:
  // the extension a bare name gets, a second name to try, a file limit.
  const IndexFormat& format_of(std::string_view name) const;
  bool attach(std::unique_ptr<platform::File> file, const std::string& opened_name,
              const IndexFormat& format, bool structural, base::SourceLine where);
  void attach_structural(const std::string& table_file,
                         base::SourceLine where = base::SourceLine::current());
  const IndexFile* attached(std::string_view bare) const;
  void select_structural(const IndexFile& f);
  std::unique_ptr<platform::File> open_index(const std::string& name, std::string& opened,
                                             bool& done, base::SourceLine where);
  bool add(const std::string& name, base::SourceLine where = base::SourceLine::current());

  // Whether the header marks a production index: bit 0x01 of the table
  // flags, in the kinds whose writers use it so.
  bool production_index() const {
    return head && head->kind.production_flag && (head->header.table_flags & 0x01) != 0;
  }

  const Order* selected_order() const {
    if (selected < 1 || static_cast<std::size_t>(selected) > orders.size()) return nullptr;
    return &orders[static_cast<std::size_t>(selected) - 1];
  }
};

bool WorkArea::State::attach(std::unique_ptr<platform::File> file, const std::string& opened_name,
                             const IndexFormat& format, bool structural, base::SourceLine where) {
  IndexReadResult read = format.read(*file, upper_ascii(base_name(opened_name)));
  if (!read.readable()) {
    unreadable_index(opened_name, read.problem, where);
    return false;
  }
  std::size_t position = indexes.size();
  indexes.push_back(IndexFile{upper_ascii(file_part(opened_name)), opened_name, read.format,
                              structural, std::move(file)});
  bool none_before = orders.empty();
  std::size_t first_new = orders.size();
  for (const IndexOrder& o : read.orders) {
    ReportedOrder texts = reported_order(o, *read.format, text::kDosDesign);
    orders.push_back(Order{std::move(texts.name), std::move(texts.key), position, o.for_expression,
                           o.unique, o.descending, read.named_after_file, o});
  }
  if (orders.size() == first_new) return true;
  if (none_before)
    selected = 1;
  else if (selected == 0)
    selected = static_cast<long>(first_new) + 1;
  return true;
}

void WorkArea::State::attach_structural(const std::string& table_file, base::SourceLine where) {
  for (const IndexFormat& format : index_formats()) {
    if (format.driver != driver->id || !format.attached_by_name) continue;
    std::string name = companion_file(table_file, format.extension);
    platform::OpenResult r = files.open_shared(name);
    // A missing or refused structural index is no failure: the table is
    // simply listed without it. Nor is something of that name that is no
    // regular file (a FIFO, a socket, a device), which is no index at all.
    if (!r.file) {
      if (r.dos_error == base::dos::kSharingViolation) {
        note_held(name);
        structural_found = true;
      }
      continue;
    }
    structural_found = true;
    if (!r.file->is_regular()) continue;
    if (attach(std::move(r.file), name, format, true, where)) selected = 0;
  }
}

std::unique_ptr<platform::File> WorkArea::State::open_index(const std::string& name,
                                                            std::string& opened, bool& done,
                                                            base::SourceLine where) {
  std::string first = default_extension(name, driver->default_extension);
  opened = first;
  if (driver->second_extension.empty()) {
    std::unique_ptr<platform::File> file;
    Opened result = open_reporting(first, failures::index_open_error(driver->id, first), file,
                                   std::nullopt, where);
    if (result == Opened::Held) {
      sharing_failed = true;
      note_held(first);
    }
    return file;
  }
  platform::OpenResult r = files.open_shared(first);
  if (r.file) return std::move(r.file);
  std::string second = upper_ascii(extension(first)) == driver->default_extension
                           ? with_extension(first, driver->second_extension)
                           : first;
  // The fallback may name a file that is attached already; taking it a
  // second time would list its orders twice.
  if (second != first && attached(upper_ascii(file_part(second)))) {
    done = true;
    return nullptr;
  }
  opened = second;
  if (r.dos_error == base::dos::kSharingViolation) {
    // The file meant is held by another program: that is never put to
    // the user, even when the fallback name does not exist.
    r = files.open_shared(second);
    if (!r.file) {
      sharing_failed = true;
      note_held(first);
    }
    return std::move(r.file);
  }
  std::unique_ptr<platform::File> file;
  Opened result = open_reporting(second, failures::index_open_error(driver->id, second), file,
                                 std::nullopt, where);
  if (result == Opened::Held) {
    sharing_failed = true;
    note_held(second);
  }
  return file;
}

bool WorkArea::State::add(const std::string& name, base::SourceLine where) {
  if (driver->file_limit != 0 && indexes.size() >= driver->file_limit) {
    report.raise(failures::ntx_limit_exceeded(default_extension(name, driver->default_extension)),
                 where);
    return false;
  }
  if (!driver->second_extension.empty()) {
    if (const IndexFile* f = attached(upper_ascii(file_part(name)))) {
      select_structural(*f);
      return true;
    }
  }
  if (given_up(upper_ascii(file_part(default_extension(name, driver->default_extension))))) {
    return false;
  }
  std::string opened;
  bool done = false;
  std::unique_ptr<platform::File> file = open_index(name, opened, done, where);
  if (done) return true;
  if (!file) return false;
  return attach(std::move(file), opened, format_of(opened), false, where);
}

WorkArea::WorkArea(platform::FileSystem& files, failure::FailureReport& report)
    : state_(std::make_unique<State>(files, report)) {}

WorkArea::~WorkArea() = default;

void WorkArea::TABLE_OPEN(const std::string& driver, const std::string& name,
                          base::SourceLine called_from) {
  TraceFrame frame(state_->report, "TABLE_OPEN", called_from);
  State& s = *state_;
  s.close();
  s.sharing_failed = false;
  const DriverRules* rules = driver_rules(driver);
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
    // The reader's own words, for the structure document's error line.
    const char* reason = s.table->size() < kVersion3Geometry.header_bytes
                             ? "file shorter than its header"
                             : "its first bytes are those of no known table kind";
    s.report.raise(failures::table_corrupt(driver, file_name, reason));
    s.close();
    return;
  }

  if (!head->memo_extension.empty()) {
    std::string memo_name = companion_file(file_name, head->memo_extension);
    // The structure is all in the table file: a memo file that is not there
    // is named, not a reason to refuse the table. One that is there and will
    // not open is put to the user as before.
    platform::OpenResult first = s.files.open_shared(memo_name);
    Opened memo = Opened::Yes;
    if (!first.file && first.dos_error == base::dos::kFileNotFound) {
      s.memo_missing = memo_name;
    } else {
      memo = s.open_reporting(memo_name, failures::memo_open_error(driver, memo_name), s.memo,
                              std::move(first));
    }
    if (memo != Opened::Yes) {
      bool held = memo == Opened::Held;
      s.close();
      s.sharing_failed = held;
      return;
    }
    if (s.memo) s.memo_name = memo_name;
  }

  DescriptorFacts facts;
  std::optional<std::vector<FieldRow>> fields = read_fields(*s.table, *head, &facts);
  if (!fields) {
    s.report.raise(failures::table_corrupt(driver, file_name,
                                           "a field descriptor is cut short or of no known type"));
    s.close();
    return;
  }

  s.open = true;
  s.table_name = file_name;
  s.head.emplace(*head);
  s.header_bytes = std::move(facts.header);
  s.fields = std::move(*fields);
  s.other_widths =
      settle_character_widths(s.fields, facts.stored_widths, head->header.record_length);
  // The alias is only shown, never used in an expression, so any file name
  // makes one: "2024", "MY-DATA" and "MY TABLE" are titles like any other.
  s.alias = upper_ascii(base_name(file_name).substr(0, kAliasLength));
  s.selected = 0;
  s.attach_structural(file_name);
}

bool WorkArea::OPEN_FAILED() const { return state_->sharing_failed; }

const std::vector<std::string>& WorkArea::held_indexes() const { return state_->held_indexes; }
const std::vector<WorkArea::IndexProblem>& WorkArea::index_problems() const {
  return state_->index_problems;
}

std::string WorkArea::missing_memo() const { return state_->open ? state_->memo_missing : ""; }

std::string WorkArea::missing_production_index() const {
  const State& s = *state_;
  if (!s.open || !s.production_index()) return {};
  // Writers of compact indexes set the same bit in a version-3 table for its
  // structural CDX: with that beside the table, nothing is missing.
  if (s.structural_found) return {};
  // Under a driver that attaches neither by name (the NTX files found), the
  // files may be there all the same.
  std::string production = with_extension(s.table_name, kProductionIndex);
  for (const std::string& name : {production, with_extension(s.table_name, kStructuralIndex)})
    if (s.files.exists(name)) return {};
  return production;
}

bool WorkArea::ORDER_ADD(const std::string& name, base::SourceLine called_from) {
  TraceFrame frame(state_->report, "ORDER_ADD", called_from);
  State& s = *state_;
  s.sharing_failed = false;
  if (!s.open) {
    s.not_in_use();
    return false;
  }
  return s.add(name);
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

std::uint32_t WorkArea::RECORD_SIZE() {
  return state_->open ? state_->head->header.record_length : 0;
}

std::uint32_t WorkArea::HEADER_SIZE() {
  return state_->open ? state_->head->header.header_length : 0;
}

std::uint32_t WorkArea::RECORD_COUNT() {
  const State& s = *state_;
  if (!s.open || s.head->header.record_length == 0) return 0;
  const DbfHeader& header = s.head->header;
  // Counted from the length at every call, so that records another program
  // appends are seen; a file cut short of its header holds none.
  std::uint64_t length = s.table->size();
  if (length < header.header_length) return 0;
  std::uint64_t count = (length - header.header_length) / header.record_length;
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
  return TableDetail{s.head->header, s.head->kind,   s.table_name,        s.memo_name,
                     s.memo_missing, s.other_widths, s.production_index()};
}

std::optional<WorkArea::OrderDetail> WorkArea::order_detail(long order) const {
  const State& s = *state_;
  if (!s.open || order < 1 || static_cast<std::size_t>(order) > s.orders.size()) {
    return std::nullopt;
  }
  const Order& o = s.orders[static_cast<std::size_t>(order) - 1];
  const IndexFile& file = s.indexes[o.file];
  std::string stored_key = o.stored.key;
  while (!stored_key.empty() && (stored_key.back() == ' ' || stored_key.back() == '\0'))
    stored_key.pop_back();
  return OrderDetail{o.for_expression,      o.unique,           o.descending,
                     file.opened_as,        file.format->kind,  o.named_after_file,
                     std::move(stored_key), o.stored.candidate, o.stored.nullable_key,
                     o.stored.key_type};
}

std::optional<TableExtras> WorkArea::table_extras() const {
  const State& s = *state_;
  if (!s.open) return std::nullopt;
  // The header is not read again: the extras are of the header the fields
  // were read from.
  return read_table_extras(s.header_bytes, s.head->header, s.head->kind, s.memo.get());
}

const TableKind* WorkArea::TABLE_KIND() const {
  return state_->open ? &state_->head->kind : nullptr;
}

std::optional<RecordScan> WorkArea::scan_records() const {
  const State& s = *state_;
  if (!s.open) return std::nullopt;
  return table::scan_records(*s.table, s.head->header);
}

std::string WorkArea::MEMO_FILE() const { return state_->open ? state_->memo_name : std::string(); }

const IndexFormat& WorkArea::State::format_of(std::string_view name) const {
  const std::string wanted = upper_ascii(extension(name));
  const IndexFormat* fallback = nullptr;
  for (const IndexFormat& format : index_formats()) {
    if (format.driver != driver->id) continue;
    if (format.extension == wanted) return format;
    if (format.extension == driver->default_extension) fallback = &format;
  }
  return *fallback;
}

const IndexFile* WorkArea::State::attached(std::string_view bare) const {
  for (const IndexFile& f : indexes) {
    if (has_extension(bare) ? f.name == bare
                            : (f.name == std::string(bare).append(driver->second_extension) ||
                               f.name == std::string(bare).append(driver->default_extension)))
      return &f;
  }
  return nullptr;
}

void WorkArea::State::select_structural(const IndexFile& f) {
  if (!f.structural || selected != 0) return;
  std::size_t position = static_cast<std::size_t>(&f - indexes.data());
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (orders[i].file == position) {
      selected = static_cast<long>(i) + 1;
      break;
    }
  }
}

std::optional<ReportedOrder> WorkArea::order_texts(long order, text::CodePage page) const {
  const State& s = *state_;
  if (!s.open || order < 1 || static_cast<std::size_t>(order) > s.orders.size()) {
    return std::nullopt;
  }
  const Order& o = s.orders[static_cast<std::size_t>(order) - 1];
  return reported_order(o.stored, *s.indexes[o.file].format, page);
}

}  // namespace korvide::table
