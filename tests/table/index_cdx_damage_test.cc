// Damaged compound and compact single indexes: a sound file is built, one
// field is damaged, and the reader must refuse it with the named problem,
// never crash, hang, read outside the file or hand out a partial list.
#include <gtest/gtest.h>

#include <functional>

#include "support/byte_fields.h"
#include "support/bytes_file.h"
#include "support/cdx_builder.h"
#include "support/idx_builder.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::CdxBuilder;
using testing::CdxFile;
using testing::get_leaf_entry;
using testing::get_u16le;
using testing::get_u32be;
using testing::get_u32le;
using testing::IdxBuilder;
using testing::LeafEntry;
using testing::put_leaf_entry;
using testing::put_u16le;
using testing::put_u32be;
using testing::put_u32le;
using testing::put_u8;

// Right-sibling value that ends a chain. Writing it into a leaf in the middle of a level cuts the
// chain there.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Three tags in one root leaf; name order CITY, NAME, ZIP.
CdxFile three_tags() {
  // Creation order and name order differ, so the two kinds of index must not be mixed:
  // tag_headers[] counts NAME, CITY, ZIP as created, while the leaf's entries count CITY, NAME,
  // ZIP.
  return CdxBuilder()
      .tag("NAME", "UPPER(NAME)")
      .values({"SMITH", "JONES", "ADAMS"})
      .tag("CITY", "CITY", "!DELETED()")
      .values({"PARIS", "ROME", "OSLO"})
      .tag("ZIP", "ZIP")
      .values({"75001", "00100", "0150"})
      .build_file();
}

// Sixty tags under a four-level directory: 15 leaves, 5 and 2 interior
// nodes, and the root.
CdxFile sixty_tags() {
  CdxBuilder builder;
  // Tags go in from T59 down to T0, so name order is not creation order here either.
  for (int i = 59; i >= 0; --i) builder.tag("T" + std::to_string(i), "K" + std::to_string(i));
  // Four tags to a leaf and three children to an interior node: 60 / 4 = 15 leaves, 15 / 3 = 5
  // nodes, 5 / 3 rounds up to 2, and one root above them.
  return builder.directory_shape({4, 3}).build_file();
}

// Where interior entry `entry` of `node` keeps its child offset (key length 10).
std::uint32_t child_field(std::uint32_t node, std::size_t entry) {
  // A 12-byte node header comes first, then entries of 18 bytes: 10 of key, 4 more, and the 4-byte
  // child offset. Entry 1 therefore has its child at node + 12 + 18 + 14 = node + 44. The field is
  // big-endian, unlike the node's own header fields, so it is written with put_u32be.
  return node + 12 + static_cast<std::uint32_t>(entry) * 18 + 10 + 4;
}

// One row of a damage table. apply gets the sound file to look up offsets in and a separate copy
// of its bytes to change.
struct Damage {
  const char* what;
  std::function<void(const CdxFile&, std::string&)> apply;
  const char* problem;  // part of the problem named; null for another format
};

// Applies one damage to a private copy, reads it, and checks four things: the status, an empty
// order list, the wording of the problem, and that no read ran over the end of the file.
void expect_refused(const CdxFile& sound, const Damage& damage) {
  SCOPED_TRACE(damage.what);
  // A fresh copy per call keeps damages from adding up, so the problem reported belongs to this
  // row alone.
  std::string bytes = sound.bytes;
  damage.apply(sound, bytes);
  BytesFile file(bytes);
  IndexReadResult result = read_compact_index(file, "TABLE");
  // A null problem means the damage removes what marks the file as a compact index, so the
  // expected answer is "not this format" rather than "damaged".
  EXPECT_EQ(result.status,
            damage.problem ? IndexReadStatus::Damaged : IndexReadStatus::NotThisFormat)
      << result.problem;
  EXPECT_TRUE(result.orders.empty());
  if (damage.problem) {
    EXPECT_NE(result.problem.find(damage.problem), std::string::npos) << result.problem;
  }
  // A read that got less than it asked for reached past the last byte, which is a failure even
  // when the final answer was right.
  for (const auto& read : file.reads())
    EXPECT_EQ(read.got, read.asked) << "read past the end at " << read.offset;
}

