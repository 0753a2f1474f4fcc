// The libFuzzer entry of one target; KORVIDE_FUZZ_ENTRY names its body.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvide::fuzz::KORVIDE_FUZZ_ENTRY(data, size);
}
