// korvide_pairs: times whole processes against each other on a noisy
// machine. Every round runs each command once, in an order shuffled anew
// for each round, so that a slow spell of the machine falls on all of them
// alike; a ratio is taken within a round, and the medians of those
// per-round ratios are what is reported.
//
//   korvide_pairs [--rounds N] [--warmup N] [--tsv FILE] SPEC
//
// SPEC has one line per command, fields separated by tabs:
//   run   LABEL  DIRECTORY  WORD...   a command, run in DIRECTORY without a shell;
//                                     the first one is the baseline
//   runout LABEL DIRECTORY FILE WORD...  the same with standard output to FILE,
//                                     removed before each run and made anew
//   runrc LABEL DIRECTORY CODE WORD...   a command that is to exit with CODE
//   pair  LABEL_A  LABEL_B            also report the median of A / B per round
// Lines starting with "#" and empty lines are skipped. Standard error, and
// unless redirected standard output, of the commands go to /dev/null; a command that does not
// exit with 0 (or its CODE) stops the measurement. --tsv also writes the figures as
// "run LABEL MEDIAN_US RATIO Q25 Q75" and "pair A B RATIO Q25 Q75" lines, each
// followed by the same four figures for the processor time the command used
// (user and system, from wait4): on a machine loaded by other work the wall
// time is mostly waiting for a processor, the processor time much less so.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::string directory;
  std::vector<std::string> words;
  std::string out = "/dev/null";  // standard output, relative to the directory
  int exit_code = 0;              // the exit code of a run that went as it should
  std::vector<double> micros;     // one per measured round
  std::vector<double> cpu;        // processor time of each of those runs
};

struct Pair {
  std::string a;
  std::string b;
};

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

