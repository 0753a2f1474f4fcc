// Everything the program takes from the operating system, handed down from
// main. Tests pass an in-memory platform instead of the POSIX one.
#pragma once

#include "platform/byte_sink.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace korvide::platform {

struct Platform {
  FileSystem& files;
  Console& console;   // standard error: messages, the failure report
  Input& input;       // standard input: answers to the failure report
  ByteSink& printer;  // standard output: the standard printer device
};

}  // namespace korvide::platform
