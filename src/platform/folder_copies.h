// The names of the folders a run has looked into, each read from the system
// at most once and then kept true by the run's own creates, renames and
// erases. A run asks for the same few names many times (the list file, its
// backup, the table, its indexes); reading the whole folder for each of them
// made a run beside many files slow. The copies belong to one file system
// object, that is to one run: another program's changes during the run are
// not seen, as a folder read at the start of a step would not see them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvide::platform {

class FolderCopies {
 public:
  // Who a folder is, so that two spellings of one folder ("" and "/home/x",
  // "a/.." and "") are kept true together.
  struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  // What the folder read told of an entry's kind (on POSIX the d_type of
  // readdir); 0 when it did not say.
  using Kind = unsigned char;
  struct Listing {
    int error = 0;  // errno of a folder that could not be read; no names then
    // Every name but "." and "..", one after another, their lengths and kinds.
    std::string names;
    std::vector<std::uint32_t> sizes;
    std::vector<Kind> kinds;
    void add(std::string_view name, Kind kind) {
      names += name;
      sizes.push_back(static_cast<std::uint32_t>(name.size()));
      kinds.push_back(kind);
    }
  };
  // Reads a folder ("" is the current one) from the system.
  using Reader = std::function<Listing(const std::string& folder)>;
  // The identity of a folder now, when it can be found.
  using Identify = std::function<std::optional<Identity>(const std::string& folder)>;

  FolderCopies(Reader reader, Identify identify);

  // True once the folder has been read in this run.
  bool has(const std::string& folder) const;
  // errno of the folder's read (0 when it was read), reading it on first use.
  int error(const std::string& folder);
  // Of the names that equal `wanted` but for ASCII case, the first in byte
  // order; reads the folder on first use. None when there is no such name
  // or the folder cannot be read.
  // `kind`, when given, receives that name's kind.
  std::optional<std::string> first_variant(const std::string& folder, const std::string& wanted,
                                           Kind* kind = nullptr);
  // The names `wanted` takes, which must take all case variants of a name
  // or none (a match that ignores case): for each upper-case spelling, its
  // first variant in byte order, in the order of those spellings.
  // `prefix`: what every name `wanted` takes begins with, but for case, a
  // name without a period read as one that ends in it ("CUST" for
  // "CUST.*"; empty: nothing known), so that an indexed folder is searched
  // only where such names lie.
  // `kinds`, when given, receives each name's kind, in the same order.
  std::vector<std::string> first_variants(const std::string& folder,
                                          const std::function<bool(std::string_view)>& wanted,
                                          std::string_view prefix = {},
                                          std::vector<Kind>* kinds = nullptr);

  // Every name of the folder with its kind, reading it on first use.
  void each_name(const std::string& folder,
                 const std::function<void(std::string_view name, Kind kind)>& visit);

  // The run has made, or taken away, a name in a folder (a host path as the
  // resolver builds it, "DIR/NAME" or "NAME"). A name taken away tells the
  // kind it had, for a rename to give it on.
  void added(const std::string& path, Kind kind);
  Kind removed(const std::string& path);

  // How many folders have been read from the system.
  std::size_t reads() const { return reads_; }

 private:
  // A folder of 10,000 names is read, and asked a dozen questions, once
  // per run: the names are kept one after another in one buffer, in the
  // order read, and each question looks at every one of them. That is far
  // cheaper than sorting them, or than a string of their own for each.
  // Positions in `spans` by a hash of a part of each name, in open
  // addressing with linear probes: two vectors for a folder of 100,000
  // names, not a string and a tree node for each.
  class NameTable {
   public:
    static std::uint64_t hash_upper(std::string_view part);
    // Empty, with room for `names` names before it needs building anew.
    void reset(std::size_t names);
    // False when the table is full and must be built anew first.
    bool insert(std::uint64_t hash, std::uint32_t position);
    template <typename Visit>
    void each(std::uint64_t hash, Visit visit) const {
      if (slots_.empty()) return;
      const std::size_t mask = slots_.size() - 1;
      const auto check = static_cast<std::uint32_t>(hash >> 32);
      for (std::size_t i = hash & mask; slots_[i].position != kEmpty; i = (i + 1) & mask) {
        if (slots_[i].check == check) visit(slots_[i].position);
      }
    }

   private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
      std::uint32_t position = kEmpty;
      std::uint32_t check = 0;  // the hash's high half
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  struct Span {
    std::uint32_t begin;
    std::uint32_t size;
    Kind kind;
    bool gone = false;  // taken away while the folder is indexed
  };
  struct Copy {
    int error = 0;
    // Asked of the system only when two copies could show one folder.
    std::optional<Identity> identity;
    std::string names;        // the names, one after another
    std::vector<Span> spans;  // where each name lies in `names`
    std::string_view at(const Span& span) const { return {names.data() + span.begin, span.size}; }
    // Where in `spans` this very name is, if it is there.
    std::optional<std::size_t> find(std::string_view name);

    // A folder asked about again and again (a walk's folders, whose every
    // table is looked up by name, the folders above them, and a folder of
    // many tables listed in one run, each with its list file made, backed
    // up and put in place) gets an index, so that each question, and each
    // name the run makes or takes away, costs a hash and a few probes
    // rather than a look at every name: a run takes time in proportion to
    // its tables. Two tables of positions: by upper-case spelling, and by
    // the upper-case part before the first period (the search for a
    // table's index files asks for "NAME.*"). A name taken away from an
    // indexed folder stays in `spans` marked gone, so that the positions
    // hold; the tables pass over it until they are built anew.
    NameTable by_name;
    NameTable by_stem;
    bool indexed = false;
    // By upper-case spelling in order, for a search from letters without a
    // period ("T1*.DBF"), which no hash answers; made only when such a
    // search is asked of an indexed folder.
    using Key = std::pair<std::string, std::string>;  // upper case, the name
    std::map<Key, std::size_t> ordered;
    bool ordered_built = false;
    std::size_t questions = 0;
    void build_index();
    // Puts the name at `position` into the index.
    void index_name(std::size_t position);
    // The positions of the names under `part`'s hash in `table`, as
    // visit(position); gone names are passed over, others may share a hash.
    template <typename Visit>
    void each_under(const NameTable& table, std::string_view part, Visit visit) const;
    // Counts a question and builds the index once the folder is asked often.
    void asked();
  };

  Copy& copy(const std::string& folder);
  // The copies that show `folder`: its own, and those of other spellings
  // of the same folder.
  std::vector<Copy*> copies_of(const std::string& folder);

  Reader reader_;
  Identify identify_;
  std::map<std::string, Copy> copies_;
  std::size_t reads_ = 0;
};

// "DIR/SUB/NAME" -> {"DIR/SUB", "NAME"}; "/NAME" -> {"/", "NAME"};
// "NAME" -> {"", "NAME"}.
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName split_host_path(const std::string& path);

}  // namespace korvide::platform
