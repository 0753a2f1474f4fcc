// NTX headers: the order name from the stored tag name or the file's base
// name, the key text unchanged, and the headers that are not an index.
#include <gtest/gtest.h>

#include "support/bytes_file.h"
#include "support/ntx_builder.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::NtxBuilder;

IndexReadResult read(const std::string& bytes, std::string_view base) {
  BytesFile file(bytes);
  return read_ntx(file, base);
}

TEST(NtxIndex, OrderNameAndKey) {
  struct Case {
    const char* what;
    std::string tag_name;
    const char* base;
    const char* name;
  };
  const Case cases[] = {
      {"no stored name: the base name", "", "custname", "CUSTNAME"},
      {"stored name", "BYNAME", "custname", "BYNAME"},
      {"stored name kept as stored", "ByName", "custname", "ByName"},
      {"stored name of 11 bytes without NUL, cut", "ABCDEFGHIJK", "custname", "ABCDEFGHIJ"},
      {"stored name of 10 bytes", "ABCDEFGHIJ", "custname", "ABCDEFGHIJ"},
      {"long base name, cut", "", "customer_by_name", "CUSTOMER_B"},
      {"base name with other bytes", "", "ntx-char", "NTX-CHAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexReadResult result =
        read(NtxBuilder().key("upper(cust->name)  +  city").tag_name(c.tag_name).build(), c.base);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.format, index_format("NTX"));
    EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{c.name, "upper(cust->name)  +  city"}}));
  }
}

TEST(NtxIndex, KeyTextUpToItsNul) {
  struct Case {
    const char* what;
    std::string key;
    bool read;
  };
  const Case cases[] = {
      {"empty key", "", true},
      {"255 bytes and the NUL at the end of the field", std::string(255, 'k'), true},
      {"256 bytes: no NUL within the field", std::string(256, 'k'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = NtxBuilder().build();
    bytes.replace(22, c.key.size() + 1, c.key + '\0');
    if (c.key.size() == 256) bytes[22 + 256] = 'k';  // the unique flag too
    IndexReadResult result = read(bytes, "T");
    EXPECT_EQ(result.status, c.read ? IndexReadStatus::Read : IndexReadStatus::Damaged)
        << result.problem;
    if (c.read) {
      EXPECT_EQ(result.orders.at(0).key, c.key);
    } else {
      EXPECT_TRUE(result.orders.empty());
      EXPECT_FALSE(result.problem.empty());
    }
  }
}

// The signature alone says whether a file is an NTX; a file that has it but
// not the whole header page is a damaged one.
TEST(NtxIndex, SignatureMustBeThreeOrSix) {
  for (int signature = 0; signature < 0x10000; signature += (signature < 16 ? 1 : 0x0101)) {
    SCOPED_TRACE(signature);
    std::string bytes = NtxBuilder().signature(static_cast<std::uint16_t>(signature)).build();
    IndexReadResult result = read(bytes, "T");
    EXPECT_EQ(result.status, signature == 3 || signature == 6 ? IndexReadStatus::Read
                                                              : IndexReadStatus::NotThisFormat)
        << result.problem;
  }
}

// The header page is 1024 bytes: a file cut anywhere in it is refused, and
// from there on nothing but the header is needed.
TEST(NtxIndex, EveryTruncationIsWholeOrRefused) {
  const std::string sound =
      NtxBuilder().key("ntx_char->v1").tag_name("CHARS").values({"b", "a"}).build();
  BytesFile file(sound);
  for (std::size_t length = sound.size() + 1; length-- > 0;) {
    file.mutable_bytes().resize(length);
    file.clear_reads();
    IndexReadResult result = read_ntx(file, "T");
    const IndexReadStatus expected = length >= 1024 ? IndexReadStatus::Read
                                     : length >= 2  ? IndexReadStatus::Damaged
                                                    : IndexReadStatus::NotThisFormat;
    ASSERT_EQ(result.status, expected) << length << ": " << result.problem;
    if (result.readable()) {
      EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{"CHARS", "ntx_char->v1"}}));
    } else {
      EXPECT_TRUE(result.orders.empty());
      EXPECT_FALSE(result.problem.empty());
    }
    for (const auto& r : file.reads()) EXPECT_EQ(r.got, r.asked) << length;
  }
}

// The format keeps a unique flag at 278 and neither a FOR condition nor a
// descending flag; any non-zero flag byte means unique.
TEST(NtxIndex, UniqueFlagAndNoOtherFlags) {
  struct Case {
    const char* what;
    std::uint8_t flag;
    bool unique;
  };
  const Case cases[] = {{"0", 0, false}, {"1", 1, true}, {"0xFF", 0xFF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = NtxBuilder().key("CODE").build();
    bytes[278] = static_cast<char>(c.flag);
    IndexReadResult result = read(bytes, "T");
    ASSERT_TRUE(result.readable()) << result.problem;
    IndexOrder expected{"T", "CODE"};
    expected.unique = c.unique;
    EXPECT_EQ(result.orders, std::vector<IndexOrder>{expected});
  }
}

TEST(NtxIndex, OnlyTheHeaderIsRead) {
  std::vector<std::string> values;
  for (int i = 0; i < 50; ++i) values.push_back("V" + std::to_string(i));
  BytesFile file(NtxBuilder().key("CODE").values(values).build());
  ASSERT_TRUE(read_ntx(file, "CODES").readable());
  EXPECT_FALSE(file.touched(NtxBuilder::kRootPage, 1024));
  EXPECT_EQ(file.writes(), 0u);
}

}  // namespace
}  // namespace korvide::table
