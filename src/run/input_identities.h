// The files the run's tables read, by device and inode: whatever name or
// link reaches them, no listing may take their place. Kept in one place and
// up to date with what the run itself makes, renames and erases, so that a
// number a file of ours gave back and a new file took is no input.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::run {

class InputIdentities {
 public:
  // The files of these names as they are now; names of no file are passed over.
  void add_files(platform::FileSystem& files, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const platform::NameFacts facts = files.look_at(name);
      if (facts.kind != platform::NameFacts::Kind::Nothing) ids_.insert(facts.id);
    }
  }
  // A file the run has just made or erased is none of its inputs.
  void forget(const platform::FileId& id) { ids_.erase(id); }
  bool contains(const platform::FileId& id) const { return ids_.count(id) > 0; }
  bool known() const { return filled_; }
  void mark_known() { filled_ = true; }

 private:
  std::set<platform::FileId> ids_;
  bool filled_ = false;
};

}  // namespace korvide::run
