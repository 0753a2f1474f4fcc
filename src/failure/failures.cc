/*
 * Builds the failure values that the report puts to the user; nothing here raises or prints. Each
 * function goes through one helper that fills the common fields, and those with an error code or a
 * reason add it afterwards. The offers chosen here decide which letters the report's question
 * accepts, and so which choices a caller of raise can get back.
 */
#include "failure/failures.h"

#include <utility>

#include "base/dos_error.h"

namespace korvide::failures {
namespace {

// Quit has no flag because the report accepts it whatever is offered.
struct Offers {
  bool retry = false;
  bool fallback = false;  // Default
};

constexpr Offers kQuit{};
constexpr Offers kQuitRetry{.retry = true};
constexpr Offers kQuitDefault{.fallback = true};
constexpr Offers kQuitRetryDefault{.retry = true, .fallback = true};

// The views are copied into strings, so the failure may outlive the arguments. Without a dos_error
// the report leaves out the "(DOS Error n)" part.
failure::Failure make(std::string_view subsystem, int code, std::string_view description,
                      std::optional<std::string> name, Offers offers) {
  return failure::Failure{.subsystem = std::string(subsystem),
                          .subcode = code,
                          .description = std::string(description),
                          .name = std::move(name),
                          .dos_error = std::nullopt,
                          .can_retry = offers.retry,
                          .can_default = offers.fallback};
}

}  // namespace

// The three open errors share their description; only the subcode tells table, memo and index
// apart.
failure::Failure table_open_error(std::string_view driver, std::string name) {
  return make(driver, 1001, "Open error", std::move(name), kQuitRetryDefault);
}

failure::Failure memo_open_error(std::string_view driver, std::string name) {
  return make(driver, 1002, "Open error", std::move(name), kQuitRetryDefault);
}

failure::Failure index_open_error(std::string_view driver, std::string name) {
  return make(driver, 1003, "Open error", std::move(name), kQuitRetryDefault);
}

failure::Failure table_corrupt(std::string_view driver, std::string name,
                               std::optional<std::string> reason) {
  failure::Failure failure = make(driver, 1012, "Corruption detected", std::move(name), kQuit);
  // message() does not print the reason; it travels with the failure and can be read from
  // last_quit() afterwards.
  failure.reason = std::move(reason);
  return failure;
}

failure::Failure index_corrupt(std::string_view driver, std::string name) {
  // The code is the same as for a corrupt table, but raise can return here, and then only with
  // Default.
  return make(driver, 1012, "Corruption detected", std::move(name), kQuitDefault);
}

failure::Failure ntx_limit_exceeded(std::string name) {
  return make("DBFNTX", 1027, "Limit exceeded", std::move(name), kQuit);
}

failure::Failure workarea_not_in_use() {
  return make("DBCMD", 2001, "Workarea not in use", std::nullopt, kQuitDefault);
}

failure::Failure list_create_error(std::string name, int dos_error) {
  failure::Failure failure = make("TERM", 2014, "Create error", std::move(name), kQuitRetryDefault);
  // Kept as given: even 0 counts as set and would show as "(DOS Error 0)".
  failure.dos_error = dos_error;
  return failure;
}

failure::Failure print_error(int dos_error) {
  failure::Failure failure = make("TERM", 0, "Print error", std::nullopt, kQuitRetry);
  // A 0 is replaced, so the report shows "(DOS Error 39)"; a 5 stays 5.
  failure.dos_error = dos_error != 0 ? dos_error : base::dos::kDiskFull;
  return failure;
}

}  // namespace korvide::failures
