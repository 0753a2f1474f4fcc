#include "platform/folder_copies.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"

namespace korvide::platform {

FolderAndName split_host_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

FolderCopies::FolderCopies(Reader reader, Identify identify)
    : reader_(std::move(reader)), identify_(std::move(identify)) {}

bool FolderCopies::has(const std::string& folder) const { return copies_.contains(folder); }

FolderCopies::Copy& FolderCopies::copy(const std::string& folder) {
  auto found = copies_.find(folder);
  if (found != copies_.end()) return found->second;
  Listing listing = reader_(folder);
  ++reads_;
  Copy fresh;
  fresh.error = listing.error;
  fresh.entries.reserve(listing.names.size());
  for (std::string& name : listing.names) {
    std::string upper = upper_ascii(name);
    fresh.entries.push_back({std::move(upper), std::move(name)});
  }
  std::sort(fresh.entries.begin(), fresh.entries.end());
  return copies_.emplace(folder, std::move(fresh)).first->second;
}

int FolderCopies::error(const std::string& folder) { return copy(folder).error; }

std::optional<std::string> FolderCopies::first_variant(const std::string& folder,
                                                       const std::string& wanted) {
  const Copy& c = copy(folder);
  Entry key{upper_ascii(wanted), {}};
  auto at = std::lower_bound(c.entries.begin(), c.entries.end(), key);
  if (at == c.entries.end() || at->upper != key.upper) return std::nullopt;
  return at->name;
}

std::vector<std::string> FolderCopies::first_variants(const std::string& folder) {
  const Copy& c = copy(folder);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    if (i > 0 && c.entries[i].upper == c.entries[i - 1].upper) continue;
    out.push_back(c.entries[i].name);
  }
  return out;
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

void FolderCopies::added(const std::string& path) {
  FolderAndName where = split_host_path(path);
  Entry entry{upper_ascii(where.name), where.name};
  for (Copy* c : copies_of(where.folder)) {
    auto at = std::lower_bound(c->entries.begin(), c->entries.end(), entry);
    if (at == c->entries.end() || at->name != entry.name) c->entries.insert(at, entry);
  }
}

void FolderCopies::removed(const std::string& path) {
  FolderAndName where = split_host_path(path);
  Entry entry{upper_ascii(where.name), where.name};
  for (Copy* c : copies_of(where.folder)) {
    auto at = std::lower_bound(c->entries.begin(), c->entries.end(), entry);
    if (at != c->entries.end() && at->name == entry.name) c->entries.erase(at);
  }
}

}  // namespace korvide::platform