TEST(DamagedCompoundIndex, EachDamagedFieldIsRefused) {
  const CdxFile sound = three_tags();
  {
    // The undamaged file must be readable first; otherwise the refusals below would prove nothing
    // about the damaged fields.
    BytesFile file(sound.bytes);
    ASSERT_TRUE(read_compact_index(file, "TABLE").readable());
  }
  // Three tags fit one leaf, so the directory root is that leaf. Key text is packed from the end
  // of the node downwards, which puts the first key, CITY, in the leaf's last four bytes, at leaf
  // + 508.
  const std::uint32_t leaf = sound.directory.root;
  // The first offset past the file, used below as a root or header offset that just misses it.
  const std::uint32_t size = static_cast<std::uint32_t>(sound.bytes.size());
  // File header fields used: root at 0, key length at 12, options at 14. Leaf fields: attributes
  // at 0, key count at 2, right sibling at 8, free space at 12, record mask at 14, record bits at
  // 20, entry width at 23. The limits are tested one step beyond what fits: a key of 493 bytes
  // needs 12 + 493 + 8 = 513 bytes of a 512-byte node, and 163 three-byte entries need 489 of the
  // 488 bytes after the leaf's 24-byte header, while 162 fit but run over the key text.
  const Damage damages[] = {
      // Header at 0.
      {"options byte without the compact bits", [](auto&, auto& b) { put_u8(b, 14, 0x80); },
       nullptr},
      {"directory key length 0", [](auto&, auto& b) { put_u16le(b, 12, 0); },
       "does not fit a node"},
      {"directory key length 493", [](auto&, auto& b) { put_u16le(b, 12, 493); },
       "does not fit a node"},
      {"directory root past the end", [=](auto&, auto& b) { put_u32le(b, 0, size); },
       "is not a node of the file"},
      {"directory root in the header", [](auto&, auto& b) { put_u32le(b, 0, 512); },
       "is not a node of the file"},
      {"directory root off a node boundary", [=](auto&, auto& b) { put_u32le(b, 0, leaf + 4); },
       "is not a node of the file"},
      {"directory root near 4 GB", [](auto&, auto& b) { put_u32le(b, 0, 0xFFFFFE00); },
       "is not a node of the file"},
      // Directory leaf.
      {"root leaf without its root bit", [=](auto&, auto& b) { put_u16le(b, leaf, 2); },
       "not marked as root"},
      {"root leaf with a right sibling", [=](auto&, auto& b) { put_u32le(b, leaf + 8, leaf); },
       "sibling chain broken"},
      {"key count beyond the node", [=](auto&, auto& b) { put_u16le(b, leaf + 2, 163); },
       "more keys than it can hold"},
      {"key count 65535", [=](auto&, auto& b) { put_u16le(b, leaf + 2, 0xFFFF); },
       "more keys than it can hold"},
      {"key count whose entries cover the key text",
       [=](auto&, auto& b) { put_u16le(b, leaf + 2, 162); }, "overruns the entries"},
      {"a fourth entry over empty bytes", [=](auto&, auto& b) { put_u16le(b, leaf + 2, 4); },
       "empty name"},
      {"key count one short", [=](auto&, auto& b) { put_u16le(b, leaf + 2, 2); },
       "free-space count"},
      {"free-space count off by one",
       [=](auto&, auto& b) { put_u16le(b, leaf + 12, get_u16le(b, leaf + 12) + 1); },
       "free-space count"},
      {"entry width 0", [=](auto&, auto& b) { put_u8(b, leaf + 23, 0); },
       "impossible entry packing"},
      {"entry width 9", [=](auto&, auto& b) { put_u8(b, leaf + 23, 9); },
       "impossible entry packing"},
      {"record mask not matching its bits",
       [=](auto&, auto& b) { put_u32le(b, leaf + 14, 0x00FFFFFF); }, "impossible entry packing"},
      {"more bits than the entry holds", [=](auto&, auto& b) { put_u8(b, leaf + 20, 17); },
       "impossible entry packing"},
      {"first key repeating a key before it",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 0);
         // dup counts the leading bytes shared with the previous key. Entry 0 has no previous key,
         // so anything but 0 is impossible.
         e.dup = 1;
         put_leaf_entry(b, leaf, 0, e);
       },
       "impossible key counts"},
      {"duplicate and trailing counts beyond the key length",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 1);
         // 1 shared byte and 10 trailing ones make 11, one more than the key length of 10, so the
         // length of the stored text would come out negative.
         e.dup = 1;
         e.trail = 10;
         put_leaf_entry(b, leaf, 1, e);
       },
       "impossible key counts"},
      {"a name of blanks", [=](auto&, auto& b) { b.replace(leaf + 508, 4, "    "); }, "empty name"},
      // Tag-header offsets in the directory (entry 0 is CITY, 1 NAME, 2 ZIP).
      {"two tags with one header",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 2);
         // ZIP now points at CITY's header. Both offsets are valid by themselves, so the reader
         // has to compare tags with one another to notice.
         e.record = get_leaf_entry(b, leaf, 0).record;
         put_leaf_entry(b, leaf, 2, e);
       },
       "share one header"},
      {"tag header past the end",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 1);
         e.record = size;
         put_leaf_entry(b, leaf, 1, e);
       },
       "is not a header of the file"},
      {"tag header off a node boundary",
       [=](const CdxFile& s, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 1);
         // Still inside the file, so alignment is what has to give this one away.
         e.record = s.tag_headers[0] + 16;
         put_leaf_entry(b, leaf, 1, e);
       },
       "is not a header of the file"},
      {"tag header on the directory header",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 1);
         // Offset 0 is aligned and inside the file, but the directory's own header lives there.
         e.record = 0;
         put_leaf_entry(b, leaf, 1, e);
       },
       "is not a header of the file"},
      {"tag header in the last 512 bytes",
       [=](auto&, auto& b) {
         LeafEntry e = get_leaf_entry(b, leaf, 1);
         // A tag header takes 1024 bytes, 512 of fields and 512 of expression text, and only half
         // of that is left from here.
         e.record = size - 512;
         put_leaf_entry(b, leaf, 1, e);
       },
       "is not a header of the file"},
      // A tag's own header (tag_headers[0] is NAME, the first created).
      {"tag header without the compact bit",
       [](auto& s, auto& b) { put_u8(b, s.tag_headers[0] + 14, 0x40); },
       "tag NAME: not a compact tag header"},
      {"tag key length 0", [](auto& s, auto& b) { put_u16le(b, s.tag_headers[0] + 12, 0); },
       "tag NAME: key length 0 does not fit a node"},
      {"tag root past the end", [=](auto& s, auto& b) { put_u32le(b, s.tag_headers[2], size); },
       "tag ZIP: root"},
      {"tag root 0", [](auto& s, auto& b) { put_u32le(b, s.tag_headers[1], 0); },
       "tag CITY: root 0x0"},
      {"tag key without its NUL",
       [](auto& s, auto& b) { b.replace(s.tag_headers[0] + 512, 512, std::string(512, 'A')); },
       "tag NAME: key expression not ended by a NUL"},
      {"tag with an empty key", [](auto& s, auto& b) { put_u8(b, s.tag_headers[1] + 512, 0); },
       "tag CITY: empty key expression"},
  };
  for (const Damage& damage : damages) expect_refused(sound, damage);
}

