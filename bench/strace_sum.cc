// korvide_strace_sum: sums up the trace of one run, written by
//
//   strace -f -qq -y -s 0 -e signal=none -o TRACE COMMAND...
//
// into the figures the benchmark reports: the system calls other than the
// writes of the listing itself, and for each input file the bytes read, how
// many of them lie outside the ranges a structure listing may read, and
// whether the file was mapped into memory (whose reads a trace cannot see).
//
//   korvide_strace_sum [--regions FILE] [--output PATH] [--input PATH]...
//                      [--write-sizes FILE] TRACE
//
// --output names the file (or device) the listing goes to; writes to it, or
// to the temporary file beside it that becomes it, are the listing's own. --regions is a list of
// "path TAB offset TAB length" lines, the allowed ranges of each input file. --write-sizes receives
// the byte count of each of the listing's writes, one a line, for korvide_replay_writes. Paths are
// absolute, as strace -y shows them. Prints tab-separated lines:
//   other_syscalls N
//   listing_writes N
//   by_name name=N,name=N,...            (the other system calls)
//   input PATH BYTES OUTSIDE CALLS MAPPED
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Range {
  std::uint64_t offset;
  std::uint64_t length;
};

struct InputFigures {
  std::uint64_t bytes = 0;
  std::uint64_t outside = 0;
  std::uint64_t calls = 0;
  std::uint64_t mapped = 0;
};

struct Call {
  std::string name;
  std::vector<std::string> args;  // top-level arguments as written
  std::string result;             // what follows " = ", up to a blank
};

// "3</a/b.DBF>" gives ("3", "/a/b.DBF"); anything else gives no path.
std::pair<std::string, std::string> fd_and_path(const std::string& arg) {
  const std::size_t open = arg.find('<');
  if (open == std::string::npos || arg.back() != '>') return {arg, {}};
  return {arg.substr(0, open), arg.substr(open + 1, arg.size() - open - 2)};
}

// Splits "name(a, b, {c, d}, "e, f")" at its top-level commas.
bool parse_call(const std::string& line, Call& call) {
  std::size_t start = 0;
  while (start < line.size() &&
         (std::isdigit(static_cast<unsigned char>(line[start])) || line[start] == ' ')) {
    ++start;
  }
  const std::size_t paren = line.find('(', start);
  if (paren == std::string::npos) return false;
  call.name = line.substr(start, paren - start);
  if (call.name.empty() || call.name.find(' ') != std::string::npos) return false;
  int depth = 0;
  bool quoted = false;
  std::string arg;
  std::size_t i = paren + 1;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      arg += c;
      if (c == '\\' && i + 1 < line.size()) {
        arg += line[++i];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '[' || c == '{' || c == '<') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}' || c == '>') {
      if (depth == 0 && c == ')') break;
      --depth;
    } else if (c == ',' && depth == 0) {
      call.args.push_back(arg);
      arg.clear();
      if (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      continue;
    }
    arg += c;
  }
  if (!arg.empty()) call.args.push_back(arg);
  const std::size_t eq = line.find(" = ", i);
  if (eq == std::string::npos) return false;
  call.result = line.substr(eq + 3, line.find(' ', eq + 3) == std::string::npos
                                        ? std::string::npos
                                        : line.find(' ', eq + 3) - eq - 3);
  return true;
}

long long number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

std::uint64_t outside(const std::vector<Range>& allowed, std::uint64_t offset,
                      std::uint64_t length) {
  // Bytes of [offset, offset + length) covered by no allowed range; the
  // ranges of one file do not overlap.
  std::uint64_t covered = 0;
  for (const Range& r : allowed) {
    const std::uint64_t lo = std::max(offset, r.offset);
    const std::uint64_t hi = std::min(offset + length, r.offset + r.length);
    if (hi > lo) covered += hi - lo;
  }
  return length - covered;
}

