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
    ASSERT_TRUE(result.readable) << result.problem;
    EXPECT_FALSE(result.compound);
    EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{c.name, "upper(cust->name)  +  city"}}));
  }
}

TEST(NtxIndex, KeyTextUpToItsNul) {
  struct Case {
    const char* what;
    std::string key;
    bool readable;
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
    EXPECT_EQ(result.readable, c.readable) << result.problem;
    if (c.readable) {
      EXPECT_EQ(result.orders.at(0).key, c.key);
    } else {
      EXPECT_TRUE(result.orders.empty());
      EXPECT_EQ(result.problem, "key expression not ended by a NUL");
    }
  }
}

TEST(NtxIndex, SignatureMustBeThreeOrSix) {
  for (int signature = 0; signature < 0x10000; signature += (signature < 16 ? 1 : 0x0101)) {
    SCOPED_TRACE(signature);
    std::string bytes = NtxBuilder().signature(static_cast<std::uint16_t>(signature)).build();
    IndexReadResult result = read(bytes, "T");
    EXPECT_EQ(result.readable, signature == 3 || signature == 6);
    if (!result.readable) {
      EXPECT_EQ(result.problem, "not an NTX header (signature " + std::to_string(signature) + ")");
    }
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
    if (length >= 1024) {
      ASSERT_TRUE(result.readable) << length;
      EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{"CHARS", "ntx_char->v1"}}));
    } else {
      EXPECT_FALSE(result.readable) << length;
      EXPECT_EQ(result.problem, "file shorter than its header");
    }
    for (const auto& r : file.reads()) EXPECT_EQ(r.got, r.asked) << length;
  }
}

TEST(NtxIndex, OnlyTheHeaderIsRead) {
  std::vector<std::string> values;
  for (int i = 0; i < 50; ++i) values.push_back("V" + std::to_string(i));
  BytesFile file(NtxBuilder().key("CODE").values(values).build());
  ASSERT_TRUE(read_ntx(file, "CODES").readable);
  EXPECT_FALSE(file.touched(NtxBuilder::kRootPage, 1024));
  EXPECT_EQ(file.writes(), 0u);
}

}  // namespace
}  // namespace korvide::table