TEST(DamagedCompoundIndex, BrokenDirectoryTreesAreRefused) {
  const CdxFile sound = sixty_tags();
  const auto& levels = sound.directory.levels;
  // levels runs from the leaves (0) up to the root (3). These sizes are asserted because the table
  // below indexes fixed nodes such as levels[0][14] and levels[1][4].
  ASSERT_EQ(levels.size(), 4u);
  ASSERT_EQ(levels[0].size(), 15u);
  ASSERT_EQ(levels[1].size(), 5u);
  {
    BytesFile file(sound.bytes);
    ASSERT_EQ(read_compact_index(file, "T").orders.size(), 60u);
  }
  const std::uint32_t root = sound.directory.root;
  // Three rules catch most of these: a node may be reached once, all leaves lie at one depth, and
  // the sibling chain must match the order in which the parents reach the nodes. For example,
  // cutting levels[1][0] from 3 keys to 2 skips leaf 2, yet leaf 1 still names it as its sibling.
  // A count of 28 is too many since 28 * 18 = 504 bytes exceed the 500 after the node header; a
  // count of 4 fits, but the fourth entry is empty and gives child 0.
  const Damage damages[] = {
      // Child offsets.
      {"root's child is the root",
       [=](auto&, auto& b) { put_u32be(b, child_field(root, 0), root); }, "reached twice"},
      {"two entries share one child",
       [=](auto&, auto& b) {
         // The second subtree is replaced by the first, so the walk meets the same node again
         // although no loop exists.
         put_u32be(b, child_field(root, 1), get_u32be(b, child_field(root, 0)));
       },
       "reached twice"},
      {"a child pointing back up to its parent",
       [&](auto&, auto& b) { put_u32be(b, child_field(levels[1][0], 0), levels[2][0]); },
       "reached twice"},
      {"a leaf reached from two parents",
       [&](auto&, auto& b) { put_u32be(b, child_field(levels[1][1], 0), levels[0][0]); },
       "reached twice"},
      {"child past the end",
       [&](auto&, auto& b) {
         put_u32be(b, child_field(levels[2][1], 1), static_cast<std::uint32_t>(b.size()));
       },
       "is not a node of the file"},
      {"child off a node boundary",
       [&](auto&, auto& b) { put_u32be(b, child_field(levels[1][2], 0), levels[0][6] + 2); },
       "is not a node of the file"},
      {"child 0", [&](auto&, auto& b) { put_u32be(b, child_field(levels[1][4], 2), 0); },
       "is not a node of the file"},
      {"child stored little-endian",
       [&](auto&, auto& b) {
         // Swapping the byte order moves the offset far away: 0x00002200 stored little-endian
         // reads back big-endian as 0x00220000.
         const std::uint32_t c = get_u32be(b, child_field(root, 0));
         put_u32le(b, child_field(root, 0), c);
       },
       "is not a node of the file"},
      // Node shape.
      {"interior node with no keys", [&](auto&, auto& b) { put_u16le(b, levels[1][3] + 2, 0); },
       "empty tag directory interior node"},
      {"interior key count beyond the node",
       [&](auto&, auto& b) { put_u16le(b, levels[2][0] + 2, 28); }, "more keys than it can hold"},
      {"interior key count over empty entries",
       [&](auto&, auto& b) { put_u16le(b, levels[2][0] + 2, 4); }, "is not a node of the file"},
      {"an interior node dropping its last child",
       [&](auto&, auto& b) { put_u16le(b, levels[1][0] + 2, 2); }, "sibling chain broken"},
      {"empty leaf below the root", [&](auto&, auto& b) { put_u16le(b, levels[0][5] + 2, 0); },
       "empty tag directory leaf"},
      {"a leaf one level up",
       [&](auto&, auto& b) { put_u32be(b, child_field(root, 1), levels[0].back()); },
       "different depths"},
      {"an interior node where a leaf belongs",
       [&](auto&, auto& b) { put_u32be(b, child_field(levels[1][4], 0), levels[1][3]); },
       "reached twice"},
      {"a leaf marked as an interior node", [&](auto&, auto& b) { put_u16le(b, levels[0][14], 0); },
       "different depths"},
      {"root bit below the root", [&](auto&, auto& b) { put_u16le(b, levels[0][3], 3); },
       "marked as root below"},
      {"interior root without its root bit", [=](auto&, auto& b) { put_u16le(b, root, 0); },
       "not marked as root"},
      // Sibling chains.
      {"leaf chain turning back",
       [&](auto&, auto& b) { put_u32le(b, levels[0][1] + 8, levels[0][0]); },
       "sibling chain broken"},
      {"leaf its own sibling",
       [&](auto&, auto& b) { put_u32le(b, levels[0][7] + 8, levels[0][7]); },
       "sibling chain broken"},
      {"last leaf chained to the first",
       [&](auto&, auto& b) { put_u32le(b, levels[0][14] + 8, levels[0][0]); },
       "sibling chain broken"},
      {"leaf chain cut short", [&](auto&, auto& b) { put_u32le(b, levels[0][9] + 8, kNone); },
       "sibling chain broken"},
      {"interior chain skipping a node",
       [&](auto&, auto& b) { put_u32le(b, levels[1][1] + 8, levels[1][3]); },
       "sibling chain broken"},
      {"sibling far outside the file",
       [&](auto&, auto& b) { put_u32le(b, levels[0][2] + 8, 0x7FFFFE00); }, "sibling chain broken"},
  };
  for (const Damage& damage : damages) expect_refused(sound, damage);
}

