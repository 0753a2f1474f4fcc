#include "platform/folder_copies.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "base/name_match.h"

namespace korvide::platform {

FolderAndName split_host_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

FolderCopies::FolderCopies(Reader reader, Identify identify)
    : reader_(std::move(reader)), identify_(std::move(identify)) {}

namespace {

// A folder this small is looked at whole more cheaply than it is indexed;
// one that large is indexed once it has been asked more questions than a run
// over one table asks (about a dozen), so that such a run never pays for an
// index of a large folder it looks at only a few times.
constexpr std::size_t kIndexFrom = 64;
constexpr std::size_t kQuestionsBeforeIndex = 32;

// The part of a name before its first period (all of it when it has none).
std::string_view stem_of(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace

std::uint64_t FolderCopies::NameTable::hash_upper(std::string_view part) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : part) {
    hash ^= static_cast<unsigned char>(base::upper_ascii(c));
    hash *= 0x100000001b3ULL;
  }
  // The low bits pick the slot: fold the high ones into them.
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9ULL;
  return hash ^ (hash >> 32);
}

void FolderCopies::NameTable::reset(std::size_t names) {
  std::size_t size = 16;
  while (size < names * 3) size *= 2;  // a third full at most, half before it is built anew
  slots_.assign(size, Slot{});
  used_ = 0;
}

bool FolderCopies::NameTable::insert(std::uint64_t hash, std::uint32_t position) {
  if ((used_ + 1) * 2 > slots_.size()) return false;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].position != kEmpty) i = (i + 1) & mask;
  slots_[i] = {position, static_cast<std::uint32_t>(hash >> 32)};
  ++used_;
  return true;
}

template <typename Visit>
void FolderCopies::Copy::each_under(const NameTable& table, std::string_view part,
                                    Visit visit) const {
  table.each(NameTable::hash_upper(part), [&](std::uint32_t position) {
    if (!spans[position].gone) visit(position);
  });
}

std::optional<std::size_t> FolderCopies::Copy::find(std::string_view name) {
  if (indexed) {
    std::optional<std::size_t> found;
    each_under(by_name, name, [&](std::size_t position) {
      if (at(spans[position]) == name) found = position;
    });
    return found;
  }
  auto found = std::find_if(spans.begin(), spans.end(),
                            [&](const Span& span) { return !span.gone && at(span) == name; });
  if (found == spans.end()) return std::nullopt;
  return static_cast<std::size_t>(found - spans.begin());
}

void FolderCopies::Copy::build_index() {
  std::size_t live = 0;
  for (const Span& span : spans) live += span.gone ? 0 : 1;
  by_name.reset(live);
  by_stem.reset(live);
  ordered.clear();
  indexed = true;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i].gone) index_name(i);
  }
}

void FolderCopies::Copy::index_name(std::size_t position) {
  const std::string_view name = at(spans[position]);
  const auto at_position = static_cast<std::uint32_t>(position);
  const std::string_view stem = stem_of(name);
  // A hidden name (a temporary file's) has no stem: no search by stem
  // takes it, and a chain of them would only lengthen one probe.
  if (!by_name.insert(NameTable::hash_upper(name), at_position) ||
      (!stem.empty() && !by_stem.insert(NameTable::hash_upper(stem), at_position))) {
    build_index();  // full: built anew, room to spare, this name in it
    return;
  }
  if (ordered_built) ordered.emplace(Key{base::upper_ascii(name), std::string(name)}, position);
}

void FolderCopies::Copy::asked() {
  if (!indexed && spans.size() >= kIndexFrom && ++questions >= kQuestionsBeforeIndex) {
    build_index();
  }
}

bool FolderCopies::has(const std::string& folder) const { return copies_.contains(folder); }

FolderCopies::Copy& FolderCopies::copy(const std::string& folder) {
  auto found = copies_.find(folder);
  if (found != copies_.end()) return found->second;
  Listing listing = reader_(folder);
  ++reads_;
  Copy fresh;
  fresh.error = listing.error;
  fresh.names = std::move(listing.names);
  fresh.spans.reserve(listing.sizes.size());
  std::uint32_t begin = 0;
  for (std::size_t i = 0; i < listing.sizes.size(); ++i) {
    fresh.spans.push_back({begin, listing.sizes[i], listing.kinds[i]});
    begin += listing.sizes[i];
  }
  return copies_.emplace(folder, std::move(fresh)).first->second;
}

int FolderCopies::error(const std::string& folder) { return copy(folder).error; }

