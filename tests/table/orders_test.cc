// Attaching index files under both drivers and the order catalogue: the
// structural index, the bare-name test, the second open attempt, numbering,
// selection, names and keys, and every failure of an attach.
#include <gtest/gtest.h>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/ndx_builder.h"
#include "support/ntx_builder.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

using testing::CdxBuilder;
using testing::DbfBuilder;
using testing::IdxBuilder;
using testing::NdxBuilder;
using testing::NtxBuilder;

// Drives a WorkArea through TABLE_OPEN, ORDER_ADD and ORDER_SELECT and checks the resulting order
// catalogue, console text and open attempts. Files go in before TABLE_OPEN, because the compact
// driver attaches the structural CDX during that call; refusals and answers must be set before the
// call that meets them. Orders are numbered from 1 across the attached files, and a failed attach
// leaves the catalogue as it was. An index held by another user (error 32) makes ORDER_ADD return
// false and raises OPEN_FAILED without a question, while other failures ask the user.
DbfBuilder table() { return DbfBuilder().field("NAME", 'C', 20).field("CITY", 'C', 15).records(2); }

// Tags created as NAME, CITY, ZIP: their alphabetical order differs.
std::string cust_cdx() {
  // The keys are stored raw so that the listing shows what the driver makes of them: blanks fold,
  // cust.name becomes CUST->NAME, and the quoted 'a.b  c' keeps its period and both blanks.
  return CdxBuilder()
      .tag("NAME", "upper(cust.name)  +  city")
      .tag("CITY", "city")
      .tag("ZIP", "zip .and. 'a.b  c'")
      .build();
}

TEST(Orders, StructuralIndexAttachedAtOpenInCreationOrder) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.console(), "");
  // No order is selected after the open.
  EXPECT_EQ(w.area.ORDER_NAME(), "");
  // Without a number, ORDER_KEY asks for the selected order, hence the empty text although three
  // orders exist.
  EXPECT_EQ(w.area.ORDER_KEY(), "");
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"NAME", "UPPER(CUST->NAME) + CITY"},
                                                 {"CITY", "CITY"},
                                                 {"ZIP", "ZIP .AND. 'a.b  c'"}}));
  EXPECT_EQ(w.writes(), 0);
}

TEST(Orders, NoStructuralIndexUnderNtx) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_EQ(w.area.ORDER_KEY(1), "");
  // An empty order list alone could also mean a failed attach; no attempt at all shows that this
  // driver does not look for the file.
  EXPECT_EQ(w.opens_of("CUST.CDX"), 0);
}

// The match uses the bare name: case, drive and directory are ignored, so DATA\CUST and
// ./other/Cust both count as the attached CUST.CDX, though they point elsewhere.
TEST(Orders, SecondAttachOfTheStructuralIndexAddsNothing) {
  for (const char* again :
       {"CUST", "CUST.CDX", "cust.cdx", "DATA\\CUST", "./other/Cust", "C:CUST.CDX"}) {
    TableWorld w;
    table().put(w.files(), "CUST");
    w.files().put("CUST.CDX", cust_cdx());
    w.area.TABLE_OPEN("DBFCDX", "CUST");
    // Drops the events of the table open, so the check below sees what the second attach does.
    w.calls().clear_events();
    EXPECT_TRUE(w.area.ORDER_ADD(again)) << again;
    // No event at all means that the decision falls on the name before a file is opened.
    EXPECT_TRUE(w.calls().events().empty()) << again;
    // The index has three orders, so a second copy would show as number 4.
    EXPECT_EQ(w.area.ORDER_KEY(4), "") << again;
    // The re-attach selects the structural index's first order.
    EXPECT_EQ(w.area.ORDER_NAME(), "NAME") << again;
  }
}

TEST(Orders, StructuralIndexHeldOrRefusedIsSilent) {
  // During TABLE_OPEN a held, a refused and a missing structural index are treated alike: no
  // report, no OPEN_FAILED, and a usable table with both fields. ORDER_ADD does report errors 5
  // and 2.
  for (int error : {32, 5, 2}) {
    TableWorld w;
    table().put(w.files(), "CUST");
    w.files().put("CUST.CDX", cust_cdx());
    w.calls().refuse_opens("CUST.CDX", error);
    w.area.TABLE_OPEN("DBFCDX", "CUST");
    EXPECT_EQ(w.console(), "") << error;
    EXPECT_FALSE(w.area.OPEN_FAILED()) << error;
    EXPECT_EQ(w.area.FIELD_LIST().size(), 2u) << error;
    EXPECT_EQ(w.area.ORDER_KEY(1), "") << error;
  }
}