double now_micros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Wall time of one run in microseconds, spawn and wait included, and the
// processor time the run used; -1 on failure.
double run_once(const Command& command, double& cpu) {
  std::vector<char*> argv;
  for (const std::string& word : command.words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, command.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0666);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const double start = now_micros();
  // A new output file each time, as a listing's list file is: emptying a
  // file that holds data would make ext4 flush it when it is closed.
  if (command.out != "/dev/null") ::unlink((command.directory + "/" + command.out).c_str());
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  const double elapsed = now_micros() - start;
  cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != command.exit_code) return -1;
  return elapsed;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (b[i] > 0) out.push_back(a[i] / b[i]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200;
  int warmup = 10;
  std::string spec_path;
  std::string tsv_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (arg == "--tsv" && i + 1 < argc) {
      tsv_path = argv[++i];
    } else {
      spec_path = arg;
    }
  }
  std::ifstream spec(spec_path);
  if (spec_path.empty() || !spec || rounds < 1) {
    std::fprintf(stderr, "usage: korvide_pairs [--rounds N] [--warmup N] [--tsv FILE] SPEC\n");
    return 2;
  }

  std::vector<Command> commands;
  std::vector<Pair> pairs;
  std::string line;
  while (std::getline(spec, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split(line, '\t');
    const bool redirected = fields[0] == "runout" && fields.size() == 5;
    const bool coded = fields[0] == "runrc" && fields.size() == 5;
    if ((fields[0] == "run" && fields.size() == 4) || redirected || coded) {
      Command c;
      c.label = fields[1];
      c.directory = fields[2];
      if (redirected) c.out = fields[3];
      if (coded) c.exit_code = std::atoi(fields[3].c_str());
      for (const std::string& word : split(fields.back(), ' ')) {
        if (!word.empty()) c.words.push_back(word);
      }
      commands.push_back(c);
    } else if (fields[0] == "pair" && fields.size() == 3) {
      pairs.push_back({fields[1], fields[2]});
    } else {
      std::fprintf(stderr, "korvide_pairs: cannot read the line: %s\n", line.c_str());
      return 2;
    }
  }
  if (commands.empty()) {
    std::fprintf(stderr, "korvide_pairs: no command in %s\n", spec_path.c_str());
    return 2;
  }
  std::map<std::string, const Command*> by_label;
  for (const Command& c : commands) by_label[c.label] = &c;
  for (const Pair& p : pairs) {
    if (!by_label.count(p.a) || !by_label.count(p.b)) {
      std::fprintf(stderr, "korvide_pairs: pair of unknown labels %s, %s\n", p.a.c_str(),
                   p.b.c_str());
      return 2;
    }
  }

  // A fresh order every round: a command that always ran after the same
  // neighbour (a long perl run, say) would carry that neighbour's traces in
  // the caches into every one of its timings.
  std::vector<std::size_t> order(commands.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::mt19937 shuffler(20240601);
  for (int round = -warmup; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (std::size_t k : order) {
      Command& c = commands[k];
      double cpu = 0;
      const double micros = run_once(c, cpu);
      if (micros < 0) {
        std::fprintf(stderr, "korvide_pairs: %s failed (in %s)\n", c.label.c_str(),
                     c.directory.c_str());
        return 1;
      }
      if (round >= 0) {
        c.micros.push_back(micros);
        c.cpu.push_back(cpu);
      }
    }
  }

  std::ofstream tsv;
  if (!tsv_path.empty()) tsv.open(tsv_path, std::ios::trunc);
  const Command& base = commands.front();
  std::printf("%-28s %10s %10s %18s %10s %10s %18s\n", "command", "median us", "ratio",
              "ratio q25..q75", "cpu us", "cpu ratio", "cpu q25..q75");
  for (const Command& c : commands) {
    const std::vector<double> r = ratios(c.micros, base.micros);
    const std::vector<double> rc = ratios(c.cpu, base.cpu);
    std::printf("%-28s %10.0f %10.3f %8.3f..%-8.3f %10.0f %10.3f %8.3f..%-8.3f\n", c.label.c_str(),
                median(c.micros), median(r), quantile(r, 0.25), quantile(r, 0.75), median(c.cpu),
                median(rc), quantile(rc, 0.25), quantile(rc, 0.75));
    if (tsv.is_open()) {
      tsv << "run\t" << c.label << "\t" << median(c.micros) << "\t" << median(r) << "\t"
          << quantile(r, 0.25) << "\t" << quantile(r, 0.75) << "\t" << median(c.cpu) << "\t"
          << median(rc) << "\t" << quantile(rc, 0.25) << "\t" << quantile(rc, 0.75) << "\n";
    }
  }
  if (!pairs.empty()) {
    std::printf("\n%-44s %10s %18s %10s %18s\n", "paired", "ratio", "ratio q25..q75", "cpu ratio",
                "cpu q25..q75");
  }
  for (const Pair& p : pairs) {
    const std::vector<double> r = ratios(by_label[p.a]->micros, by_label[p.b]->micros);
    const std::vector<double> rc = ratios(by_label[p.a]->cpu, by_label[p.b]->cpu);
    const std::string name = p.a + " / " + p.b;
    std::printf("%-44s %10.3f %8.3f..%-8.3f %10.3f %8.3f..%-8.3f\n", name.c_str(), median(r),
                quantile(r, 0.25), quantile(r, 0.75), median(rc), quantile(rc, 0.25),
                quantile(rc, 0.75));
    if (tsv.is_open()) {
      tsv << "pair\t" << p.a << "\t" << p.b << "\t" << median(r) << "\t" << quantile(r, 0.25)
          << "\t" << quantile(r, 0.75) << "\t" << median(rc) << "\t" << quantile(rc, 0.25) << "\t"
          << quantile(rc, 0.75) << "\n";
    }
  }
  if (tsv.is_open() && !tsv) {
    std::fprintf(stderr, "korvide_pairs: cannot write %s\n", tsv_path.c_str());
    return 1;
  }
  return 0;
}
