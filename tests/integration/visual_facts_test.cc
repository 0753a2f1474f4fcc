// The facts a Visual FoxPro table keeps beyond the design's listing, in the
// document of real tables: the database container's long names, primary
// and candidate keys, field flags and autoincrement counters, the memo
// file's block size; and a table whose container is missing or damaged,
// still listed with a notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

using json = nlohmann::json;

const char* const kFoxpro = "infused-dbf/spec/fixtures/foxprodb/";

void copy_folder(const TempDir& dir, const std::string& folder,
                 const std::vector<std::string>& files) {
  for (const std::string& file : files) dir.write(file, read_host_file(realworld(folder + file)));
}

const std::vector<std::string> kFoxproFiles = {
    "FOXPRO-DB-TEST.DBC", "FOXPRO-DB-TEST.DCT", "FOXPRO-DB-TEST.DCX", "contacts.dbf",
    "contacts.CDX",       "contacts.FPT",       "types.dbf",          "types.CDX"};

json document_of(const TempDir& dir, const std::string& table, BinaryRun* run_out = nullptr) {
  const BinaryRun run = run_korvide({"--json", table}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  if (run_out != nullptr) *run_out = run;
  return json::parse(run.out);
}

TEST(VisualFacts, ContainerTableNamesAndKeys) {
  TempDir dir;
  copy_folder(dir, kFoxpro, kFoxproFiles);
  const std::vector<std::string> before = dir.names();
  BinaryRun run;
  const json contacts = document_of(dir, "contacts", &run);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(contacts["table"]["database"], "foxpro-db-test.dbc");
  EXPECT_EQ(contacts["table"]["database_file"], "FOXPRO-DB-TEST.DBC");
  EXPECT_EQ(contacts["table"]["long_name"], "contacts");
  // The short names stay; the long ones stand beside them, CONTACT_T2 too.
  const json& fields = contacts["fields"];
  ASSERT_EQ(fields.size(), 29u);
  EXPECT_EQ(fields[10]["name"], "COMPANY_NA");
  EXPECT_EQ(fields[10]["long_name"], "company_name");
  EXPECT_EQ(fields[20]["name"], "CONTACT_TY");
  EXPECT_EQ(fields[20]["long_name"], "contact_type_id");
  // No primary key, one candidate; the key as stored uses the long name.
  const json& orders = contacts["orders"];
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0]["type"], "candidate");
  EXPECT_EQ(orders[1]["type"], "regular");
  EXPECT_EQ(orders[1]["key_stored"], "contact_type_id");

  const json types = document_of(dir, "types");
  EXPECT_EQ(types["orders"][0]["name"], "TYPE_ID");
  EXPECT_EQ(types["orders"][0]["type"], "primary");
  // Reading the container wrote nothing beside it.
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(dir.read("FOXPRO-DB-TEST.DBC"),
            read_host_file(realworld(std::string(kFoxpro) + "FOXPRO-DB-TEST.DBC")));
}