TEST(Orders, UnreadableStructuralIndex) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", std::string(100, 'x'));
  w.answer({"R", "D"});  // Retry is not offered
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  // R is not among the choices, so the prompt is written a second time and D is taken from there.
  EXPECT_EQ(w.console(), report_text("Error DBFCDX/1012  Corruption detected: CUST.CDX",
                                     std::nullopt, "Quit, Default") +
                             "\r\nQuit, Default? ");
  // Default: the table is open without it.
  EXPECT_EQ(w.area.TABLE_ALIAS(), "CUST");
  EXPECT_EQ(w.area.ORDER_KEY(1), "");

  // With no answers queued the prompt ends the run with exit code 1. The trace names TABLE_OPEN,
  // since the structural index is attached inside it.
  TableWorld q;
  table().put(q.files(), "CUST");
  q.files().put("CUST.CDX", std::string(100, 'x'));
  EXPECT_EQ(q.run([&] { q.area.TABLE_OPEN("DBFCDX", "CUST"); }), 1);
  EXPECT_NE(q.console().find("Called from TABLE_OPEN("), std::string::npos);
}

TEST(Orders, SingleCompactIndexUnderACdxName) {
  TableWorld w;
  table().put(w.files(), "STUDENT");
  // The bytes are those of a single index although the name says CDX. The order then has no tag
  // name and is called after the file.
  w.files().put("STUDENT.CDX", IdxBuilder().key("lname+fname").build());
  w.area.TABLE_OPEN("DBFCDX", "STUDENT");
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"STUDENT", "LNAME+FNAME"}}));
}

// The table has no structural index in these cases, so `orders` is everything the one ORDER_ADD
// brought in.
struct AddCase {
  const char* what;
  std::vector<std::pair<const char*, std::string>> files;  // beside the table
  const char* name;                                        // given to ORDER_ADD
  std::vector<Listed> orders;
  const char* opened;  // the name of the open that worked
  friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }
};

class CompactAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(CompactAdd, OpensTheRightFile) {
  const AddCase& c = GetParam();
  TableWorld w;
  table().put(w.files(), "CUST");
  for (const auto& [path, bytes] : c.files) w.files().put(path, bytes);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_TRUE(w.area.ORDER_ADD(c.name));
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(listed(w.area), c.orders);
  // Names the attempt that succeeded, spelled as the driver built it: idx/orders opens as
  // "idx/orders.IDX", although the file is stored as idx/Orders.idx. Earlier misses are not
  // checked here.
  EXPECT_EQ(w.opens_of(c.opened), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CompactAdd,
    ::testing::Values(AddCase{"a bare name opens the IDX first",
                              {{"ORDERS.IDX", IdxBuilder().key("ordno").build()},
                               {"ORDERS.CDX", CdxBuilder().tag("X", "x").build()}},
                              "ORDERS",
                              {{"ORDERS", "ORDNO"}},
                              "ORDERS.IDX"},
                      AddCase{
                          "a bare name falls back on the CDX",
                          {{"ORDERS.CDX",
                            CdxBuilder().tag("ORDNO", "ordno").tag("DATE", "dtos(date)").build()}},
                          "ORDERS",
                          {{"ORDNO", "ORDNO"}, {"DATE", "DTOS(DATE)"}},
                          "ORDERS.CDX"},
                      AddCase{"an IDX name falls back on the CDX",
                              {{"X.CDX", CdxBuilder().tag("T", "t").build()}},
                              "X.IDX",
                              {{"T", "T"}},
                              "X.CDX"},
                      AddCase{"directory part and lower case",
                              {{"idx/Orders.idx", IdxBuilder().key("a.b").build()}},
                              "idx/orders",
                              {{"ORDERS", "A->B"}},
                              "idx/orders.IDX"},
                      AddCase{"IDX base names are cut to 10",
                              {{"LONGINDEXNAME.IDX", IdxBuilder().key("k").build()}},
                              "LONGINDEXNAME.IDX",
                              {{"LONGINDEXN", "K"}},
                              "LONGINDEXNAME.IDX"},
                      AddCase{"another extension is opened as given",
                              {{"KEYS.TAG", IdxBuilder().key("k").build()}},
                              "KEYS.TAG",
                              {{"KEYS", "K"}},
                              "KEYS.TAG"},
                      // A format's own extension is read by that format's
                      // reader; an NDX keeps its key as stored.
                      AddCase{"an NDX is read as one",
                              {{"KEYS.NDX", NdxBuilder().key("k").build()}},
                              "KEYS.NDX",
                              {{"KEYS", "k"}},
                              "KEYS.NDX"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The name asks for an IDX, so the attached file is met only as the fallback name. That still
// counts as success, and number 4 stays empty.
TEST(Orders, FallbackToAnAttachedCdxAddsNothing) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_TRUE(w.area.ORDER_ADD("CUST.IDX"));  // no CUST.IDX; CUST.CDX is attached
  EXPECT_EQ(w.area.ORDER_KEY(4), "");
  EXPECT_EQ(w.console(), "");
}

TEST(Orders, NumberingAcrossFilesAndTheSelectionRule) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.files().put("ARCH.CDX", CdxBuilder().tag("OLD", "old").tag("GONE", "gone").build());
  // Gives an order with the same name as a tag of CUST.CDX. Names may repeat, and the number tells
  // the orders apart.
  w.files().put("ZIP.IDX", IdxBuilder().key("zip").build());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  // Orders existed but none was selected: the new file's first order is.
  EXPECT_TRUE(w.area.ORDER_ADD("ARCH.CDX"));
  EXPECT_EQ(w.area.ORDER_NAME(), "OLD");
  // A selection is kept.
  EXPECT_TRUE(w.area.ORDER_ADD("ZIP"));
  EXPECT_EQ(w.area.ORDER_NAME(), "OLD");
  // Numbers run on in attach order: 1 to 3 from CUST.CDX, 4 and 5 from ARCH.CDX, 6 from ZIP.IDX.
  // Within a file the creation order holds, so OLD stays before GONE.
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"NAME", "UPPER(CUST->NAME) + CITY"},
                                                 {"CITY", "CITY"},
                                                 {"ZIP", "ZIP .AND. 'a.b  c'"},
                                                 {"OLD", "OLD"},
                                                 {"GONE", "GONE"},
                                                 {"ZIP", "ZIP"}}));
}

// The compact driver raises its tag names as it lists them. For a
// double-byte page the forms that decode them ask for the same texts with
// the second byte of each pair kept: GBK 價 is 83 72, raised 83 52 (僐).
TEST(Orders, TagNamesRaisedAndByCodePageTheirPairsKept) {
  TableWorld w;
  table().put(w.files(), "CUST");
  // The pair stands bare in the tag name but inside quotes in the key, because quoted text is left
  // alone and bare text is raised.
  w.files().put("CUST.CDX", CdxBuilder()
                                .tag("byname", "upper(name)")
                                .tag("\x83\x72", "name + '\x83\x72' + \"x\x83\x72")
                                .build());
  w.files().put("ZIP.IDX", IdxBuilder().key("zip+\x83\x72").build());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  ASSERT_TRUE(w.area.ORDER_ADD("ZIP"));
  // The listing raises byte by byte, and 72 is the letter r, so the bare pair turns into 83 52.
  // The quoted pairs come through unchanged.
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"BYNAME", "UPPER(NAME)"},
                                                 {"\x83\x52", "NAME + '\x83\x72' + \"x\x83\x72"},
                                                 {"ZIP", "ZIP+\x83\x52"}}));
  // By a single-byte page the texts are the listing's.
  for (long order = 1; order <= 3; ++order) {
    // ORDER_NAME takes no number, so each order has to be selected before its texts can be
    // compared.
    w.area.ORDER_SELECT(order);
    EXPECT_EQ(w.area.order_texts(order, 437)->name, w.area.ORDER_NAME());
    EXPECT_EQ(w.area.order_texts(order, 1252)->key, w.area.ORDER_KEY());
  }
  // Page 936 is double-byte, so the second byte is taken as part of a character and not raised,
  // while the ASCII letters of ZIP still are.
  EXPECT_EQ(w.area.order_texts(2, 936)->name, "\x83\x72");
  EXPECT_EQ(w.area.order_texts(3, 936)->key, "ZIP+\x83\x72");
  EXPECT_FALSE(w.area.order_texts(4, 936));
  // Order 3 is selected at this point, so 0 does not stand for the selected order here, as it does
  // in ORDER_KEY(0).
  EXPECT_FALSE(w.area.order_texts(0, 936));

  // The NTX driver keeps names and keys as stored.
  TableWorld n;
  table().put(n.files(), "CUST");
  n.files().put("CITY.NTX", NtxBuilder().key("city+\x83\x72").tag_name("b\x83\x72").build());
  n.area.TABLE_OPEN("DBFNTX", "CUST");
  ASSERT_TRUE(n.area.ORDER_ADD("CITY"));
  // Nothing was raised in the first place: the listing and the text by code page agree, lower case
  // included.
  EXPECT_EQ(listed(n.area), (std::vector<Listed>{{"b\x83\x72", "city+\x83\x72"}}));
  EXPECT_EQ(n.area.order_texts(1, 936)->name, "b\x83\x72");
}

