// Every real table of the collection, with the index files and memo file
// that share its name, as the built program's JSON document: compared field
// by field with each of python3-dbfread and XBase that reads the table, and
// tag by tag (FOR condition, unique and descending flags) with XBase::Index,
// each skipped when not installed. A table neither reader reads is named in
// the test's output with their reasons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "report/name_text.h"
#include "support/container_notice.h"
#include "support/cp437.h"
#include "support/independent_readers.h"
#include "support/paths.h"
#include "support/reader_answers.h"
#include "support/real_tables.h"
#include "support/run_binary.h"
#include "support/sample_document.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The file's modification time in UTC, seconds rounded down to even.
std::string modified_utc(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  std::tm when{};
  gmtime_r(&st.st_mtime, &when);
  when.tm_sec -= when.tm_sec % 2;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &when);
  return text;
}

// The table's facts as a reader read them, with the program's rules over
// what the table holds: names in upper case, widths of D, L and M fixed (a
// Visual FoxPro memo field's is its own), decimals only for N and F and for
// a character field whose width is its low byte, the record count as the
// file's length holds it. `names`: the code page the document reads the
// table's names by (the reader gives their bytes).
json expected_facts(const ReadStructure& read, bool visual, std::uintmax_t file_size,
                    const report::NameCodePage& names) {
  json fields = json::array();
  for (const ReadField& field : read.fields) {
    long width = field.length;
    if (field.type == "D") width = 8;
    if (field.type == "L") width = 1;
    if (field.type == "M" && !visual) width = 10;
    // A character field read by its low byte keeps byte 17 as its decimals.
    const long decimals = field.type == "N" || field.type == "F" ? field.decimals
                          : field.type == "C" && width < 256     ? field.decimals
                                                                 : 0;
    fields.push_back({{"number", static_cast<long>(fields.size()) + 1},
                      {"name", report::name_utf8(upper(field.name), names)},
                      {"type", field.type},
                      {"width", width},
                      {"decimals", decimals}});
  }
  const long records = read.record_size > 0
                           ? (static_cast<long>(file_size) - read.header_size) / read.record_size
                           : 0;
  return {{"records_in_header", read.records_in_header},
          {"header_size", read.header_size},
          {"record_size", read.record_size},
          {"records", records},
          {"last_update", read.last_update ? json(*read.last_update) : json(nullptr)},
          {"fields", fields}};
}

// The same facts of the program's document.
json our_facts(const json& document) {
  const json& table = document["table"];
  json fields = document["fields"];
  for (json& field : fields) {
    // Which reading of a width was taken, and the field flags: no reader says.
    for (const char* member :
         {"type_name", "long_name", "nullable", "binary", "system", "autoincrement", "width_note"})
      field.erase(member);
  }
  return {{"records_in_header", table["records_in_header"]},
          {"header_size", table["header_size"]},
          {"record_size", table["record_size"]},
          {"records", table["records"]},
          {"last_update", table["last_update"]},
          {"fields", fields}};
}

// The README's command from a clean clone: the sample table by its path,
// through the built program, the names as given and as found.
TEST(RealTableDocuments, SampleTableByItsPath) {
  TempDir dir;
  for (const char* name : {"CUSTOMER.DBF", "CUSTOMER.CDX"}) {
    dir.write(std::string("examples/") + name, read_host_file(source_dir() + "/examples/" + name));
  }
  BinaryRequest request;
  request.args = {"--json", "examples/customer"};
  request.working_dir = dir.path();
  request.extra_env = {"TZ=UTC0"};
  const BinaryRun run = run_binary(request);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"examples"});  // no list file
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  const json document = json::parse(run.out);
  EXPECT_EQ(document, sample_document("examples/", modified_utc(dir / "examples/CUSTOMER.DBF")));
}

// What the walk over the collection met besides agreement, for the test's
// output.
struct Walk {
  std::size_t listed = 0;
  std::size_t not_read = 0;
  std::size_t tags_compared = 0;
  std::vector<std::string> unread_by_readers;
};

// The program's orders of each index file beside the table, tag by tag,
// against XBase::Index.
void compare_tags(const TempDir& dir, const json& document, Walk& walk) {
  std::map<std::string, std::map<std::string, std::string>> by_file;
  std::map<std::string, std::string> kind_of;
  for (const json& order : document["orders"]) {
    const std::string name = order["file"];
    kind_of[name] = order["index_kind"];
    const bool ntx = order["index_kind"] == "NTX";
    by_file[name][ntx ? "" : order["name"].get<std::string>()] =
        std::string(ntx                      ? ""
                    : order["for"].is_null() ? ""
                                             : order["for"].get<std::string>()) +
        "\t" + (order["unique"].get<bool>() ? "1" : "0") + "\t" +
        (order["descending"].get<bool>() ? "1" : "0");
  }
  for (const auto& [name, ours] : by_file) {
    SCOPED_TRACE(name);
    // The independent reader takes a single compact index for a compound one.
    if (kind_of[name] == "IDX") continue;
    // Of an NDX or MDX it reads other facts: the key (of an NDX, up to its
    // first blank), the key type and the unique flag.
    if (kind_of[name] == "NDX" || kind_of[name] == "MDX") {
      const bool ndx = kind_of[name] == "NDX";
      std::map<std::string, std::string> mine;
      for (const json& order : document["orders"]) {
        if (order["file"] != name) continue;
        const std::string type = order["key_type"];
        const std::string key = order["key"];
        mine[ndx ? "" : order["name"].get<std::string>()] =
            (ndx ? key.substr(0, key.find(' ')) : "") + "\t" +
            (ndx ? (type == "numeric" ? "1" : "0") : std::string(1, upper(type.substr(0, 1))[0])) +
            "\t" + (order["unique"].get<bool>() ? "1" : "0");
      }
      EXPECT_EQ(mine, xbase_dbase_index_tags(dir.path() + "/" + name));
      walk.tags_compared += mine.size();
      continue;
    }
    std::map<std::string, std::string> theirs;
    for (const auto& [tag, read] : xbase_index_tags(dir.path() + "/" + name)) {
      theirs[tag] = read.substr(read.find('\t') + 1);  // the key as stored: the listing's differs
    }
    EXPECT_EQ(ours, theirs);
    walk.tags_compared += ours.size();
  }
}

