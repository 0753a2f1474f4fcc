#include "run/list_file.h"

#include <utility>

#include "base/dos_error.h"
#include "base/name_match.h"
#include "failure/failures.h"
#include "output/list_file_name.h"
#include "platform/devices.h"
#include "run/check_list.h"
#include "run/console_line.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

using Kind = platform::NameFacts::Kind;

bool device_or_fifo(const platform::NameFacts& facts) {
  return facts.kind == Kind::Device || facts.kind == Kind::Fifo;
}

}  // namespace

ListFile::~ListFile() { abandon(); }

void ListFile::LIST_FILE_OPEN(const std::string& name, const Inputs& inputs,
                              base::SourceLine where) {
  abandon();
  inputs_ = inputs;
  if (name.empty() || platform::names_standard_output(name)) {
    return to_standard_output(name, inputs, where);
  }
  // A descriptor, a device or a FIFO named is used as it is: nothing to
  // back up, no extension to add, and nothing beside it to make.
  if (platform::names_descriptor(name)) return open_direct(name, name, inputs, where);
  const platform::NameFacts named = platform_.files.look_at(name);
  if (device_or_fifo(named)) return open_direct(name, name, inputs, where);
  const std::string resolved = output::resolve_list_file_name(name);
  switch (output::destination_of(resolved)) {
    case output::ListDestination::Printer: return to_standard_output(resolved, inputs, where);
    // A serial port is opened, never made: a missing one is no file to
    // create in /dev.
    case output::ListDestination::Serial1:
      return open_direct(platform::serial_port_path(1), resolved, inputs, where);
    case output::ListDestination::Serial2:
      return open_direct(platform::serial_port_path(2), resolved, inputs, where);
    case output::ListDestination::File: break;
  }
  const platform::NameFacts facts = resolved == name ? named : platform_.files.look_at(resolved);
  if (device_or_fifo(facts)) return open_direct(resolved, resolved, inputs, where);
  open_temporary(resolved, facts, inputs, where);
}

void ListFile::to_standard_output(const std::string& setting, const Inputs& inputs,
                                  base::SourceLine where) {
  // Standard output that is a table's own file (`korvide CUST /o >>
  // CUST.DBF`) would take the listing into the table: refused before a byte
  // is written.
  while (platform_.printer_file && inputs().contains(*platform_.printer_file)) {
    output_refused_ = true;  // whatever the answer, no table of the run can go there
    if (document_) {
      SAY_LINE(platform_.console,
               "ERROR: standard output is a file this run reads; nothing is written");
      throw base::RunEnded{1};
    }
    report_.raise(failures::print_error(base::dos::kAccessDenied), where);
  }
  device_.use_list_file(nullptr, setting);
  opened_ = true;
}

void ListFile::opened_file(std::unique_ptr<platform::File> file, const std::string& setting) {
  file_ = std::move(file);
  written_before_ = 0;
  device_.use_list_file(file_.get(), setting);
  opened_ = true;
}

void ListFile::open_direct(const std::string& path, const std::string& setting,
                           const Inputs& inputs, base::SourceLine where) {
  for (;;) {
    platform::OpenResult opened = platform_.files.open_device(path);
    if (opened.file) return opened_file(std::move(opened.file), setting);
    if (report_.raise(failures::list_create_error(setting, opened.dos_error), where) ==
        failure::Choice::Default) {
      return to_standard_output(setting, inputs, where);
    }
  }
}

bool ListFile::reads(const platform::NameFacts& facts) const {
  const InputIdentities& inputs = inputs_();
  return (facts.present && inputs.contains(facts.own_id)) ||
         (facts.kind != Kind::Nothing && inputs.contains(facts.id));
}