// There is no structural index, so the catalogue is empty at the first attach. A becomes selected,
// and the attach of B must leave that selection alone.
TEST(Orders, FirstOrderIsSelectedWhenThereWereNone) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("A.IDX", IdxBuilder().key("a").build());
  w.files().put("B.IDX", IdxBuilder().key("b").build());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  w.area.ORDER_ADD("A");
  EXPECT_EQ(w.area.ORDER_NAME(), "A");
  w.area.ORDER_ADD("B");
  EXPECT_EQ(w.area.ORDER_NAME(), "A");
}

TEST(Orders, KeySelectAndNameBounds) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.area.ORDER_KEY(4), "");
  EXPECT_EQ(w.area.ORDER_KEY(100), "");
  // A number below the range gives empty text, just like one above it, and nothing is reported.
  EXPECT_EQ(w.area.ORDER_KEY(-1), "");
  EXPECT_EQ(w.area.ORDER_KEY(2), "CITY");

  EXPECT_EQ(w.area.ORDER_SELECT(2), "");  // none was selected
  // Zero means the selected order, which is number 2 after the line above.
  EXPECT_EQ(w.area.ORDER_KEY(0), "CITY");
  EXPECT_EQ(w.area.ORDER_SELECT(5), "CITY");  // out of range: nothing changes
  EXPECT_EQ(w.area.ORDER_NAME(), "CITY");
  EXPECT_EQ(w.area.ORDER_SELECT(-2), "CITY");
  EXPECT_EQ(w.area.ORDER_NAME(), "CITY");
  // ORDER_SELECT returns the name selected before the call. So this one returns CITY while moving
  // to ZIP, and the next one returns ZIP.
  EXPECT_EQ(w.area.ORDER_SELECT(3), "CITY");
  // Zero is a valid choice that clears the selection, unlike 5 and -2, which leave it in place.
  EXPECT_EQ(w.area.ORDER_SELECT(0), "ZIP");
  EXPECT_EQ(w.area.ORDER_NAME(), "");
  EXPECT_EQ(w.area.ORDER_KEY(), "");
  EXPECT_EQ(w.console(), "");
}

TEST(Orders, NoOrders) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.area.ORDER_KEY(1), "");
  EXPECT_EQ(w.area.ORDER_KEY(), "");
  // With an empty catalogue even 1 is out of range, so nothing becomes selected.
  EXPECT_EQ(w.area.ORDER_SELECT(1), "");
  EXPECT_EQ(w.area.ORDER_NAME(), "");
}

// --- Attach failures under DBFCDX.

TEST(OrderAddFailure, SecondAttemptIsTheOneReported) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("X.IDX", IdxBuilder().key("x").build());
  // The first attempt fails with 5 and the fallback with 2, so the number in the report shows
  // which of the two it describes.
  w.calls().refuse_opens("X.IDX", 5);
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("X.IDX"));
  EXPECT_EQ(w.console(),
            report_text("Error DBFCDX/1003  Open error: X.CDX", 2, "Quit, Retry, Default"));
  EXPECT_EQ(w.opens_of("X.IDX"), 1);
  EXPECT_EQ(w.opens_of("X.CDX"), 1);
  // The flag is kept for held files. A failure that was reported and answered leaves it clear.
  EXPECT_FALSE(w.area.OPEN_FAILED());
}

