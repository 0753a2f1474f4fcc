// A whole run on the in-memory platform over a fuzzed table and index file.
// Afterwards: the user's files are as they were and only the list file and
// its backup were touched; an earlier listing survives as the backup; a
// file another program holds is never put to the user, and a held table
// ends the run with its message; and the list file is either a complete
// listing (every page framed, the form feed last) or the run ended cleanly
// with a message or a failure report.
// A run that quits part way through a listing has written exactly the start
// of what the run writes when it goes on with Default instead. When the list
// file was short of space, the bytes written are exactly the start of what
// an undisturbed run writes, and a Retry after space is freed gives the
// undisturbed listing itself. A complete listing, asked for again with /u,
// comes in its text form.
// In the JSON mode (/j, into the same list file) the same holds of the
// document, and the list file of a run that ends well is exactly one line
// that a JSON parser takes, of valid UTF-8 and with no raw control byte.
#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/dos_error.h"
#include "fuzz/listing_check.h"
#include "fuzz/run_input.h"
#include "fuzz/targets.h"
#include "run/program.h"
#include "support/bytes_file.h"
#include "support/memory_platform.h"
#include "table/dbf_header.h"
#include "table/index_reader.h"
#include "text/utf8_text.h"

namespace korvide::fuzz {
namespace {

using testing::FileEvent;

constexpr const char kTable[] = "T.DBF";
constexpr const char kListFile[] = "T.STR";
constexpr const char kBackup[] = "T.BAK";
const std::string kOldListing = "an earlier listing\r\n\f";

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Answers from the scenario, then the end of input. An answer to a print
// error is taken as given after the user freed disk space, so a Retry there
// lifts the list file's limit.
class Answers {
 public:
  Answers(std::deque<char> answers, testing::ScriptedInput& input, testing::MemoryConsole& console,
          testing::ForwardingFileSystem& calls, const testing::MemoryFileSystem& files)
      : input_(input), console_(console), calls_(calls), files_(files) {
    for (const char answer : answers) input_.answers.push_back(std::string(1, answer));
    input_.on_question = [this](const std::optional<std::string>& next) { question(next); };
  }

  int print_questions() const { return print_questions_; }
  const std::string& taken() const { return taken_; }
  // What a run without the print errors would be given: the answers to the
  // other questions, then those never asked for.
  std::deque<char> without_print_answers() const {
    std::deque<char> out(other_answers_.begin(), other_answers_.end());
    for (const testing::ScriptedInput::Answer& pending : input_.answers)
      out.push_back(pending.text[0]);
    return out;
  }

  // The new listing as far as it was written when the last print error
  // was put to the user (it is removed by Quit).
  const std::optional<std::string>& written_at_print_question() const { return written_; }

 private:
  void question(const std::optional<std::string>& next) {
    const bool print = print_error_asked();
    print_questions_ += print ? 1 : 0;
    if (print) {
      for (const std::string& path : files_.paths()) {
        if (path.starts_with(std::string(".") + kListFile + ".korvide-"))
          written_ = files_.contents(path);
      }
    }
    if (!next) return;
    const char answer = (*next)[0];
    taken_.push_back(answer);
    if (print) {
      if (answer == 'R') calls_.clear_faults(kListFile);
    } else {
      other_answers_.push_back(answer);
    }
  }

  // The failure now put to the user is the last one on the console.
  bool print_error_asked() const {
    const std::size_t at = console_.bytes.rfind("\r\nError ");
    return at != std::string::npos && console_.bytes.compare(at + 2, 18, "Error TERM/0  Prin") == 0;
  }

