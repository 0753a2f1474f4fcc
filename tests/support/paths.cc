/*
 * Takes test locations from compile-time macros, with plain fallbacks where one is not defined,
 * and reads host files whole.
 */
#include "support/paths.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvide::testing {

std::string korvide_binary() {
#ifdef KORVIDE_BINARY
  return KORVIDE_BINARY;
#else
  return "korvide";
#endif
}

std::string source_dir() {
#ifdef KORVIDE_SOURCE_DIR
  return KORVIDE_SOURCE_DIR;
#else
  return ".";
#endif
}

std::string realworld(const std::string& relative) {
#ifdef KORVIDE_REALWORLD_DIR
  return std::string(KORVIDE_REALWORLD_DIR) + "/" + relative;
#else
  return "../shared/realworld/" + relative;
#endif
}

std::string read_host_file(const std::string& path) {
  // Binary mode keeps CR LF pairs and control bytes as stored, even where the host's text mode
  // would translate them.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvide::testing