TEST(OrderAddFailure, SameNameTriedTwice) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("KEYS.NDX"));
  // This extension has no other name to fall back on, so the second attempt repeats the first. The
  // user is still asked just once.
  EXPECT_EQ(w.opens_of("KEYS.NDX"), 2);
  EXPECT_EQ(w.console(),
            report_text("Error DBFCDX/1003  Open error: KEYS.NDX", 2, "Quit, Retry, Default"));
}

TEST(OrderAddFailure, DefaultKeepsWhatIsAttached) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("CUST.CDX", cust_cdx());
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  // Selects something other than the first order, so a failed attach that reset the selection
  // would be noticed.
  w.area.ORDER_SELECT(2);
  EXPECT_FALSE(w.area.ORDER_ADD("NONE"));
  EXPECT_EQ(w.area.ORDER_NAME(), "CITY");
  EXPECT_EQ(listed(w.area).size(), 3u);
}

TEST(OrderAddFailure, RetryAttachesOnceTheFileIsThere) {
  TableWorld w;
  table().put(w.files(), "CUST");
  // The file appears only when the prompt is answered, so the first round has to miss it and the
  // retry has to find it.
  w.answer_after("R", [&] { w.files().put("LATE.CDX", CdxBuilder().tag("LATE", "late").build()); });
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_TRUE(w.area.ORDER_ADD("LATE"));
  // One miss and one success: Retry opens the file anew instead of reusing the earlier result.
  EXPECT_EQ(w.opens_of("LATE.CDX"), 2);
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"LATE", "LATE"}}));
}

TEST(OrderAddFailure, QuitNamesOrderAdd) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  w.answer({"Q"});
  EXPECT_EQ(w.run([&] { w.area.ORDER_ADD("NONE"); }), 1);
  // The trace must follow the message directly, with ORDER_ADD as its first entry, so the failure
  // is charged to the attach and not to a helper below it.
  EXPECT_NE(w.console().find(
                "Error DBFCDX/1003  Open error: NONE.CDX (DOS Error 2) \r\nCalled from ORDER_ADD("),
            std::string::npos)
      << w.console();
}

// A held first attempt outweighs the missing fallback, whereas error 5 in the same place is
// replaced by the fallback's error and reported.
TEST(OrderAddFailure, HeldIndexIsNeverReported) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("A.IDX", IdxBuilder().key("a").build());
  w.files().put("B.IDX", IdxBuilder().key("b").build());
  w.calls().refuse_opens("A.IDX", 32);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  // Held, and its fallback name A.CDX missing: still no report.
  EXPECT_FALSE(w.area.ORDER_ADD("A.IDX"));
  // The flag tells a held index apart from a failure the user answered with Default; both return
  // false.
  EXPECT_TRUE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
  // The next attach clears the flag.
  EXPECT_TRUE(w.area.ORDER_ADD("B.IDX"));
  EXPECT_FALSE(w.area.OPEN_FAILED());
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"B", "B"}}));
}

// The reverse order of events: X.IDX is missing and X.CDX is held. Being held at the second
// attempt is enough to silence the report.
TEST(OrderAddFailure, HeldFallbackIsNeverReported) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("X.CDX", CdxBuilder().tag("T", "t").build());
  w.calls().refuse_opens("X.CDX", 32);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("X"));
  EXPECT_TRUE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
}

// Shared by the compact and the NTX suites. PrintTo shows the description, as the bytes would
// swamp a failure message.
struct Unreadable {
  const char* what;
  std::string bytes;
  friend void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.what; }
};

class UnreadableCompact : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableCompact, CorruptionDetectedQuitOrDefault) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("BAD.IDX", GetParam().bytes);
  w.files().put("GOOD.IDX", IdxBuilder().key("good").build());
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("BAD"));
  // The file did open, so no fallback is tried: the report names BAD.IDX and not BAD.CDX, and
  // Retry is not offered.
  EXPECT_EQ(w.console(), report_text("Error DBFCDX/1012  Corruption detected: BAD.IDX",
                                     std::nullopt, "Quit, Default"));
  // The search goes on with the next file.
  EXPECT_TRUE(w.area.ORDER_ADD("GOOD"));
  EXPECT_EQ(listed(w.area), (std::vector<Listed>{{"GOOD", "GOOD"}}));

  // Quit ends the run, so it needs a world of its own.
  TableWorld q;
  table().put(q.files(), "CUST");
  q.files().put("BAD.IDX", GetParam().bytes);
  q.area.TABLE_OPEN("DBFCDX", "CUST");
  q.answer({"Q"});
  EXPECT_EQ(q.run([&] { q.area.ORDER_ADD("BAD"); }), 1);
  EXPECT_NE(q.console().find("Called from ORDER_ADD("), std::string::npos);
}