TEST(DamagedCompactSingleIndex, EachDamagedFieldIsRefused) {
  const auto built = IdxBuilder().key("L_NAME").values({"SMITH", "JONES"}, 15).build_file();
  const std::string& sound = built.bytes;
  // Takes just the bytes, since a single index has its header at a fixed place, offset 0, and
  // needs no lookup of offsets.
  struct Case {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* problem;
  };
  // The header has the layout of a compound file's tag header: root at 0, key length at 12, key
  // expression from 512. Filling all 512 bytes of that area with X leaves no NUL to end the key.
  const Case cases[] = {
      {"key without its NUL", [](auto& b) { b.replace(512, 512, std::string(512, 'X')); },
       "not ended by a NUL"},
      {"empty key", [](auto& b) { put_u8(b, 512, 0); }, "empty key expression"},
      {"root past the end", [](auto& b) { put_u32le(b, 0, static_cast<std::uint32_t>(b.size())); },
       "is not a node of the file"},
      {"root in the header", [](auto& b) { put_u32le(b, 0, 0); }, "is not a node of the file"},
      {"key length 0", [](auto& b) { put_u16le(b, 12, 0); }, "does not fit a node"},
      {"key length 1000", [](auto& b) { put_u16le(b, 12, 1000); }, "does not fit a node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    c.apply(bytes);
    BytesFile file(bytes);
    IndexReadResult result = read_compact_index(file, "STUDENT2");
    EXPECT_EQ(result.status, IndexReadStatus::Damaged);
    EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
  }
}

// Cut at every length, a file gives its whole order list or is refused:
// never a crash, never part of the list.
TEST(DamagedCompactIndexes, EveryTruncationIsWholeOrRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"compound", three_tags().bytes},
      {"single", IdxBuilder().key("CODE").values({"A", "B", "C"}).build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BytesFile file(c.bytes);
    const IndexReadResult whole = read_compact_index(file, "T");
    ASSERT_TRUE(whole.readable()) << whole.problem;
    std::size_t refused = 0;
    // The decrement happens in the test, so the body sees size - 1 down to 0 and the unsigned
    // counter does not wrap inside it.
    for (std::size_t length = c.bytes.size(); length-- > 0;) {
      // Lengths only fall, so one file object can be cut in place without restoring any bytes.
      file.mutable_bytes().resize(length);
      // Forgets the previous length's reads, so the check at the end of the loop speaks for this
      // length alone.
      file.clear_reads();
      IndexReadResult cut = read_compact_index(file, "T");
      if (cut.readable()) {
        EXPECT_EQ(cut.orders, whole.orders) << length;
      } else {
        // The options byte is at offset 14, so 15 bytes are the shortest cut that counts as
        // damaged; with 14 the file is not recognised at all.
        ++refused;
        // Once the options byte is there, the file is a damaged index.
        EXPECT_EQ(cut.status,
                  length > 14 ? IndexReadStatus::Damaged : IndexReadStatus::NotThisFormat)
            << length;
        EXPECT_TRUE(cut.orders.empty()) << length;
        EXPECT_FALSE(cut.problem.empty()) << length;
      }
      for (const auto& read : file.reads()) ASSERT_EQ(read.got, read.asked) << length;
    }
    // Every node lies inside the file, so losing any byte loses a node.
    EXPECT_EQ(refused, c.bytes.size());
  }
}