std::optional<std::string> FolderCopies::first_variant(const std::string& folder,
                                                       const std::string& wanted, Kind* kind) {
  Copy& c = copy(folder);
  c.asked();
  const Span* first = nullptr;
  const auto consider = [&](const Span& span) {
    if (span.gone || span.size != wanted.size()) return;
    const std::string_view name = c.at(span);
    if (base::equal_ignoring_case(name, wanted) && (!first || name < c.at(*first))) {
      first = &span;
    }
  };
  if (c.indexed) {
    c.each_under(c.by_name, wanted, [&](std::size_t position) { consider(c.spans[position]); });
  } else {
    for (const Span& span : c.spans) consider(span);
  }
  if (!first) return std::nullopt;
  if (kind) *kind = first->kind;
  return std::string(c.at(*first));
}

std::vector<std::string> FolderCopies::first_variants(
    const std::string& folder, const std::function<bool(std::string_view)>& wanted,
    std::string_view prefix, std::vector<Kind>* kinds) {
  Copy& c = copy(folder);
  if (!prefix.empty()) c.asked();
  std::vector<std::pair<std::string, const Span*>> taken;  // upper case, the name's span
  auto take = [&](const Span& span) {
    if (span.gone) return;
    const std::string_view name = c.at(span);
    if (wanted(name)) taken.emplace_back(base::upper_ascii(name), &span);
  };
  const std::string_view stem = stem_of(prefix);
  if (c.indexed && stem.size() < prefix.size() && !stem.empty()) {
    // The letters hold a period: every name taken has their stem.
    c.each_under(c.by_stem, stem, [&](std::size_t position) {
      if (base::equal_ignoring_case(stem_of(c.at(c.spans[position])), stem))
        take(c.spans[position]);
    });
  } else if (c.indexed && !prefix.empty()) {
    if (!c.ordered_built) {
      c.ordered_built = true;
      for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const std::string_view name = c.at(c.spans[i]);
        if (!c.spans[i].gone) c.ordered.emplace(Copy::Key{base::upper_ascii(name), name}, i);
      }
    }
    const std::string upper = base::upper_ascii(prefix);
    for (auto it = c.ordered.lower_bound({upper, std::string()});
         it != c.ordered.end() && it->first.first.starts_with(upper); ++it) {
      take(c.spans[it->second]);
    }
  } else {
    for (const Span& span : c.spans) take(span);
  }
  // By upper-case spelling, and of one spelling's variants the first name
  // in byte order.
  std::sort(taken.begin(), taken.end(), [&c](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : c.at(*a.second) < c.at(*b.second);
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i > 0 && taken[i].first == taken[i - 1].first) continue;  // a later variant
    out.emplace_back(c.at(*taken[i].second));
    if (kinds) kinds->push_back(taken[i].second->kind);
  }
  return out;
}

void FolderCopies::each_name(const std::string& folder,
                             const std::function<void(std::string_view, Kind)>& visit) {
  const Copy& c = copy(folder);
  for (const Span& span : c.spans) {
    if (!span.gone) visit(c.at(span), span.kind);
  }
}

std::vector<FolderCopies::Copy*> FolderCopies::copies_of(const std::string& folder) {
  std::vector<Copy*> out;
  auto own = copies_.find(folder);
  if (own != copies_.end()) out.push_back(&own->second);
  // Another spelling of the same folder can only be told by asking the
  // system, which is needed only when there is another copy at all.
  if (copies_.size() > out.size()) {
    std::optional<Identity> identity = identify_(folder);
    if (identity) {
      for (auto& [name, c] : copies_) {
        if (name == folder || c.error != 0) continue;
        if (!c.identity) c.identity = identify_(name);
        if (c.identity == identity) out.push_back(&c);
      }
    }
  }
  return out;
}

void FolderCopies::added(const std::string& path, Kind kind) {
  FolderAndName where = split_host_path(path);
  for (Copy* c : copies_of(where.folder)) {
    if (const std::optional<std::size_t> at = c->find(where.name)) {
      c->spans[*at].kind = kind;
      continue;
    }
    c->spans.push_back({static_cast<std::uint32_t>(c->names.size()),
                        static_cast<std::uint32_t>(where.name.size()), kind});
    c->names += where.name;
    if (c->indexed) c->index_name(c->spans.size() - 1);
  }
}

FolderCopies::Kind FolderCopies::removed(const std::string& path) {
  FolderAndName where = split_host_path(path);
  Kind kind = 0;
  for (Copy* c : copies_of(where.folder)) {
    const std::optional<std::size_t> at = c->find(where.name);
    if (!at) continue;
    kind = c->spans[*at].kind;
    if (c->indexed) {
      if (c->ordered_built) c->ordered.erase({base::upper_ascii(where.name), where.name});
      c->spans[*at].gone = true;
    } else {
      c->spans.erase(c->spans.begin() + static_cast<std::ptrdiff_t>(*at));
    }
  }
  return kind;
}

}  // namespace korvide::platform
