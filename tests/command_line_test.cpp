// The Windows command line the capture tool starts ffmpeg.exe with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/command_line.h"

namespace {

struct CommandLineCase {
  std::vector<std::string> args;
  const char* line;
};

// Each line, split by the C runtime's rules, gives back exactly args.
TEST(WindowsCommandLine, ParsesBackIntoTheSameArguments) {
  const CommandLineCase cases[] = {
      {{"ffmpeg", "-i", "pipe:0"}, R"(ffmpeg -i pipe:0)"},
      {{"ffmpeg", "C:\\My Videos\\demo.mkv"}, R"(ffmpeg "C:\My Videos\demo.mkv")"},
      {{"a", ""}, R"(a "")"},
      {{"a\\\\\\b", "de fg", "h"}, R"(a\\\b "de fg" h)"},
      {{"a\\\"b", "c"}, R"("a\\\"b" c)"},
      {{"a\\\\b c", "d"}, R"("a\\b c" d)"},
      {{"ab\"c", "\\", "d"}, R"("ab\"c" \ d)"},
      {{"C:\\Program Files\\"}, R"("C:\Program Files\\")"},
      {{"tab\there"}, "\"tab\there\""},
  };
  for (const CommandLineCase& c : cases) EXPECT_EQ(windowsCommandLine(c.args), c.line) << c.line;
}

}  // namespace