  testing::ScriptedInput& input_;
  std::vector<char> other_answers_;
  std::string taken_;
  int print_questions_ = 0;
  std::optional<std::string> written_;
  testing::MemoryConsole& console_;
  testing::ForwardingFileSystem& calls_;
  const testing::MemoryFileSystem& files_;
};

struct Outcome {
  int code = 0;
  bool list_created = false;
  std::optional<std::string> list;
  std::string console;
  int print_questions = 0;
  std::string answers_taken;
  std::deque<char> without_print_answers;
  std::optional<std::string> written_at_print_question;
};

// The list-file name given in the JSON mode: the document's default is
// standard output, and the checks below are made on the list file.
const std::vector<std::string> kJsonWords = {"/j", "/oT.STR"};

// `json`: the run asks for the JSON document (/j); `text_form`: for the
// listing's text form (/u); `names_as_cp437`: the table's texts read as code
// page 437 whatever its code-page mark says (--encoding=437).
Outcome run_once(const RunInput& in, std::deque<char> answers, bool limit_writes, bool json,
                 bool text_form = false, bool names_as_cp437 = false) {
  testing::MemoryPlatform memory;
  testing::MemoryFileSystem& files = memory.files;
  testing::MemoryConsole& console = memory.console;
  testing::MemorySink& printer = memory.printer;
  Answers input(std::move(answers), memory.input, console, memory.calls, memory.files);
  platform::Platform& platform = memory.platform();

  files.put(kTable, in.table);
  files.put(in.index_name(), in.index);
  // Memo files beside the table; else, with the "held" bit, none at all
  // (the table is listed with a notice), without it ones that will not open
  // (the memo's open error is put to the user).
  const bool memo_refused = !in.memo && !in.memo_held;
  if (in.memo || memo_refused) {
    files.put("T.FPT", std::string(512, '\0'));
    files.put("T.DBT", std::string(512, '\0'));
  }
  if (memo_refused) {
    for (const char* memo : {"T.FPT", "T.DBT"})
      memory.calls.refuse_opens(memo, base::dos::kAccessDenied);
  }
  if (in.old_listing) files.put(kListFile, kOldListing);
  if (limit_writes && in.write_limit) memory.calls.limit_writes(kListFile, *in.write_limit);
  std::vector<std::string> held;
  if (in.table_held) held.push_back(kTable);
  if (in.index_held) held.push_back(in.index_name());
  if (in.memo && in.memo_held) held.insert(held.end(), {"T.FPT", "T.DBT"});
  for (const std::string& name : held)
    memory.calls.refuse_opens(name, base::dos::kSharingViolation);
  memory.calls.clear_events();

  Outcome out;
  std::vector<std::string> words = in.words();
  if (json) words.insert(words.begin(), kJsonWords.begin(), kJsonWords.end());
  if (text_form) words.push_back("/u");
  if (names_as_cp437) words.push_back("--encoding=437");
  out.code = run::run_program(words, platform);
  out.console = console.bytes;
  out.print_questions = input.print_questions();
  out.answers_taken = input.taken();
  out.without_print_answers = input.without_print_answers();
  out.written_at_print_question = input.written_at_print_question();

  // 0 a listing, 1 the failure report ended the run, 4 the table could not
  // be opened; the arguments are sound and the table is there.
  require(out.code == 0 || out.code == 1 || out.code == 4, "exit code other than 0, 1 and 4");
  require(printer.bytes.empty(), "the printer got bytes while a list file was to be written");
  require(files.contents(kTable) == in.table, "the table file changed");
  require(files.contents(in.index_name()) == in.index, "the index file changed");
  if (in.memo || memo_refused) {
    require(files.contents("T.FPT") == std::string(512, '\0') &&
                files.contents("T.DBT") == std::string(512, '\0'),
            "a memo file changed");
  }
  for (const FileEvent& e : memory.calls.events()) {
    if (e.kind == FileEvent::Kind::OpenShared) continue;
    const std::string name = upper(e.name);
    // The listing is written beside the list file first, then put in place.
    const bool temporary = name.starts_with("." + std::string(kListFile) + ".KORVIDE-");
    require(name == kListFile || name == kBackup || temporary,
            "a file other than the list file and its backup was changed");
    if (e.kind == FileEvent::Kind::Rename)
      require(upper(e.new_name) == (temporary ? kListFile : kBackup),
              "a rename to other than the backup or the list file");
    if (e.kind == FileEvent::Kind::Create && e.dos_error == 0) out.list_created = true;
  }
  // A run that lists keeps the earlier listing as the backup; one that
  // fails leaves it where it was. No temporary file is ever left.
  if (in.old_listing)
    require(files.contents(out.code == 0 ? kBackup : kListFile) == kOldListing,
            "the earlier listing was not kept");
  for (const std::string& path : files.paths()) {
    require(upper(path).find(".KORVIDE-") == std::string::npos, "a temporary file was left");
  }
  out.list = files.contents(kListFile);

  if (out.code == 1) {
    // The trace's last line is MAIN's, and the run ends it with CR LF; with
    // --json the table's error line may follow, when no table reached the
    // list file.
    std::string console = out.console;
    if (const std::size_t line = console.rfind("\r\n{\"korvide\":1,\"table\":null");
        json && line != std::string::npos && console.ends_with("}}\r\n")) {
      console.resize(line + 2);
    }
    const bool ended = console.ends_with(")\r\n");
    const std::size_t last_line =
        ended ? console.rfind("\r\n", console.size() - 3) : std::string::npos;
    require(last_line != std::string::npos &&
                console.compare(last_line, 19, "\r\nCalled from MAIN(") == 0,
            "exit code 1 without a failure report ending in MAIN's line");
  }
  // A file another program holds is never put to the user.
  const std::string console_upper = upper(out.console);
  for (const std::string& name : held) {
    require(console_upper.find("OPEN ERROR: " + name) == std::string::npos,
            "a held file was reported");
  }
  if (in.table_held) require(out.code == 4, "a held table did not end the run with its message");
  if (out.code == 4) {
    // With --json to a list file that no table reached, the table's error
    // line follows on the console.
    const std::string message = "\r\n\r\nERROR: Unable to open the file T.DBF\r\n";
    const std::string line = json ? "\r\n"
                                    R"({"korvide":1,"table":null,"fields":[],"orders":[],)"
                                    R"("error":{"file":"T.DBF","subsystem":null,"code":null,)"
                                    R"("message":"Unable to open the file T.DBF","reason":null,)"
                                    R"("dos_error":null,"exit_code":4}})"
                                    "\r\n"
                                  : "";
    require(!out.list_created && out.console == message + line,
            "exit code 4 without exactly its message, or with a list file");
  }
  require(out.list_created || out.code != 0, "exit code 0 without a listing");
  return out;
}

// Whether some text the listing copies from the files holds a byte that
// moves the print head (CR, LF, FF); the page structure can then not be
// told from the bytes alone.
bool data_moves_head(const RunInput& in) {
  auto moves = [](const std::string& text) {
    return text.find_first_of("\r\n\f") != std::string::npos;
  };
  const std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(in.table.data()),
                                            in.table.size());
  const table::TableKind* kind = table::recognise_kind(table, table.size());
  if (auto header = kind ? table::parse_dbf_header(table, *kind) : std::nullopt) {
    const table::Geometry& g = kind->geometry;
    std::span<const std::uint8_t> area = table.subspan(g.header_bytes);
    const std::size_t slots = table::descriptor_slots(*header, *kind);
    if (area.size() > slots * g.descriptor_bytes) area = area.first(slots * g.descriptor_bytes);
    for (const table::FieldRow& row : table::scan_descriptors(area, slots, *kind).fields) {
      if (moves(row.name)) return true;
    }
  }
  testing::BytesFile index(in.index);
  const std::string base = in.index_kind == IndexKind::OtherCdx ? "A" : "T";
  const table::IndexReadResult read = in.index_kind == IndexKind::Ntx
                                          ? table::read_ntx(index, base)
                                          : table::read_compact_index(index, base);
  for (const table::IndexOrder& order : read.orders) {
    if (moves(order.name) || moves(order.key)) return true;
  }
  return false;
}

// One table's document: one line, every byte of it above the control range
// (JSON escapes them), parsed by an independent JSON reader, which also
// refuses text that is not UTF-8.
void check_document(const std::string& list) {
  require(!list.empty() && list.find('\n') == list.size() - 1,
          "the document is not exactly one line");
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    require(static_cast<unsigned char>(list[i]) >= 0x20, "a raw control byte in the document");
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(list);
  } catch (const nlohmann::json::exception& e) {
    fuzz_failure(std::string("the document is not JSON: ") + e.what());
  }
  // Default on a table that cannot be opened leaves no table: null.
  require(document.is_object() && document["korvide"] == 1 &&
              (document["table"].is_object() || document["table"].is_null()) &&
              document["fields"].is_array() && document["orders"].is_array(),
          "the document lacks its members");
}

