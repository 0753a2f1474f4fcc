// The list file of a run, as one unit: its name resolved once, where it
// goes (a file, the standard printer device, a serial port, a device or
// FIFO named, a descriptor), the guard against the run's inputs, and for a
// file the new listing written beside the old and put in place only when it
// is whole, with the earlier one kept as its backup. A run that fails or is
// quit leaves the list file and its backup as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/source_line.h"
#include "failure/failure_report.h"
#include "output/print_device.h"
#include "platform/platform.h"
#include "run/input_identities.h"

namespace korvide::run {

class ListFile {
 public:
  // `placed`: the list files put in place so far in the run, upper case; a
  // second listing under one of them replaces the first without a backup,
  // so that the backup stays the listing from before the run. `document`:
  // the listing is the structure document, whose refusals are one line.
  ListFile(platform::Platform& platform, failure::FailureReport& report,
           output::PrintDevice& device, std::set<std::string>& placed, bool document)
      : platform_(platform),
        report_(report),
        device_(device),
        placed_(placed),
        document_(document) {}
  // A listing not put in place is removed.
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // Opens the destination for a list-file setting and hands it to the
  // print device; an empty name is the standard printer device. A file
  // that cannot be made is reported ("Create error", Retry and Default;
  // Default sends the listing to the standard printer device); Quit throws.
  // `inputs` gives the files the run reads; it is asked only where a rule
  // needs them (standard output a regular file, a list file that cannot
  // be moved aside), as finding them costs a plan of every table.
  using Inputs = std::function<const InputIdentities&()>;
  void LIST_FILE_OPEN(const std::string& name, const Inputs& inputs,
                      base::SourceLine where = base::SourceLine::current());
  // True once LIST_FILE_OPEN has found a destination.
  bool opened() const { return opened_; }
  // The file the listing is written to now: the temporary file while there
  // is one, else empty.
  const std::string& temporary_name() const { return temporary_; }
  // True once standard output was found to be a file the run reads: the
  // run ends, as every table would go there.
  bool output_refused() const { return output_refused_; }
  // True when the listing goes to standard output.
  bool to_printer() const { return opened_ && !file_; }

  // A table's listing is about to start, on a destination already open.
  void table_begins();
  // The table's listing was given up: what it wrote is taken back out, so
  // that the list file holds whole listings only. A table given up before
  // its listing began wrote nothing, and nothing is taken back.
  void table_given_up();
  // A table's listing is whole.
  void table_listed() {
    listed_ = true;
    table_open_ = false;
  }
  // True when a listing is in what will be put in place.
  bool holds_listing() const { return listed_; }

  // Bytes that belong to the destination as they are (a document's line),
  // written now; false when they were not all taken.
  bool write_now(std::string_view bytes);

  // The listing is whole: the earlier list file goes to its backup name
  // (once per list file in a run) and the new one takes its name. A step
  // that fails is reported (Quit, Retry) while the new listing waits.
  void commit(base::SourceLine where = base::SourceLine::current());
  // Nothing is put in place; the list file and its backup stay as they are.
  void abandon();

 private:
  void to_standard_output(const std::string& setting, const Inputs& inputs, base::SourceLine where);
  void open_direct(const std::string& path, const std::string& setting, const Inputs& inputs,
                   base::SourceLine where);
  // `facts`: what stands under the resolved name now.
  void open_temporary(const std::string& resolved, platform::NameFacts facts, const Inputs& inputs,
                      base::SourceLine where);
  // The name, links not followed, or what it leads to, is a file the run reads.
  bool reads(const platform::NameFacts& facts) const;
  void opened_file(std::unique_ptr<platform::File> file, const std::string& setting);

  platform::Platform& platform_;
  failure::FailureReport& report_;
  output::PrintDevice& device_;
  bool opened_ = false;
  std::unique_ptr<platform::File> file_;  // none: standard output
  std::string list_file_;                 // the resolved name, for a file put in place
  std::string temporary_;                 // the temporary file's name, while there is one
  Inputs inputs_;                         // as given to LIST_FILE_OPEN
  std::uint64_t written_before_ = 0;      // the length at the start of the table's listing
  bool table_open_ = false;               // between table_begins and its end
  bool listed_ = false;
  bool output_refused_ = false;
  bool lines_written_ = false;  // write_now wrote to this destination
  // The older backups read and found to be earlier outputs when the list
  // file was opened: the backup at the end need not read them again.
  std::set<platform::FileId> judged_;
  std::set<std::string>& placed_;
  bool document_;
};

}  // namespace korvide::run
