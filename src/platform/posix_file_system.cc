// Placeholder until the POSIX file services land: every request fails.
#include "platform/dos_error.h"
#include "platform/posix_platform.h"

namespace korvide::platform {
namespace {
class NoFiles : public FileSystem {
 public:
  OpenResult open_shared(const std::string&) override { return {nullptr, dos::kGeneralFailure}; }
  OpenResult create(const std::string&) override { return {nullptr, dos::kGeneralFailure}; }
  int erase(const std::string&) override { return dos::kGeneralFailure; }
  int rename(const std::string&, const std::string&) override { return dos::kGeneralFailure; }
  std::vector<DirEntry> find(const std::string&) override { return {}; }
};
}  // namespace
std::unique_ptr<FileSystem> make_posix_file_system() { return std::make_unique<NoFiles>(); }
}  // namespace korvide::platform