void check_table(const RealTable& table, const std::vector<std::string>& readers, bool xbase,
                 Walk& walk) {
  SCOPED_TRACE(table.relative);
  TempDir dir;
  const std::vector<std::string> copied = copy_with_companions(dir, table.path);
  const std::string file = table.path.filename().string();
  BinaryRequest request;
  request.args = {"--json", table.path.stem().string()};
  request.working_dir = dir.path();
  request.extra_env = {"TZ=UTC0"};
  const BinaryRun run = run_binary(request);

  const std::string bytes = read_host_file(table.path.string());
  const auto version = static_cast<std::uint8_t>(bytes[0]);
  const bool visual = version >= 0x30 && version <= 0x32;
  std::optional<std::string> cpg;
  for (const std::string& name : dir.names()) {
    if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".CPG") {
      cpg = read_host_file(dir.path() + "/" + name);
      while (!cpg->empty() && std::isspace(static_cast<unsigned char>(cpg->back())))
        cpg->pop_back();
    }
  }
  const report::NameCodePage names = report::choose_name_code_page(
      std::nullopt, cpg, bytes.size() > 29 ? static_cast<std::uint8_t>(bytes[29]) : 0);
  const ReaderAnswers<json> theirs =
      reader_answers<json>(table, readers, [&](const ReadStructure& read) {
        return expected_facts(read, visual, fs::file_size(table.path), names);
      });
  if (!readers.empty() && theirs.none_read()) {
    walk.unread_by_readers.push_back(table.relative + theirs.refusals);
  }
  // A table whose container is not among its companions is noted, and
  // listed all the same; so is a memo file or production index it names that
  // did not come with it.
  const std::string notice = testing::missing_container_notice(
      table.path.filename().string(), read_host_file(table.path.string()), dir.names());
  const bool quiet = only_notes_of_missing_files(run.err, copied) &&
                     (notice.empty() || run.err.find(notice) != std::string::npos);
  const bool clean = run.exit_code == 0 && quiet && json::accept(run.out);
  if (expect_not_read_yet(table, theirs,
                          clean ? std::optional(our_facts(json::parse(run.out))) : std::nullopt)) {
    ++walk.not_read;
    return;
  }

  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(quiet) << run.err;
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1);
  const json document = json::parse(run.out);
  ++walk.listed;
  // A memo file the document calls missing is one the notice named.
  const json& missing = document["table"]["memo_missing"];
  if (!missing.is_null()) {
    EXPECT_NE(run.err.find("NOTE: " + missing.get<std::string>() + ", the table's memo file"),
              std::string::npos)
        << run.err;
  }

  const json& facts = document["table"];
  EXPECT_EQ(facts["file"], file);
  EXPECT_EQ(facts["version"], version);
  EXPECT_TRUE(facts["kind"].is_string());
  EXPECT_EQ(facts["modified"], modified_utc(dir.path() + "/" + file));

  for (const auto& [reader, expected] : theirs.compared) {
    SCOPED_TRACE(reader);
    EXPECT_EQ(our_facts(document), expected);
  }
  if (xbase) compare_tags(dir, document, walk);
}

TEST(RealTableDocuments, EveryTableAgreesWithIndependentReaders) {
  const std::vector<std::string> readers = installed_table_readers();
  const bool xbase = xbase_index_installed();
  if (readers.empty() && !xbase) GTEST_SKIP() << "neither python3-dbfread nor libdbd-xbase-perl";
  const std::vector<RealTable> tables = real_tables();
  Walk walk;
  std::set<std::string> met;
  for (const RealTable& table : tables) {
    met.insert(table.relative);
    check_table(table, readers, xbase, walk);
  }
  for (const auto& [name, lacks] : tables_not_read_yet()) {
    EXPECT_TRUE(met.count(name)) << name
                                 << " is listed as not read yet but is not in the collection";
  }
  for (const auto& [entry, what] : reader_quirks()) {
    EXPECT_TRUE(met.count(entry.first))
        << entry.first << " is listed among the reader quirks but is not in the collection";
  }
  EXPECT_EQ(walk.listed + walk.not_read, tables.size());
  for (const std::string& line : walk.unread_by_readers) {
    std::cout << "read by neither independent reader: " << line << "\n";
  }
  if (xbase) {
    EXPECT_GE(walk.tags_compared, 40u);
  }
}

}  // namespace
}  // namespace korvide::testing
