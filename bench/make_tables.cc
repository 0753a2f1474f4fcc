// korvide_bench_tables: writes the tables the benchmark lists, one directory
// per case, from the bundled sample table:
//
//   sample/   CUSTOMER.DBF + CUSTOMER.CDX, the sample as it is
//   bigdbf/   BIG.DBF, the sample's fields and first records in a 1 GiB file
//             (sparse after the records), with the sample's CDX as BIG.CDX
//   bigcdx/   BIGCDX.DBF (the sample table) + BIGCDX.CDX of 1 GiB: the sample's
//             two tags, the second tag's header in the last KiB of the file
//             and the hole before it never written
//   wide/     WIDE.DBF with 2,046 fields (header 65,505 bytes, the most the
//             16-bit header length allows), and WTAGS1..3.CDX of 100 tags each
//   tags/     MANY.DBF (the sample table) + TAGS1..3.CDX of 100 tags each
//
// It also writes regions.tsv: for every input file, the byte ranges a
// structure listing may read (a table's header and descriptors; an index's
// header, directory nodes and tag headers), so that the trace of a run can be
// checked against them.
//
//   korvide_bench_tables <sample directory> <output directory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/cdx_builder.h"
#include "support/compact_tree.h"
#include "support/dbf_builder.h"
#include "support/paths.h"
#include "wide_tables.h"

namespace {

using korvide::testing::CdxBuilder;
using korvide::testing::CdxFile;
using korvide::testing::CdxTag;
using korvide::testing::DbfBuilder;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::size_t kSampleHeader = 194;
constexpr std::size_t kSampleRecord = 56;
constexpr std::size_t kIndexHeader = 1024;
constexpr std::size_t kNode = 512;

struct Region {
  std::uint64_t offset;
  std::uint64_t length;
};

struct Regions {
  std::string root;
  std::ofstream out;
  void add(const std::string& file, const std::vector<Region>& regions) {
    for (const Region& r : regions)
      out << root << "/" << file << "\t" << r.offset << "\t" << r.length << "\n";
  }
};

void make_dir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
  }
}

// Writes `bytes` at the start of a file of `size` bytes; what lies beyond
// them is a hole, except for `tail` placed at `tail_at`.
void write_sparse(const std::string& path, const std::string& bytes, std::uint64_t size,
                  const std::string& tail = {}, std::uint64_t tail_at = 0) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  if (!tail.empty()) {
    ok = ok && ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(tail_at)) ==
                   static_cast<ssize_t>(tail.size());
  }
  ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, const std::string& bytes) {
  write_sparse(path, bytes, bytes.size());
}

std::vector<Region> table_regions(std::uint64_t header_length) { return {{0, header_length}}; }

std::vector<Region> cdx_regions(const CdxFile& cdx) {
  std::vector<Region> out{{0, kIndexHeader}};
  for (const auto& level : cdx.directory.levels) {
    for (std::uint32_t node : level) out.push_back({node, kNode});
  }
  for (std::uint32_t header : cdx.tag_headers) out.push_back({header, kIndexHeader});
  return out;
}

struct SampleRecords {
  std::vector<std::string> custno;  // C 6 at 1
  std::vector<std::string> name;    // C 30 at 7, upper case as the NAME tag holds it
};

SampleRecords sample_records(const std::string& dbf) {
  SampleRecords out;
  for (std::size_t at = kSampleHeader; at + kSampleRecord <= dbf.size(); at += kSampleRecord) {
    out.custno.push_back(dbf.substr(at + 1, 6));
    std::string name = dbf.substr(at + 7, 30);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    out.name.push_back(name);
  }
  return out;
}

CdxBuilder sample_index(const SampleRecords& records) {
  CdxBuilder cdx;
  cdx.tag("CUSTNO", "CUSTNO")
      .values(records.custno, 6)
      .tag("NAME", "UPPER(NAME)")
      .values(records.name, 30);
  return cdx;
}

// The sample table grown to 1 GiB: the header's count tells the records the
// file length holds; only the sample's own records are written.
void big_table(const std::string& dir, const std::string& sample_dbf, const std::string& sample_cdx,
               Regions& regions) {
  const std::uint64_t records = (kGiB - kSampleHeader - 1) / kSampleRecord;
  const std::uint64_t size = kSampleHeader + records * kSampleRecord + 1;
  std::string head = sample_dbf.substr(0, sample_dbf.size() - 1);  // no end-of-file mark
  korvide::testing::dbf_damage::stored_count(head, static_cast<std::uint32_t>(records));
  write_sparse(dir + "/BIG.DBF", head, size, "\x1A", size - 1);
  write_file(dir + "/BIG.CDX", sample_cdx);
  regions.add("bigdbf/BIG.DBF", table_regions(kSampleHeader));
}