TEST(VisualFacts, MissingOrDamagedContainer) {
  struct Case {
    const char* what;
    bool with_container;
    std::size_t memo_kept;  // bytes of the DCT kept; 0: the whole
    const char* problem;
  };
  const Case cases[] = {
      {"missing", false, 0, "it is missing"},
      {"its memo cut short", true, 100, "a property list lies beyond the container's memo file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    copy_folder(dir, kFoxpro, {"types.dbf", "types.CDX"});
    if (c.with_container) {
      copy_folder(dir, kFoxpro, {"FOXPRO-DB-TEST.DBC"});
      dir.write("FOXPRO-DB-TEST.DCT",
                read_host_file(realworld(std::string(kFoxpro) + "FOXPRO-DB-TEST.DCT"))
                    .substr(0, c.memo_kept));
    }
    BinaryRun run;
    const json types = document_of(dir, "types", &run);
    EXPECT_EQ(
        run.err,
        std::string("\r\nNOTE: TYPES.DBF: foxpro-db-test.dbc, the table's database container: ") +
            c.problem + "; its long names are not shown\r\n");
    EXPECT_EQ(types["table"]["database"], "foxpro-db-test.dbc");
    EXPECT_EQ(types["table"]["database_file"], nullptr);
    EXPECT_EQ(types["table"]["long_name"], nullptr);
    EXPECT_EQ(types["fields"][0]["long_name"], nullptr);
    EXPECT_EQ(types["fields"][0]["name"], "CONTACT_TY");
    // The tag is still a candidate by its own options byte.
    EXPECT_EQ(types["orders"][0]["type"], "candidate");
    // The listing is made all the same.
    const BinaryRun listing = run_korvide({"types"}, dir.path());
    EXPECT_EQ(listing.exit_code, 0);
    EXPECT_TRUE(dir.exists("types.STR"));
  }
}

TEST(VisualFacts, FieldFlagsAndMemoFigures) {
  TempDir dir;
  copy_folder(dir, "codebase/CodeBaseServer2020/development/cblinux/",
              {"table1.dbf", "table1.FPT", "table1.CDX"});
  copy_folder(dir, "infused-dbf/spec/fixtures/", {"dbase_31.dbf", "dbase_83.dbf", "dbase_83.dbt"});
  const json table1 = document_of(dir, "table1");
  struct Flags {
    const char* name;
    bool nullable, binary, system;
  };
  const Flags flags[] = {{"BIN1", false, true, false},     {"BIN2", true, true, false},
                         {"CHAR1", false, false, false},   {"CHAR2", true, false, false},
                         {"MEMOBIN1", false, true, false}, {"MEMO2", true, false, false},
                         {"_NULLFLAGS", false, true, true}};
  for (const Flags& f : flags) {
    SCOPED_TRACE(f.name);
    const auto field = std::find_if(table1["fields"].begin(), table1["fields"].end(),
                                    [&](const json& row) { return row["name"] == f.name; });
    ASSERT_NE(field, table1["fields"].end());
    EXPECT_EQ((*field)["nullable"], f.nullable);
    EXPECT_EQ((*field)["binary"], f.binary);
    EXPECT_EQ((*field)["system"], f.system);
    EXPECT_EQ((*field)["autoincrement"], nullptr);
  }
  // Tags over the nullable fields have nullable keys.
  for (const json& order : table1["orders"]) {
    const std::string name = order["name"];
    EXPECT_EQ(order["nullable_key"], name.find('2') != std::string::npos) << name;
  }
  // The key as stored, beside the listing's normalised key.
  EXPECT_EQ(table1["orders"][8]["key_stored"], "Table1.bin1");
  EXPECT_EQ(table1["orders"][8]["key"], "TABLE1->BIN1");
  EXPECT_EQ(table1["table"]["memo_block_size"], 64);
  EXPECT_EQ(table1["table"]["memo_size"], 2048);

  // PRODUCTID counts on from 78 (its records hold 1 to 77) by 1.
  const json dbase_31 = document_of(dir, "dbase_31");
  EXPECT_EQ(dbase_31["fields"][0]["name"], "PRODUCTID");
  EXPECT_EQ(dbase_31["fields"][0]["autoincrement"], json::parse(R"({"next": 78, "step": 1})"));
  EXPECT_EQ(dbase_31["fields"][1]["autoincrement"], nullptr);

  const json dbase_83 = document_of(dir, "dbase_83");
  EXPECT_EQ(dbase_83["table"]["memo_block_size"], 512);
  EXPECT_EQ(dbase_83["table"]["memo_size"], 40387);
}

}  // namespace
}  // namespace korvide::testing

