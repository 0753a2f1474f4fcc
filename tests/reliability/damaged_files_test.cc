// Whole runs on damaged tables and damaged index files of each kind, every
// choice the failure report offers taken (and the ones it does not offer
// tried): the exact console text, the exit code and the files left behind.
#include <gtest/gtest.h>

#include "reliability/fixtures.h"

namespace korvide::testing::reliability {
namespace {

struct TableDamage {
  const char* what;
  std::function<void(std::string&)> damage;
};

const TableDamage kTableDamage[] = {
    {"header cut to 20 bytes", [](std::string& f) { dbf_damage::truncate(f, 20); }},
    {"header cut to 31 bytes", [](std::string& f) { dbf_damage::truncate(f, 31); }},
    {"empty file", [](std::string& f) { f.clear(); }},
    // Version bytes no kind has.
    {"version byte 0x05", [](std::string& f) { dbf_damage::version(f, 0x05); }},
    {"version byte 0x8D", [](std::string& f) { dbf_damage::version(f, 0x8D); }},
    {"version byte 0x00", [](std::string& f) { dbf_damage::version(f, 0x00); }},
    {"field type X", [](std::string& f) { dbf_damage::field_type(f, 1, 'X'); }},
    {"field type NUL", [](std::string& f) { dbf_damage::field_type(f, 3, '\0'); }},
    {"field type c", [](std::string& f) { dbf_damage::field_type(f, 3, 'c'); }},
    {"descriptors cut off", [](std::string& f) { dbf_damage::truncate(f, 32 + 32 + 10); }},
};

// Corruption of a table offers Quit alone: Retry and Default are not
// choices, so the question is put again until the user quits, or input
// ends. Nothing is created.
void expect_damaged_table_quits(const NamedWorld& world, const TableDamage& damage) {
  SCOPED_TRACE(std::string(world.what) + ": " + damage.what);
  const std::string message = std::string("Error ") +
                              (std::string(world.what) == "NTX" ? "DBFNTX" : "DBFCDX") +
                              "/1012  Corruption detected: CUST.DBF";
  const std::string trace = quit_trace(message, std::nullopt, {"TABLE_OPEN", "OPENFILE", "MAIN"});
  const std::pair<std::vector<const char*>, int> scripts[] = {
      {{"R", "D", "retry", "Q"}, 4},  // refused answers ask again; Q ends
      {{"D"}, 2},                     // then the end of input ends it
      {{}, 1},
  };
  for (const auto& [answers, questions] : scripts) {
    ProgramWorld w;
    world.setup(w.files());
    std::string bytes = *w.files().contents("CUST.DBF");
    damage.damage(bytes);
    w.files().put("CUST.DBF", bytes);
    w.files().put("CUST.STR", "an earlier listing");
    for (const char* a : answers) w.answer(a);
    EXPECT_EQ(w.run({"CUST"}), 1);
    EXPECT_EQ(w.console_text(), asked(message, std::nullopt, "Quit", questions) + trace);
    // Nothing is changed: the earlier listing keeps its name.
    EXPECT_EQ(w.file("CUST.STR"), "an earlier listing");
    EXPECT_FALSE(w.files().holds("CUST.Bak"));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

TEST(DamagedTable, OffersQuitOnlyUnderEveryDriver) {
  for (const NamedWorld& world : every_index_kind()) {
    for (const TableDamage& damage : kTableDamage) expect_damaged_table_quits(world, damage);
  }
}

// A damaged index file opens but cannot be read as an index: Quit and
// Default are offered, and Default lists the table without that file.
struct IndexDamage {
  const char* what;
  WorldSetup setup;
  std::string message;
  // Each report is raised inside these procedures, innermost first.
  std::vector<std::vector<std::string>> raised_in;
};

std::vector<IndexDamage> index_damage() {
  const std::string cdx_message = "Error DBFCDX/1012  Corruption detected: CUST.CDX";
  const std::vector<std::string> at_open = {"TABLE_OPEN", "OPENFILE", "MAIN"};
  const std::vector<std::string> at_add = {"ORDER_ADD", "OPENFILE", "MAIN"};
  auto damaged = [](WorldSetup setup, const char* path, std::function<void(std::string&)> hurt) {
    return [=](MemoryFileSystem& files) {
      setup(files);
      std::string bytes = *files.contents(path);
      hurt(bytes);
      files.put(path, bytes);
    };
  };
  return {
      // The structural index fails at the open, and once more when the
      // search finds it and attaches it by the table's name.
      {"CDX cut to its first 600 bytes",
       damaged(cdx_world, "CUST.CDX", [](std::string& b) { b.resize(600); }),
       cdx_message,
       {at_open, at_add}},
      {"CDX of nothing but 0xFF",
       damaged(cdx_world, "CUST.CDX", [](std::string& b) { b.assign(b.size(), '\xFF'); }),
       cdx_message,
       {at_open, at_add}},
      {"IDX of a layout that is not compact",
       [](MemoryFileSystem& files) {
         customers().put(files, "CUST");
         files.put("CUST.IDX", IdxBuilder().key("upper(name)").options(0x00).build());
       },
       "Error DBFCDX/1012  Corruption detected: CUST.IDX",
       {at_add}},
      {"IDX cut to 100 bytes",
       damaged(idx_world, "CUST.IDX", [](std::string& b) { b.resize(100); }),
       "Error DBFCDX/1012  Corruption detected: CUST.IDX",
       {at_add}},
      {"NTX with signature 9",
       [](MemoryFileSystem& files) {
         customers().put(files, "CUST");
         files.put("CUST.NTX", NtxBuilder().key("UPPER(NAME)").signature(9).build());
       },
       "Error DBFNTX/1012  Corruption detected: CUST.NTX",
       {at_add}},
      {"NTX cut to 500 bytes",
       damaged(ntx_world, "CUST.NTX", [](std::string& b) { b.resize(500); }),
       "Error DBFNTX/1012  Corruption detected: CUST.NTX",
       {at_add}},
  };
}

// A damaged file is asked about once, however many ways the run meets it
// (the structural index: by the open, then by its name), and once Default
// leaves it out a note names it with the reader's reason.
TEST(DamagedIndex, DefaultListsTheTableWithoutIt) {
  for (const IndexDamage& d : index_damage()) {
    SCOPED_TRACE(d.what);
    ProgramWorld w;
    d.setup(w.files());
    // Retry is no choice here: the question is put again.
    w.answers({"R", "D", "D", "D"});
    EXPECT_EQ(w.run({"CUST"}), 0);
    const std::string file = d.message.substr(d.message.rfind(' ') + 1);
    const std::string expected = asked(d.message, std::nullopt, "Quit, Default", 2) +
                                 "\r\nNOTE: " + file + " is no index that can be read (";
    EXPECT_TRUE(w.console().starts_with(expected)) << w.console();
    EXPECT_TRUE(w.console().ends_with("); its orders are not listed" + kRunEndsTheLine))
        << w.console();
    // The listing is the one of the table alone; the damaged file stays.
    WorldSetup bare = [](MemoryFileSystem& files) { customers().put(files, "CUST"); };
    EXPECT_TRUE(same_listing(undisturbed_listing(bare), w.file("CUST.STR")));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

TEST(DamagedIndex, QuitEndsTheRunWhereTheFileWasMet) {
  for (const IndexDamage& d : index_damage()) {
    SCOPED_TRACE(d.what);
    // Quit at the report; the structural index is not asked about again.
    for (std::size_t quit_at = 0; quit_at < 1; ++quit_at) {
      ProgramWorld w;
      d.setup(w.files());
      std::string expected;
      for (std::size_t i = 0; i < quit_at; ++i) {
        w.answer("d");
        expected += asked(d.message, std::nullopt, "Quit, Default");
      }
      w.answer("quit");
      expected += asked(d.message, std::nullopt, "Quit, Default") +
                  quit_trace(d.message, std::nullopt, d.raised_in[quit_at]);
      EXPECT_EQ(w.run({"CUST"}), 1);
      EXPECT_EQ(w.console_text(), expected);
      EXPECT_FALSE(w.files().holds("CUST.STR"));
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
  }
}

}  // namespace
}  // namespace korvide::testing::reliability