// The new listing is written to a temporary file beside the list file
// (".NAME.korvide-XXXXXX") and renamed into place: its writes are the
// listing's too.
bool written_beside(const std::string& output, const std::string& path) {
  const std::size_t slash = output.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string leaf = output.substr(folder.size());
  return path.rfind(folder + "." + leaf + ".korvide-", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string trace_path;
  std::string output;
  std::string regions_path;
  std::string sizes_path;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--input" && i + 1 < argc) {
      inputs.push_back(argv[++i]);
    } else if (arg == "--regions" && i + 1 < argc) {
      regions_path = argv[++i];
    } else if (arg == "--write-sizes" && i + 1 < argc) {
      sizes_path = argv[++i];
    } else {
      trace_path = arg;
    }
  }
  std::ifstream trace(trace_path);
  if (trace_path.empty() || !trace) {
    std::fprintf(
        stderr,
        "usage: korvide_strace_sum [--regions FILE] [--output PATH] [--input PATH]... TRACE\n");
    return 2;
  }

  std::map<std::string, std::vector<Range>> allowed;
  if (!regions_path.empty()) {
    std::ifstream regions(regions_path);
    std::string line;
    while (std::getline(regions, line)) {
      std::istringstream fields(line);
      std::string path;
      Range r{};
      if (std::getline(fields, path, '\t') && fields >> r.offset >> r.length)
        allowed[path].push_back(r);
    }
  }
  std::ofstream sizes;
  if (!sizes_path.empty()) sizes.open(sizes_path, std::ios::trunc);
  std::map<std::string, InputFigures> figures;
  for (const std::string& input : inputs) figures[input];

  std::map<std::string, std::uint64_t> position;  // by fd, for read()
  std::map<std::string, long> by_name;
  long other = 0;
  long listing_writes = 0;
  std::string line;
  while (std::getline(trace, line)) {
    if (line.find("resumed>") != std::string::npos) continue;  // counted at its start
    Call call;
    if (line.find("<unfinished ...>") != std::string::npos) {
      ++other;
      continue;
    }
    if (!parse_call(line, call)) continue;
    const auto [fd, path] =
        call.args.empty() ? std::pair<std::string, std::string>{} : fd_and_path(call.args[0]);
    const bool is_write = call.name == "write" || call.name == "writev" || call.name == "pwrite64";
    if (is_write && !output.empty() && (path == output || written_beside(output, path))) {
      ++listing_writes;
      if (sizes.is_open()) sizes << call.result << "\n";
      continue;
    }
    ++other;
    ++by_name[call.name];

    const long long result = number(call.result);
    if (call.name == "openat" || call.name == "open") {
      position[fd_and_path(call.result).first] = 0;
    } else if (call.name == "lseek" && result >= 0) {
      position[fd] = static_cast<std::uint64_t>(result);
    }
    const bool is_read = call.name == "read" || call.name == "pread64" || call.name == "readv" ||
                         call.name == "preadv";
    if (call.name == "mmap" && call.args.size() >= 5) {
      const auto mapped = fd_and_path(call.args[4]);
      auto it = figures.find(mapped.second);
      if (it != figures.end())
        it->second.mapped += static_cast<std::uint64_t>(number(call.args[1]));
    }
    if (!is_read || result < 0) continue;
    std::uint64_t offset = 0;
    if (call.name == "pread64" || call.name == "preadv") {
      offset = static_cast<std::uint64_t>(number(call.args.back()));
    } else {
      offset = position[fd];
      position[fd] += static_cast<std::uint64_t>(result);
    }
    auto it = figures.find(path);
    if (it == figures.end()) continue;
    it->second.bytes += static_cast<std::uint64_t>(result);
    it->second.calls += 1;
    auto limits = allowed.find(path);
    if (limits != allowed.end()) {
      it->second.outside += outside(limits->second, offset, static_cast<std::uint64_t>(result));
    }
  }

  std::printf("other_syscalls\t%ld\nlisting_writes\t%ld\nby_name\t", other, listing_writes);
  bool first = true;
  for (const auto& [name, count] : by_name) {
    std::printf("%s%s=%ld", first ? "" : ",", name.c_str(), count);
    first = false;
  }
  std::printf("\n");
  for (const auto& [path, f] : figures) {
    std::printf(
        "input\t%s\t%llu\t%llu\t%llu\t%llu\n", path.c_str(),
        static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.outside),
        static_cast<unsigned long long>(f.calls), static_cast<unsigned long long>(f.mapped));
  }
  return 0;
}