namespace korvide::testing {
namespace {

TEST(VisualFacts, ContainerNamedAsTheTableItIs) {
  TempDir dir;
  copy_folder(dir, kFoxpro, {"FOXPRO-DB-TEST.DBC", "FOXPRO-DB-TEST.DCT", "FOXPRO-DB-TEST.DCX"});
  const std::vector<std::string> before = dir.names();
  for (const char* word : {"FOXPRO-DB-TEST.DBC", "foxpro-db-test.dbc"}) {
    SCOPED_TRACE(word);
    const BinaryRun run = run_korvide({word, "/o", "/u"}, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Titled as the file it is, its fields and its DCX tags listed.
    EXPECT_NE(run.out.find("═ FOXPRO-DB-.DBC ═"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   4  OBJECTNAME Character   128"), std::string::npos);
    EXPECT_NE(run.out.find("   OBJECTNAME    Str(Parentid)+objecttype+lower(Objectname)"),
              std::string::npos);
    EXPECT_NE(run.out.find("   OBJECTTYPE    Str(Parentid)+objecttype"), std::string::npos);
  }
  const json document = document_of(dir, "FOXPRO-DB-TEST.DBC");
  EXPECT_EQ(document["table"]["file"], "FOXPRO-DB-TEST.DBC");
  EXPECT_EQ(document["table"]["memo"], "FOXPRO-DB-TEST.DCT");
  EXPECT_EQ(document["table"]["memo_block_size"], 64);
  EXPECT_EQ(document["orders"][0]["file"], "FOXPRO-DB-TEST.DCX");
  // Listed to its own list file beside it, nothing else written.
  const BinaryRun listing = run_korvide({"FOXPRO-DB-TEST.DBC"}, dir.path());
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  std::vector<std::string> after = before;
  after.push_back("FOXPRO-DB-TEST.STR");
  std::sort(after.begin(), after.end());
  std::vector<std::string> now = dir.names();
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, after);
  for (const std::string& file : before)
    EXPECT_EQ(dir.read(file), read_host_file(realworld(std::string(kFoxpro) + file))) << file;
}

TEST(VisualFacts, ContainerFilesAreNeverAListFile) {
  // A list file named like a container's files is refused as one named
  // like an index is.
  const auto run_with = [](const std::string& list_file) {
    TempDir dir;
    copy_folder(dir, kFoxpro, {"types.dbf", "types.CDX"});
    BinaryRun run = run_korvide({"types", "/o" + list_file}, dir.path(), "Q\n");
    run.err += dir.exists(list_file) ? "[made]" : "[not made]";
    return run;
  };
  const BinaryRun index = run_with("OUT.CDX");
  EXPECT_NE(index.exit_code, 0);
  for (const char* ext : {".DBC", ".DCT", ".DCX", ".dbc"}) {
    SCOPED_TRACE(ext);
    const BinaryRun run = run_with(std::string("OUT") + ext);
    EXPECT_EQ(run.exit_code, index.exit_code);
    std::string expected = index.err;
    for (std::size_t at = expected.find("OUT.CDX"); at != std::string::npos;
         at = expected.find("OUT.CDX", at + 1))
      expected.replace(at, 7, std::string("OUT") + ext);
    EXPECT_EQ(run.err, expected);
  }
}

}  // namespace
}  // namespace korvide::testing

namespace korvide::testing {
namespace {

// A table in its container lists its fields by their long names, in the
// list file (as the container's bytes) and in the text form alike, the name
// cell as wide as the longest (contacts_interests, 18 columns); a table
// whose container is missing keeps the design's rows.
TEST(VisualFacts, LongNamesInTheListing) {
  TempDir dir;
  copy_folder(dir, kFoxpro, kFoxproFiles);
  ASSERT_EQ(run_korvide({"contacts"}, dir.path()).exit_code, 0);
  const std::string listing = dir.read("contacts.STR");
  const BinaryRun text = run_korvide({"contacts", "/u", "/o"}, dir.path());
  ASSERT_EQ(text.exit_code, 0) << text.err;
  for (const char* row :
       {"   #  Name               Type      Width Dec", "  11  company_name       Character    50",
        "  21  contact_type_id    Integer       4", "  29  contacts_interests Character   254"}) {
    EXPECT_NE(listing.find(row), std::string::npos) << row;
    EXPECT_NE(text.out.find(row), std::string::npos) << row;
  }
  EXPECT_EQ(listing.find("COMPANY_NA"), std::string::npos);

  TempDir alone;
  copy_folder(alone, kFoxpro, {"contacts.dbf", "contacts.CDX", "contacts.FPT"});
  ASSERT_EQ(run_korvide({"contacts"}, alone.path()).exit_code, 0);
  EXPECT_NE(alone.read("contacts.STR").find("  11  COMPANY_NA Character    50"), std::string::npos);
}

}  // namespace
}  // namespace korvide::testing
