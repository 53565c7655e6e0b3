#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/cmdline.h"

namespace {

struct Case {
  std::vector<const char*> args;
  bool loop;
  bool exit;
  int status;
  const char* stderrHas;  // "" when nothing may be printed
};

TEST(CommandLine, FollowsTheUsualSwitchRules) {
  const Case cases[] = {
      {{}, false, false, 0, ""},
      {{"-loop"}, true, false, 0, ""},
      {{"--loop"}, true, false, 0, ""},
      {{"-loop=true"}, true, false, 0, ""},
      {{"--loop=false"}, false, false, 0, ""},
      {{"-loop=1"}, true, false, 0, ""},
      {{"-loop", "-loop=false"}, false, false, 0, ""},
      {{"extra", "-loop"}, false, false, 0, ""},
      {{"--", "-loop"}, false, false, 0, ""},
      {{"-loop", "file", "-bogus"}, true, false, 0, ""},
      {{"-"}, false, false, 0, ""},
      {{"-h"}, false, true, 0, "Run the demo in a loop"},
      {{"-help"}, false, true, 0, "Run the demo in a loop"},
      {{"--help"}, false, true, 0, "Run the demo in a loop"},
      {{"-bogus"}, false, true, 2, "Run the demo in a loop"},
      {{"-loop=maybe"}, false, true, 2, "Run the demo in a loop"},
      {{"---loop"}, false, true, 2, "Run the demo in a loop"},
      {{"-=x"}, false, true, 2, "Run the demo in a loop"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"glowtessera"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream err;
    const CommandLine got = parseCommandLine(static_cast<int>(argv.size()), argv.data(), err);
    std::string label;
    for (const char* a : c.args) label += std::string(a) + " ";
    EXPECT_EQ(got.exit, c.exit) << label;
    if (c.exit) EXPECT_EQ(got.exitStatus, c.status) << label;
    else EXPECT_EQ(got.loop, c.loop) << label;
    if (*c.stderrHas) EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << label;
    else EXPECT_TRUE(err.str().empty()) << label;
  }
}

}  // namespace
