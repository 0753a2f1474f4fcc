/*
 * Runs the program against in-memory files and scripted answers, then judges the outcome by
 * comparing the files with a snapshot taken as the run starts. Answers must be queued before
 * run(), and touched() means something only after it. The free functions build the expected
 * console text in the form console_text() gives.
 */
#include "support/program_world.h"

#include <regex>

#include "base/name_match.h"
#include "run/program.h"

namespace korvide::testing {

ProgramWorld::ProgramWorld() = default;

ProgramWorld& ProgramWorld::answer(std::string text, std::function<void()> before) {
  mp_.input.answers.push_back({std::move(text), std::move(before)});
  return *this;
}

ProgramWorld& ProgramWorld::answers(std::initializer_list<const char*> texts) {
  for (const char* text : texts) answer(text);
  return *this;
}

int ProgramWorld::run(const std::vector<std::string>& words) {
  // Files put by the test belong to the baseline, and calls recorded during setup are dropped.
  // Console and printer text are not reset here.
  before_ = snapshot(mp_.files);
  mp_.calls.clear_events();
  return run::run_program(words, mp_.platform());
}

std::optional<std::string> ProgramWorld::temporary_beside(const std::string& path) const {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // For "DATA/OUT.TXT" the prefix is "DATA/.OUT.TXT.KORVIDE-"; both sides are upper-cased because
  // stored paths keep their letter case. The first match in name order wins.
  const std::string prefix =
      base::upper_ascii(folder + "." + path.substr(folder.size()) + ".korvide-");
  for (const std::string& name : mp_.files.paths()) {
    if (base::upper_ascii(name).starts_with(prefix)) return mp_.files.contents(name);
  }
  return std::nullopt;
}

std::string ProgramWorld::console_text() const { return without_line_numbers(console()); }

void ProgramWorld::changed_by_another_program(const std::string& path) {
  // The file's present state becomes its baseline, so anything the run did to it earlier is
  // absorbed as well. A later run() replaces this baseline.
  MemorySnapshot now = snapshot(mp_.files);
  auto it = now.find(path);
  if (it == now.end()) {
    before_.erase(path);
  } else {
    before_[path] = it->second;
  }
}

std::string ProgramWorld::touched(const OwnFiles& own) {
  return users_files_touched(mp_, before_, own);
}

std::string without_line_numbers(std::string text) {
  // Excluding line ends and "(" keeps a match within one trace line, up to its first parenthesis.
  static const std::regex line(R"((Called from [^\r\n(]*)\([0-9]+\))");
  return std::regex_replace(text, line, "$1(n)");
}

std::string asked(const std::string& message, std::optional<int> dos_error,
                  const std::string& choices, int times) {
  std::string text = "\r\n" + message;
  if (dos_error) text += "\r\n(DOS Error " + std::to_string(*dos_error) + ")";
  // Only the choices repeat; the message and error number appear once.
  for (int i = 0; i < times; ++i) text += "\r\n" + choices + "? ";
  return text;
}

std::string quit_trace(const std::string& message, std::optional<int> dos_error,
                       const std::vector<std::string>& procedures) {
  std::string text = "\r\n" + message;
  // Here the error number stays on the message's line, with a trailing space, unlike in asked().
  if (dos_error) text += " (DOS Error " + std::to_string(*dos_error) + ") ";
  for (const std::string& procedure : procedures) text += "\r\nCalled from " + procedure + "(n)";
  // The trace ends the run, which ends the open line.
  return text + "\r\n";
}

}  // namespace korvide::testing