void ListFile::open_temporary(const std::string& resolved, platform::NameFacts facts,
                              const Inputs& inputs, base::SourceLine where) {
  platform::FileSystem& files = platform_.files;
  for (bool again = false;; again = true) {
    // Two rules keep a listing from a table's place, and both are needed:
    // the extension keeps a listing from ever carrying a table's name (the
    // table may not exist yet, or be another run's), the identity keeps it
    // from taking the name of a file this run reads, however that file is
    // named, where that name could not first be moved to the backup name.
    if (again) facts = files.look_at(resolved);  // a Retry: what stood there may be gone
    int error = 0;
    if (output::names_table_file(resolved, table::table_family_extensions())) {
      error = base::dos::kAccessDenied;
    } else if (facts.kind == Kind::Directory) {
      error = base::dos::kGeneralFailure;
    } else if (placed_.count(base::upper_ascii(resolved)) == 0) {
      // A file that could be neither kept nor replaced is found out now,
      // before anything is written.
      error = CHECK_LIST(files, resolved, false, &facts, &judged_).kept_error;
      // A name of an input (a link, a second name) that must stay is the
      // input's own refusal.
      if (error != 0 && reads(facts)) {
        error = base::dos::kAccessDenied;
      }
    }
    if (error == 0) {
      std::string made;
      platform::OpenResult created = files.create_temporary(resolved, made);
      if (created.file) {
        temporary_ = made;
        list_file_ = resolved;
        return opened_file(std::move(created.file), resolved);
      }
      error = created.dos_error;
    }
    if (report_.raise(failures::list_create_error(resolved, error), where) ==
        failure::Choice::Default) {
      return to_standard_output(resolved, inputs, where);  // the listing goes to the printer
    }
  }
}

void ListFile::table_begins() {
  // A new temporary file holds nothing until a listing or a line went there.
  const bool written = listed_ || lines_written_;
  written_before_ = written && file_ && !temporary_.empty() ? file_->size() : 0;
  table_open_ = true;
}

void ListFile::table_given_up() {
  device_.drop_gathered();
  // A table that failed while it was opened left the earlier tables'
  // listings whole, and written_before_ still measures the last of them.
  if (!std::exchange(table_open_, false)) return;
  if (temporary_.empty()) return;  // a device or a stream: what went out is out
  if (written_before_ == 0) {
    // Nothing of an earlier table: a fresh temporary file is made for the
    // next table rather than this one emptied.
    abandon();
    return;
  }
  device_.use_list_file(file_.get(), list_file_);
  file_->cut_to(written_before_);
}

bool ListFile::write_now(std::string_view bytes) {
  device_.hand_over();
  lines_written_ = true;
  platform::ByteSink& sink = file_ ? static_cast<platform::ByteSink&>(*file_) : platform_.printer;
  while (!bytes.empty()) {
    const platform::WriteResult result = sink.write(bytes);
    if (result.taken == 0) return false;
    bytes.remove_prefix(std::min(result.taken, bytes.size()));
  }
  return true;
}

void ListFile::commit(base::SourceLine where) {
  if (!opened_) return;
  device_.use_list_file(nullptr, {});  // hands over what is gathered
  file_.reset();
  opened_ = false;
  if (temporary_.empty()) return;
  platform::FileSystem& files = platform_.files;
  const std::string upper = base::upper_ascii(list_file_);
  for (;;) {
    // The backup is made once per list file in a run: a second listing
    // under the name replaces the run's own first one.
    const ListFileBackup backup = placed_.count(upper) > 0
                                      ? ListFileBackup{}
                                      : CHECK_LIST(files, list_file_, true, nullptr, &judged_);
    int error = backup.kept_error;
    // Replaced without a backup, the name is gone for good: never a name
    // of a file the run reads.
    if (error == 0 && backup.notice && reads(files.look_at(list_file_))) {
      error = base::dos::kAccessDenied;
    }
    if (error == 0) error = files.replace(temporary_, list_file_);
    if (error == 0) {
      temporary_.clear();
      placed_.insert(upper);
      if (backup.notice) SAY_LINE(platform_.console, *backup.notice);
      return;
    }
    // The new listing is whole and waits: only Quit (which removes it) and
    // Retry make sense now.
    failure::Failure failure = failures::list_create_error(list_file_, error);
    failure.can_default = false;
    report_.raise(failure, where);
  }
}

void ListFile::abandon() {
  device_.drop_gathered();
  if (opened_) device_.use_list_file(nullptr, {});
  file_.reset();
  opened_ = false;
  listed_ = false;
  lines_written_ = false;
  table_open_ = false;
  if (!temporary_.empty()) platform_.files.erase(temporary_);
  temporary_.clear();
}

}  // namespace korvide::run
