// Fuzzes the command-line parser. The input is the argument list after the
// program name, arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/cmdline.h"

namespace {

std::vector<std::string> splitArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"glowtessera"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);
  return args;
}

// -config reads a file: a name the fuzzer made up could be /dev/zero or a
// real settings file, neither of which belongs in a parser's fuzzing.
bool namesAFile(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.find("config") != std::string::npos) return true;
  return false;
}

bool namesLoop(const std::string& arg) {
  return arg.rfind("-loop", 0) == 0 || arg.rfind("--loop", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = splitArguments(data, size);
  if (namesAFile(args)) return 0;
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  std::ostringstream err;
  const CommandLine line = parseCommandLine(static_cast<int>(args.size()), argv.data(), err);

  // Only help and the version (status 0) and errors (status 2) end the
  // program, and only help and errors print anything here: the version is
  // main()'s to print.
  if (line.exit && line.exitStatus != 0 && line.exitStatus != 2) std::abort();
  if (line.version && (!line.exit || line.exitStatus != 0 || !err.str().empty())) std::abort();
  if (!line.version && line.exit == err.str().empty()) std::abort();
  // Loop mode needs the switch itself among the arguments.
  if (!line.exit && line.loop) {
    bool named = false;
    for (std::size_t i = 1; i < args.size(); ++i) named = named || namesLoop(args[i]);
    if (!named) std::abort();
  }
  return 0;
}
