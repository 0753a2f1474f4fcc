// The files the run's tables read, by device and inode: whatever name or
// link reaches them, no listing may take their place. Found once for the
// run, when a rule first needs them. The run's own creates, renames and
// erases leave the set true: a rename keeps a file's identity, the run
// erases only earlier outputs and links (never an input), and a file it
// makes is new, so it takes no number an input still holds.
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
  bool contains(const platform::FileId& id) const { return ids_.count(id) > 0; }
  bool known() const { return filled_; }
  void mark_known() { filled_ = true; }

 private:
  std::set<platform::FileId> ids_;
  bool filled_ = false;
};

}  // namespace korvide::run
