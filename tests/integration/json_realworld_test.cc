// Every real table of the collection, with the index files and memo file
// that share its name, as the built program's JSON document: compared field
// by field with python3-dbfread and tag by tag (FOR condition, unique and
// descending flags) with XBase::Index, each skipped when not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/independent_readers.h"
#include "support/paths.h"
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

struct RealTable {
  std::string relative;  // below the collection
  fs::path path;
};

std::vector<RealTable> real_tables() {
  std::vector<RealTable> tables;
  const fs::path root = realworld("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && upper(entry.path().extension().string()) == ".DBF") {
      tables.push_back({fs::relative(entry.path(), root).string(), entry.path()});
    }
  }
  std::sort(tables.begin(), tables.end(),
            [](const RealTable& a, const RealTable& b) { return a.relative < b.relative; });
  return tables;
}

// The table and every file beside it of the same base name, in `dir`.
void copy_with_companions(const TempDir& dir, const fs::path& table) {
  const std::string base = upper(table.stem().string());
  for (const auto& entry : fs::directory_iterator(table.parent_path())) {
    if (entry.is_regular_file() && upper(entry.path().stem().string()) == base) {
      dir.write(entry.path().filename().string(), read_host_file(entry.path().string()));
    }
  }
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

// The program's rules over what the table holds: widths of D, L and M
// fixed (a Visual FoxPro memo field's is its own), decimals only for N and F.
json expected_field(long number, const std::string& line, bool visual) {
  std::istringstream in(line);
  std::string name, type;
  long length = 0, decimals = 0;
  in >> name >> type >> length >> decimals;
  if (type == "D") length = 8;
  if (type == "L") length = 1;
  if (type == "M" && !visual) length = 10;
  if (type != "N" && type != "F") decimals = 0;
  return {{"number", number},
          {"name", name},
          {"type", type},
          {"width", length},
          {"decimals", decimals}};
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

TEST(RealTableDocuments, EveryTableAgreesWithIndependentReaders) {
  const bool dbfread = dbfread_installed();
  const bool xbase = xbase_index_installed();
  if (!dbfread && !xbase) GTEST_SKIP() << "neither python3-dbfread nor libdbd-xbase-perl";
  std::size_t listed = 0;
  std::size_t tags_compared = 0;
  for (const RealTable& table : real_tables()) {
    SCOPED_TRACE(table.relative);
    TempDir dir;
    copy_with_companions(dir, table.path);
    const std::string file = table.path.filename().string();
    BinaryRequest request;
    request.args = {"--json", table.path.stem().string()};
    request.working_dir = dir.path();
    request.extra_env = {"TZ=UTC0"};
    const BinaryRun run = run_binary(request);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.find('\n'), run.out.size() - 1);
    const json document = json::parse(run.out);
    ++listed;

    const json& facts = document["table"];
    EXPECT_EQ(facts["file"], file);
    const auto version = static_cast<std::uint8_t>(read_host_file(table.path.string())[0]);
    EXPECT_EQ(facts["version"], version);
    EXPECT_TRUE(facts["kind"].is_string());
    EXPECT_EQ(facts["modified"], modified_utc(dir.path() + "/" + file));

    if (dbfread) {
      std::istringstream lines(dbfread_structure(table.path.string()));
      std::string head;
      std::getline(lines, head);
      std::istringstream figures(head);
      long stored = 0, header = 0, record = 0;
      std::string date;
      figures >> stored >> header >> record >> date;
      EXPECT_EQ(facts["records_in_header"], stored);
      EXPECT_EQ(facts["header_size"], header);
      EXPECT_EQ(facts["record_size"], record);
      EXPECT_EQ(facts["records"], (static_cast<long>(fs::file_size(table.path)) - header) / record);
      EXPECT_EQ(facts["last_update"], date == "None" ? json(nullptr) : json(date));
      json fields = json::array();
      for (std::string line; std::getline(lines, line);) {
        fields.push_back(expected_field(static_cast<long>(fields.size()) + 1, line,
                                        version >= 0x30 && version <= 0x32));
      }
      json ours = document["fields"];
      for (json& field : ours) field.erase("type_name");
      EXPECT_EQ(ours, fields);
    }

    if (xbase) {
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
        std::map<std::string, std::string> theirs;
        for (const auto& [tag, read] : xbase_index_tags(dir.path() + "/" + name)) {
          theirs[tag] =
              read.substr(read.find('\t') + 1);  // the key as stored: the listing's differs
        }
        EXPECT_EQ(ours, theirs);
        tags_compared += ours.size();
      }
    }
  }
  EXPECT_EQ(listed, real_tables().size());
  if (xbase) {
    EXPECT_GE(tags_compared, 40u);
  }
}

}  // namespace
}  // namespace korvide::testing
