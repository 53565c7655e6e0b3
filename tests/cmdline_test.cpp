#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "desktop/cmdline.h"

namespace {

struct Case {
  std::vector<const char*> args;
  bool loop;
  bool fullscreen;
  bool exit;
  int status;
  const char* stderrHas;  // "" when nothing may be printed
};

TEST(CommandLine, FollowsTheUsualSwitchRules) {
  const Case cases[] = {
      {{}, false, false, false, 0, ""},
      {{"-loop"}, true, false, false, 0, ""},
      {{"--loop"}, true, false, false, 0, ""},
      {{"-loop=true"}, true, false, false, 0, ""},
      {{"--loop=false"}, false, false, false, 0, ""},
      {{"-loop=1"}, true, false, false, 0, ""},
      {{"-loop", "-loop=false"}, false, false, false, 0, ""},
      {{"extra", "-loop"}, false, false, false, 0, ""},
      {{"--", "-loop"}, false, false, false, 0, ""},
      {{"-loop", "file", "-bogus"}, true, false, false, 0, ""},
      {{"-"}, false, false, false, 0, ""},
      {{"-h"}, false, false, true, 0, "Run the demo in a loop"},
      {{"-help"}, false, false, true, 0, "Start in full screen"},
      {{"--help"}, false, false, true, 0, "Run the demo in a loop"},
      {{"-bogus"}, false, false, true, 2, "Run the demo in a loop"},
      {{"-loop=maybe"}, false, false, true, 2, "Run the demo in a loop"},
      {{"---loop"}, false, false, true, 2, "Run the demo in a loop"},
      {{"-=x"}, false, false, true, 2, "Run the demo in a loop"},
      {{"-fullscreen"}, false, true, false, 0, ""},
      {{"--fullscreen=true", "-loop"}, true, true, false, 0, ""},
      {{"--fullscreen", "--fullscreen=F"}, false, false, false, 0, ""},
      {{"-fullscreen=yes"}, false, false, true, 2, "Start in full screen"},
      {{"-full"}, false, false, true, 2, "Start in full screen"},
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
    else {
      EXPECT_EQ(got.loop, c.loop) << label;
      EXPECT_EQ(got.fullscreen, c.fullscreen) << label;
    }
    if (*c.stderrHas) EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << label;
    else EXPECT_TRUE(err.str().empty()) << label;
  }
}

}  // namespace

namespace {

TEST(CommandLine, ReadsThePanelSwitches) {
  const char* argv[] = {"glowtessera", "--no-window", "-fps", "30", "--panel", "ddp://a", "-panel=e131://b/3", "-loop"};
  std::ostringstream err;
  const CommandLine got = parseCommandLine(8, argv, err);
  EXPECT_FALSE(got.exit);
  EXPECT_TRUE(got.noWindow);
  EXPECT_TRUE(got.loop);
  EXPECT_EQ(got.fps, 30u);
  EXPECT_EQ(got.panels, (std::vector<std::string>{"ddp://a", "e131://b/3"}));
  EXPECT_EQ(err.str(), "");

  const std::vector<std::vector<const char*>> bad = {
      {"-fps", "0"}, {"-fps", "1001"}, {"-fps=-5"}, {"-fps", "6O"}, {"-fps"}, {"--panel"}, {"-no-window=maybe"}};
  for (const auto& args : bad) {
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream badErr;
    const CommandLine failed = parseCommandLine(static_cast<int>(line.size()), line.data(), badErr);
    EXPECT_TRUE(failed.exit) << args[0];
    EXPECT_EQ(failed.exitStatus, 2) << args[0];
    EXPECT_NE(badErr.str().find("-panel URL"), std::string::npos) << args[0];
  }
}

}  // namespace

namespace {

TEST(CommandLine, GentleIsASwitchLikeLoopAndTheHelpWarnsOfFlashing) {
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{}, false},
      {{"-gentle"}, true},
      {{"--gentle"}, true},
      {{"--gentle=true"}, true},
      {{"-gentle=false"}, false},
      {{"-gentle", "-no-window", "-gentle=false"}, false},
  };
  for (const auto& [args, gentle] : cases) {
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream err;
    const CommandLine got = parseCommandLine(static_cast<int>(line.size()), line.data(), err);
    EXPECT_FALSE(got.exit) << line.size();
    EXPECT_EQ(got.gentle, gentle) << line.size();
  }
  const char* maybe[] = {"glowtessera", "-gentle=maybe"};
  std::ostringstream err;
  const CommandLine failed = parseCommandLine(2, maybe, err);
  EXPECT_EQ(failed.exitStatus, 2);
  EXPECT_NE(err.str().find("PHOTOSENSITIVITY WARNING"), std::string::npos);
  EXPECT_NE(err.str().find("-gentle"), std::string::npos);
}

}  // namespace