// The sample's index in 1 GiB: the second tag's header moves to the file's
// last KiB, pointing back at its key tree where the builder laid it; the
// directory is laid out again for the new offset, and the old header cleared.
void big_index(const std::string& dir, const std::string& sample_dbf, const SampleRecords& records,
               Regions& regions) {
  using namespace korvide::testing;
  CdxFile cdx = sample_index(records).build_file();
  const std::uint64_t moved_at = kGiB - kIndexHeader;
  const std::uint32_t old_at = cdx.tag_headers.at(1);
  const std::string moved = cdx.bytes.substr(old_at, kIndexHeader);
  cdx.bytes.replace(old_at, kIndexHeader, std::string(kIndexHeader, '\0'));

  std::string directory(kIndexHeader, '\0');
  CompactTree tree = append_compact_tree(
      directory,
      {{"CUSTNO    ", cdx.tag_headers[0]}, {"NAME      ", static_cast<std::uint32_t>(moved_at)}},
      10);
  if (tree.node_count() != cdx.directory.node_count())
    throw std::logic_error("directory changed shape");
  cdx.bytes.replace(0, directory.size(), directory);
  CompactHeader h;
  h.root = tree.root;
  h.key_length = 10;
  h.options = 0xE0;
  put_compact_header(cdx.bytes, 0, h);
  cdx.directory = tree;
  cdx.tag_headers[1] = static_cast<std::uint32_t>(moved_at);

  write_file(dir + "/BIGCDX.DBF", sample_dbf);
  write_sparse(dir + "/BIGCDX.CDX", cdx.bytes, kGiB, moved, moved_at);
  regions.add("bigcdx/BIGCDX.DBF", table_regions(kSampleHeader));
  regions.add("bigcdx/BIGCDX.CDX", cdx_regions(cdx));
}

void many_tags(const std::string& dir, const std::string& sample_dbf, const SampleRecords& records,
               Regions& regions) {
  const std::vector<std::string> keys = {
      "CUSTNO",
      "upper(name)",
      "DTOS(SINCE)+CUSTNO",
      "STR(BALANCE,10,2)+upper(name)",
      "IIF(ACTIVE,'Y','N')+DTOS(SINCE)+SUBSTR(NAME,1,20)",
      "upper(customer.name)  +  customer.custno",
  };
  write_file(dir + "/MANY.DBF", sample_dbf);
  regions.add("tags/MANY.DBF", table_regions(kSampleHeader));
  for (int file = 1; file <= 3; ++file) {
    const std::string prefix = "T" + std::to_string(file) + "_";
    const CdxFile cdx = korvide::bench::hundred_tags(prefix, keys, records.custno, 6);
    const std::string name = "TAGS" + std::to_string(file) + ".CDX";
    write_file(dir + "/" + name, cdx.bytes);
    regions.add("tags/" + name, cdx_regions(cdx));
  }
}

// The 2,046-field table and its three index files (wide_tables.h).
void wide_table(const std::string& dir, Regions& regions) {
  const korvide::bench::WideTable wide = korvide::bench::wide_table();
  write_file(dir + "/WIDE.DBF", wide.dbf);
  regions.add("wide/WIDE.DBF", table_regions(32 + 32 * 2046 + 1));
  for (std::size_t i = 0; i < wide.indexes.size(); ++i) {
    const std::string name = "WTAGS" + std::to_string(i + 1) + ".CDX";
    write_file(dir + "/" + name, wide.indexes[i].bytes);
    regions.add("wide/" + name, cdx_regions(wide.indexes[i]));
  }
}

std::string absolute(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) throw std::runtime_error("cannot resolve " + path);
  std::string out = resolved;
  std::free(resolved);
  return out;
}

}  // namespace

// The sample beside 10,000 files that have nothing to do with it, as in a
// folder of exports or logs: every search of that folder reads them all.
void crowd(const std::string& dir, const std::string& sample_dbf, const std::string& sample_cdx) {
  write_file(dir + "/CUSTOMER.DBF", sample_dbf);
  write_file(dir + "/CUSTOMER.CDX", sample_cdx);
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/export-%05d.csv", i);
    write_file(dir + name, "id,amount\n");
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvide_bench_tables <sample directory> <output directory>\n");
    return 2;
  }
  try {
    const std::string sample_dbf =
        korvide::testing::read_host_file(std::string(argv[1]) + "/CUSTOMER.DBF");
    const std::string sample_cdx =
        korvide::testing::read_host_file(std::string(argv[1]) + "/CUSTOMER.CDX");
    const std::string out = argv[2];
    make_dir(out);
    for (const char* sub : {"sample", "bigdbf", "bigcdx", "wide", "tags", "crowd"})
      make_dir(out + "/" + sub);
    Regions regions;
    regions.root = absolute(out);
    regions.out.open(out + "/regions.tsv", std::ios::trunc);

    const SampleRecords records = sample_records(sample_dbf);
    write_file(out + "/sample/CUSTOMER.DBF", sample_dbf);
    write_file(out + "/sample/CUSTOMER.CDX", sample_cdx);
    regions.add("sample/CUSTOMER.DBF", table_regions(kSampleHeader));
    // The regions come from the index built again; it must be the file itself.
    const CdxFile rebuilt = sample_index(records).build_file();
    if (rebuilt.bytes != sample_cdx)
      throw std::runtime_error("the sample index is not the one built here");
    regions.add("sample/CUSTOMER.CDX", cdx_regions(rebuilt));
    crowd(out + "/crowd", sample_dbf, sample_cdx);
    regions.add("crowd/CUSTOMER.DBF", table_regions(kSampleHeader));
    regions.add("crowd/CUSTOMER.CDX", cdx_regions(rebuilt));
    big_table(out + "/bigdbf", sample_dbf, sample_cdx, regions);
    big_index(out + "/bigcdx", sample_dbf, records, regions);
    wide_table(out + "/wide", regions);
    many_tags(out + "/tags", sample_dbf, records, regions);
    if (!regions.out) throw std::runtime_error("cannot write regions.tsv");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvide_bench_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