// Every byte of the header, the directory and the tag headers changed in
// turn: whatever the reader answers, it answers without reading outside the
// file, and a readable answer still has all three tags.
TEST(DamagedCompactIndexes, EveryChangedByteIsSurvived) {
  const CdxFile sound = three_tags();
  BytesFile file(sound.bytes);
  std::size_t refused = 0;
  std::size_t tried = 0;
  for (std::size_t at = 0; at < sound.bytes.size(); ++at) {
    // XOR with these masks inverts the whole byte, its lowest bit, or its highest bit, giving both
    // large and off-by-one changes of a field.
    for (std::uint8_t flip : {0xFF, 0x01, 0x80}) {
      std::string& bytes = file.mutable_bytes();
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      file.clear_reads();
      IndexReadResult result = read_compact_index(file, "T");
      ++tried;
      if (result.readable()) {
        // Just the count is checked: a changed letter in a name or key still gives a readable
        // file, with different text.
        EXPECT_EQ(result.orders.size(), 3u) << at;
      } else {
        ++refused;
        EXPECT_FALSE(result.problem.empty());
      }
      for (const auto& read : file.reads()) ASSERT_EQ(read.got, read.asked) << at;
      // Undoes the change before the next one, so that a single byte differs from the sound file
      // at any time.
      bytes[at] = sound.bytes[at];
    }
  }
  EXPECT_GT(refused, 0u);
  // Both bounds matter: a reader that refused nothing or refused everything would fail here. Some
  // bytes, such as those of the tags' own key pages, may change without harm.
  EXPECT_LT(refused, tried);
}

