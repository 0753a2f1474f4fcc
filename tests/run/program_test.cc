#include "run/program.h"

#include <gtest/gtest.h>

#include "run/usage_screen.h"

namespace korvide::run {
namespace {

struct TerminalPlatform {
  struct : platform::Console {
    using platform::Console::write;
    platform::WriteResult write(std::span<const std::uint8_t> b) override {
      bytes.append(b.begin(), b.end());
      return {b.size(), 0};
    }
    bool is_terminal() override { return terminal; }
    std::string bytes;
    bool terminal = true;
  } console;
  struct : platform::Input {
    std::optional<std::string> read_answer() override { return std::nullopt; }
  } input;
  struct : platform::FileSystem {
    platform::OpenResult open_shared(const std::string&) override { return {nullptr, 2}; }
    platform::OpenResult create(const std::string&) override { return {nullptr, 5}; }
    int erase(const std::string&) override { return 2; }
    int rename(const std::string&, const std::string&) override { return 2; }
    std::vector<platform::DirEntry> find(const std::string&) override { return {}; }
  } files;
  struct : platform::ByteSink {
    using platform::ByteSink::write;
    platform::WriteResult write(std::span<const std::uint8_t> b) override { return {b.size(), 0}; }
  } printer;
  platform::Platform p{files, console, input, printer};
};

constexpr const char* kBrightWhite = "\x1b[1;37;40m";
constexpr const char* kRestore = "\x1b[0m";

TEST(RunProgram, ColoursATerminalAndRestoresItHoweverTheRunEnds) {
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string text;
  } cases[] = {
      {{}, 0, testing::kUsageScreen},
      {{"/x"}, 2, "\r\nERROR: Unknown option /x\r\n" + testing::kUsageScreen},
      {{"nope"}, 3, "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TerminalPlatform t;
    EXPECT_EQ(run_program(c.words, t.p), c.exit_code);
    EXPECT_EQ(t.console.bytes, kBrightWhite + c.text + kRestore);

    TerminalPlatform script;  // not a terminal: no colour sequences at all
    script.console.terminal = false;
    EXPECT_EQ(run_program(c.words, script.p), c.exit_code);
    EXPECT_EQ(script.console.bytes, c.text);
  }
}

}  // namespace
}  // namespace korvide::run