// The cases vary length as well as content: nothing at all, plain text, a header cut at 600 bytes,
// and a full-length index whose options byte is cleared, so that it no longer counts as compact.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableCompact,
    ::testing::Values(Unreadable{"empty", ""}, Unreadable{"text", std::string(2000, 'a')},
                      Unreadable{"cut header", IdxBuilder().key("k").build().substr(0, 600)},
                      Unreadable{"not compact", IdxBuilder().key("k").options(0x00).build()}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- DBFNTX.

struct NtxCase {
  const char* path;   // where the file lies
  const char* given;  // the name given to ORDER_ADD
  std::string bytes;
  Listed order;
  friend void PrintTo(const NtxCase& c, std::ostream* os) { *os << c.path; }
};

class NtxOrders : public ::testing::TestWithParam<NtxCase> {};

TEST_P(NtxOrders, NameAndKey) {
  const NtxCase& c = GetParam();
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put(c.path, c.bytes);
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_TRUE(w.area.ORDER_ADD(c.given));
  EXPECT_EQ(w.console(), "");
  // An NTX file yields exactly one order, so the whole list is that one entry.
  EXPECT_EQ(listed(w.area), std::vector<Listed>{c.order});
}

// A stored tag name wins and keeps its case, as ByName does; without one the base name is used in
// capitals, so custname.ntx gives CUSTNAME. Both are cut to ten characters: ELEVENCHARS becomes
// ELEVENCHAR and VERYLONGNAME becomes VERYLONGNA. Signature 3 is accepted, whereas 5 is refused
// further below.
INSTANTIATE_TEST_SUITE_P(
    Files, NtxOrders,
    ::testing::Values(
        NtxCase{"c:/data/custname.ntx",
                "c:\\data\\custname.ntx",
                NtxBuilder().key("name").build(),
                {"CUSTNAME", "name"}},
        NtxCase{"CUSTNAME.NTX",
                "CUSTNAME",
                NtxBuilder().key("NAME").tag_name("BYNAME").build(),
                {"BYNAME", "NAME"}},
        // The stored key and tag name are kept as they are: no case change,
        // no blank folding, no "->".
        NtxCase{"K.NTX",
                "K",
                NtxBuilder().key("upper(cust.name)  +  dtos(x)").tag_name("ByName").build(),
                {"ByName", "upper(cust.name)  +  dtos(x)"}},
        NtxCase{"K.NTX",
                "K",
                NtxBuilder().key("a").tag_name("ELEVENCHARS").build(),
                {"ELEVENCHAR", "a"}},
        NtxCase{
            "VERYLONGNAME.NTX", "VERYLONGNAME", NtxBuilder().key("a").build(), {"VERYLONGNA", "a"}},
        NtxCase{"OLD.NTX", "OLD", NtxBuilder().key("old").signature(3).build(), {"OLD", "old"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NtxOrders, SixteenFilesAndNoMore) {
  TableWorld w;
  table().put(w.files(), "CUST");
  // Makes one file more than the limit, each with a key of its own, so that k16 identifies the
  // last one accepted.
  for (int i = 1; i <= 17; ++i)
    w.files().put("N" + std::to_string(i) + ".NTX",
                  NtxBuilder().key("k" + std::to_string(i)).build());
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  for (int i = 1; i <= 16; ++i) EXPECT_TRUE(w.area.ORDER_ADD("N" + std::to_string(i))) << i;
  EXPECT_EQ(w.area.ORDER_KEY(16), "k16");
  w.answer({"R", "D"});  // neither is offered
  EXPECT_EQ(w.run([&] { w.area.ORDER_ADD("N17"); }), 1);
  // rfind with position 0 is a starts-with test. The prompt appears three times: once in the
  // report and once more after each of R and D. The answers then run out and the run ends.
  EXPECT_EQ(w.console().rfind(
                report_text("Error DBFNTX/1027  Limit exceeded: N17.NTX", std::nullopt, "Quit") +
                    "\r\nQuit? \r\nQuit? ",
                0),
            0u)
      << w.console();
  EXPECT_NE(w.console().find("Called from ORDER_ADD("), std::string::npos);
  // The limit is checked before the file is touched, so N17.NTX is never opened.
  EXPECT_EQ(w.opens_of("N17.NTX"), 0);
}

TEST(NtxOrders, FailedAttachesDoNotCountTowardsTheLimit) {
  TableWorld w;
  table().put(w.files(), "CUST");
  for (int i = 1; i <= 16; ++i)
    w.files().put("N" + std::to_string(i) + ".NTX", NtxBuilder().key("k").build());
  // N1 is held, so the loop below attaches fifteen files. Once released, N1 becomes the sixteenth;
  // had the failure been counted, it would hit the limit and end the run.
  w.calls().refuse_opens("N1.NTX", 32);
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  for (int i = 1; i <= 16; ++i) w.area.ORDER_ADD("N" + std::to_string(i));
  w.calls().clear_faults("N1.NTX");
  EXPECT_TRUE(w.area.ORDER_ADD("N1"));
  EXPECT_EQ(w.console(), "");
}

// Takes the four outcomes of an open in separate worlds: d answers Default, r Retry, q Quit, and h
// meets a held file that asks nothing.
TEST(NtxOrders, OpenErrorChoices) {
  TableWorld d;
  table().put(d.files(), "CUST");
  d.answer({"D"});
  d.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_FALSE(d.area.ORDER_ADD("MISSING"));
  EXPECT_EQ(d.console(),
            report_text("Error DBFNTX/1003  Open error: MISSING.NTX", 2, "Quit, Retry, Default"));
  EXPECT_EQ(d.opens_of("MISSING.NTX"), 1);  // one attempt only under NTX

  TableWorld r;
  table().put(r.files(), "CUST");
  r.files().put("LOCKED.NTX", NtxBuilder().key("k").build());
  r.calls().refuse_opens("LOCKED.NTX", 5);
  // The refusal is lifted as the answer is given, so the retry succeeds after a single report.
  r.answer_after("R", [&] { r.calls().clear_faults("LOCKED.NTX"); });
  r.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_TRUE(r.area.ORDER_ADD("LOCKED"));
  EXPECT_EQ(r.console(),
            report_text("Error DBFNTX/1003  Open error: LOCKED.NTX", 5, "Quit, Retry, Default"));
  EXPECT_EQ(r.area.ORDER_KEY(1), "k");

  TableWorld q;
  table().put(q.files(), "CUST");
  q.area.TABLE_OPEN("DBFNTX", "CUST");
  q.answer({"Q"});
  EXPECT_EQ(q.run([&] { q.area.ORDER_ADD("MISSING"); }), 1);
  EXPECT_NE(q.console().find("Called from ORDER_ADD("), std::string::npos);

  TableWorld h;
  table().put(h.files(), "CUST");
  h.files().put("HELD.NTX", NtxBuilder().key("k").build());
  h.calls().refuse_opens("HELD.NTX", 32);
  h.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_FALSE(h.area.ORDER_ADD("HELD"));
  EXPECT_TRUE(h.area.OPEN_FAILED());
  EXPECT_EQ(h.console(), "");
}

class UnreadableNtx : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableNtx, CorruptionDetectedQuitOrDefault) {
  TableWorld w;
  table().put(w.files(), "CUST");
  w.files().put("BAD.NTX", GetParam().bytes);
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("BAD"));
  EXPECT_EQ(w.console(), report_text("Error DBFNTX/1012  Corruption detected: BAD.NTX",
                                     std::nullopt, "Quit, Default"));
  // Default after the report leaves the table open with an empty catalogue.
  EXPECT_EQ(w.area.ORDER_KEY(1), "");
}

std::string ntx_without_nul() {
  std::string f = NtxBuilder().key("k").build();
  // Overwrites the 256 bytes from offset 22, up to and including 277, so the key field has no
  // terminator left.
  for (std::size_t i = 22; i < 22 + 256; ++i) f[i] = 'x';
  return f;
}

// The cut file keeps its first 1000 bytes, so its signature and key are intact and the length
// alone must refuse it. The other two have full length and fail by one field each.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableNtx,
    ::testing::Values(Unreadable{"empty", ""},
                      Unreadable{"shorter than its header",
                                 NtxBuilder().key("k").build().substr(0, 1000)},
                      Unreadable{"signature 5", NtxBuilder().key("k").signature(5).build()},
                      Unreadable{"key without its NUL", ntx_without_nul()}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace korvide::table