// The same over every node of a four-level directory (8 leaves of two
// tags, binary interior nodes).
TEST(DamagedCompactIndexes, EveryChangedDirectoryByteIsSurvived) {
  CdxBuilder builder;
  for (int i = 15; i >= 0; --i) builder.tag("TAG" + std::to_string(i), "K" + std::to_string(i));
  // Two tags to a leaf and two children to a node: 16 tags give 8 leaves, then 4, 2 and 1 nodes,
  // the four levels asserted next.
  const CdxFile sound = builder.directory_shape({2, 2}).build_file();
  ASSERT_EQ(sound.directory.levels.size(), 4u);
  BytesFile file(sound.bytes);
  std::size_t refused = 0;
  for (const auto& level : sound.directory.levels) {
    for (std::uint32_t node : level) {
      // Covers all 512 bytes of the node, including its header, entries, free space and key text.
      for (std::size_t at = node; at < node + 512; ++at) {
        std::string& bytes = file.mutable_bytes();
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        file.clear_reads();
        IndexReadResult result = read_compact_index(file, "T");
        if (result.readable()) {
          // A readable answer must still list all 16 tags, so a changed count or child offset
          // cannot silently lose a leaf.
          EXPECT_EQ(result.orders.size(), 16u) << at;
        } else {
          ++refused;
        }
        for (const auto& read : file.reads()) ASSERT_EQ(read.got, read.asked) << at;
        // Restored from the sound file, as the next position must start from undamaged bytes.
        bytes[at] = sound.bytes[at];
      }
    }
  }
  EXPECT_GT(refused, 0u);
}

// A file that shrinks between the length check and the read (another
// program truncating it) gives short reads: damage, not stale bytes.
TEST(DamagedCompactIndexes, ShortReadsAreDamage) {
  class Shrunk : public BytesFile {
   public:
    using BytesFile::BytesFile;
    // Claims 4096 bytes more than are held, so a range check against size() passes for offsets
    // where no data exists.
    std::uint64_t size() override { return bytes().size() + 4096; }
  };
  const CdxFile sound = three_tags();
  std::string bytes = sound.bytes;
  LeafEntry e = get_leaf_entry(bytes, sound.directory.root, 0);
  // The real size is the first missing byte. The 1024-byte header there ends within the claimed
  // 4096 extra, so the offset is accepted and the failure comes from the read itself.
  e.record = static_cast<std::uint32_t>(bytes.size());  // inside the claimed length only
  put_leaf_entry(bytes, sound.directory.root, 0, e);
  Shrunk file(bytes);
  IndexReadResult result = read_compact_index(file, "T");
  EXPECT_EQ(result.status, IndexReadStatus::Damaged);
  // The wording shows which check fired: "read error", not the "is not a header of the file" that
  // an honest size would give.
  EXPECT_NE(result.problem.find("read error"), std::string::npos) << result.problem;
}

}  // namespace
}  // namespace korvide::table