int run_target(const std::uint8_t* data, std::size_t size, bool json) {
  const RunInput in = RunInput::decode(std::span(data, size));
  const std::deque<char> answers(in.answers.begin(), in.answers.end());
  const Outcome run = run_once(in, answers, true, json);
  const bool strict = !data_moves_head(in);
  auto check = [&](const std::string& list) {
    if (json) {
      check_document(list);
    } else {
      check_listing(list, strict);
    }
  };

  RunCounts& counts = run_counts();
  if (run.print_questions == 0) {
    if (!run.list_created) {
      ++counts.no_listing;
    } else if (run.code == 0) {
      check(*run.list);
      if (!json) {
        // With /u the same run writes that listing's text form. Its UTF-8 is
        // longer than the listing, so no write limit applies. Read as code
        // page 437, its characters are the listing's bytes one for one; read
        // by the table's own code page, it is still UTF-8 throughout.
        const Outcome text = run_once(in, answers, false, false, true, true);
        require(text.code == 0 && text.list, "with /u the run gave no listing");
        check_text_form(*run.list, *text.list);
        const Outcome decoded = run_once(in, answers, false, false, true);
        require(decoded.code == 0 && decoded.list, "with /u the run gave no listing");
        require(text::is_utf8(*decoded.list), "the text form is not UTF-8");
      }
      ++(json ? counts.documents : strict ? counts.framed_listings : counts.loose_listings);
    } else {
      // Quit (or the end of input) during the listing, e.g. when Default
      // left no table open: go on with Default there and after.
      std::deque<char> onward(run.answers_taken.begin(), run.answers_taken.end());
      if (!onward.empty() && onward.back() == 'Q') onward.pop_back();
      onward.insert(onward.end(), 8, 'D');
      const Outcome further = run_once(in, onward, false, json);
      // Quit left the list file as it was before the run.
      require(run.list == (in.old_listing ? std::optional<std::string>(kOldListing) : std::nullopt),
              "after Quit the list file is not as it was before the run");
      require(further.list_created, "the listing that Default goes on with was not made");
      if (further.code == 0) check(*further.list);
      ++counts.quit_while_listing;
    }
    return 0;
  }

  // The list file ran out of space: compare with the same run undisturbed.
  require(run.list_created, "a print error without a new listing");
  const Outcome whole = run_once(in, run.without_print_answers, false, json);
  require(whole.print_questions == 0, "a print error without a write limit");
  require(whole.list_created && whole.code == 0, "the undisturbed run gave no listing");
  check(*whole.list);
  if (run.code == 0) {
    require(run.list == whole.list,
            "the listing resumed after a Retry differs from the undisturbed one");
    ++counts.full_disk_retry;
  } else {
    const std::size_t limit = *in.write_limit;
    require(whole.list->size() > limit, "a print error although the listing fits the space");
    require(run.written_at_print_question == whole.list->substr(0, limit),
            "at the question on a full disk the new listing is not the bytes written up to it");
    require(run.list == (in.old_listing ? std::optional<std::string>(kOldListing) : std::nullopt),
            "after Quit on a full disk the list file is not as it was before the run");
    ++counts.full_disk_quit;
  }
  return 0;
}

}  // namespace

RunCounts& run_counts() {
  static RunCounts counts;
  return counts;
}

int fuzz_run(const std::uint8_t* data, std::size_t size) { return run_target(data, size, false); }

int fuzz_run_json(const std::uint8_t* data, std::size_t size) {
  return run_target(data, size, true);
}

}  // namespace korvide::fuzz
