/*
 * Runs command lines and settings files through parseCommandLine and checks the returned
 * CommandLine together with the text written to the error stream. The tests build an argv that
 * starts with the program name, hand it over with a string stream for the errors, then compare the
 * fields, the exit status and the message. Tests on the SettingsFile fixture first write their
 * text to a scratch file and pass it with --config, so they cover how file settings mix with
 * switches around them. One of them also feeds the installed service settings through the same
 * path and on into parsePanelUrls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "desktop/cmdline.h"
#include "panel/sender.h"
#include "scratch_dir.h"

namespace {

// One row of the switch table: the arguments after the program name, then the expected result.
// When exit is true, loop and fullscreen are not compared and only status counts; when it is
// false, status is not compared.
struct Case {
  std::vector<const char*> args;
  bool loop;
  bool fullscreen;
  bool exit;
  int status;
  const char* stderrHas;  // "" when nothing may be printed
};

// One or two dashes are equal, a switch may carry =value, and the last use wins: "-loop",
// "-loop=false" ends as false. Parsing ends at the first argument that is not a switch, so
// "extra", "-loop" leaves loop false and "-loop", "file", "-bogus" succeeds because -bogus is not
// reached. Both "--" and a lone "-" end it too. Help exits with status 0 and a bad switch or value
// with 2, and both print the usage.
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
    // Joins the arguments into the failure message, so a failing row can be told from the others;
    // the row without arguments gives an empty label.
    for (const char* a : c.args) label += std::string(a) + " ";
    EXPECT_EQ(got.exit, c.exit) << label;
    if (c.exit) EXPECT_EQ(got.exitStatus, c.status) << label;
    else {
      EXPECT_EQ(got.loop, c.loop) << label;
      EXPECT_EQ(got.fullscreen, c.fullscreen) << label;
    }
    // An empty stderrHas demands silence rather than skipping the check, so a successful parse
    // that prints anything fails here.
    if (*c.stderrHas) EXPECT_NE(err.str().find(c.stderrHas), std::string::npos) << label;
    else EXPECT_TRUE(err.str().empty()) << label;
  }
}

// -version asks main() to print the version; like help, it ends parsing where
// it stands, so only the switches before it can fail.
TEST(CommandLine, VersionIsASwitchLikeHelp) {
  // The order within a row matters: "--version", "-bogus" gives 0 because parsing has already
  // ended, while "-bogus", "--version" gives 2. "--versions" and "-v" show that neither longer nor
  // shorter spellings are accepted.
  const std::pair<std::vector<const char*>, int> cases[] = {
      {{"-version"}, 0},  {{"--version"}, 0}, {{"-loop", "--version"}, 0}, {{"--version", "-bogus"}, 0},
      {{"-bogus", "--version"}, 2}, {{"--versions"}, 2}, {{"-v"}, 2}};
  for (const auto& [args, status] : cases) {
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream err;
    const CommandLine got = parseCommandLine(static_cast<int>(line.size()), line.data(), err);
    EXPECT_TRUE(got.exit) << args[0];
    EXPECT_EQ(got.exitStatus, status) << args[0];
    // The status column serves twice: version must be set exactly in the rows that expect 0, so a
    // failed parse must not ask for the version as well.
    EXPECT_EQ(got.version, status == 0) << args[0];
    if (status == 0) {
      EXPECT_EQ(err.str(), "") << args[0];
    }
  }
  std::ostringstream err;
  const char* help[] = {"glowtessera", "--help"};
  parseCommandLine(2, help, err);
  // The newlines on both sides pin the whole usage line, so changing the indentation or adding
  // text to that line breaks the test.
  EXPECT_NE(err.str().find("\n  -h, --help\n"), std::string::npos);
  EXPECT_NE(err.str().find("\n  --version\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(CommandLine, ReadsThePanelSwitches) {
  // Mixes values given as the next argument with values after "=". The final -loop shows that
  // parsing went on correctly after those values were consumed. The count passed below is written
  // by hand and must match this array.
  const char* argv[] = {"glowtessera", "--no-window", "-fps", "30", "--panel", "ddp://a", "-panel=e131://b/3", "-loop"};
  std::ostringstream err;
  const CommandLine got = parseCommandLine(8, argv, err);
  EXPECT_FALSE(got.exit);
  EXPECT_TRUE(got.noWindow);
  EXPECT_TRUE(got.loop);
  EXPECT_EQ(got.fps, 30u);
  // Repeated -panel switches add up in the order given, unlike the other switches, where the last
  // one wins.
  EXPECT_EQ(got.panels, (std::vector<std::string>{"ddp://a", "e131://b/3"}));
  EXPECT_EQ(err.str(), "");

  // The fps rows sit just outside the limits, 0 and 1001, or are not plain numbers: "6O" ends in
  // the letter O, so a parser that stopped after the 6 would wrongly pass. "-fps" and "--panel"
  // stand last on their lines and so have no value to take.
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
  // The last row puts another switch between the two uses of -gentle, so the later value must win
  // even when they are not adjacent.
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
    // The label is the argument count because args may be empty here, and args[0] would then be
    // out of bounds.
    EXPECT_FALSE(got.exit) << line.size();
    EXPECT_EQ(got.gentle, gentle) << line.size();
  }
  // A bad value is used to get the usage printed, which must carry the warning as well as the
  // switch.
  const char* maybe[] = {"glowtessera", "-gentle=maybe"};
  std::ostringstream err;
  const CommandLine failed = parseCommandLine(2, maybe, err);
  EXPECT_EQ(failed.exitStatus, 2);
  EXPECT_NE(err.str().find("PHOTOSENSITIVITY WARNING"), std::string::npos);
  EXPECT_NE(err.str().find("-gentle"), std::string::npos);
}

}  // namespace

namespace {

TEST(CommandLine, SilentIsASwitchLikeLoop) {
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{}, false}, {{"-silent"}, true}, {{"--silent=true"}, true}, {{"--silent", "-silent=0"}, false}};
  for (const auto& [args, silent] : cases) {
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream err;
    const CommandLine got = parseCommandLine(static_cast<int>(line.size()), line.data(), err);
    EXPECT_FALSE(got.exit) << line.size();
    EXPECT_EQ(got.silent, silent) << line.size();
  }
  std::ostringstream err;
  const char* help[] = {"glowtessera", "-h"};
  parseCommandLine(2, help, err);
  EXPECT_NE(err.str().find("-silent"), std::string::npos);
}

// A settings file as the service reads it, and the switches around it.
class SettingsFile : public ::testing::Test {
 protected:
  // Writes text to the scratch file, replacing what an earlier call left, and parses: before, then
  // --config with the path, then after. The position of --config matters because switches and file
  // settings are applied in order. The printed text stays in err for the test to read until the
  // next call.
  CommandLine parse(const std::string& text, std::vector<const char*> before = {},
                    std::vector<const char*> after = {}) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(path) << text;
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), before.begin(), before.end());
    line.push_back("--config");
    line.push_back(path.c_str());
    line.insert(line.end(), after.begin(), after.end());
    // A test may call parse several times, so text from the previous run is dropped first.
    err.str("");
    return parseCommandLine(static_cast<int>(line.size()), line.data(), err);
  }

  ScratchDir dir;
  // Built from dir, so it has to be declared after it: members are initialised in declaration
  // order. The argv in parse points into this string, which lives as long as the fixture.
  const std::string path = (dir / "glowtessera.conf").string();
  std::ostringstream err;
};

TEST_F(SettingsFile, ReadsEverySettingWithCommentsAndBlanks) {
  // Covers the line format: blanks around name and value are trimmed, a trailing carriage return
  // is tolerated, and "#" starts a comment only as the first non-blank character, so the one
  // inside the second panel URL is kept. Only the first "=" separates name from value, since the
  // URLs contain more of them.
  const CommandLine got = parse(
      "# an LED wall\n"
      "\n"
      "  panel = e131://multicast/1?tiles=2x2&brightness=0.4  \n"
      "panel=ddp://wled.local?size=32#not a comment\n"
      "\tgentle = true\r\n"
      "loop = 1\n"
      "silent = True\n"
      "no-window = true\n"
      "fps = 40\n"
      "   # indented comment = ignored\n");
  EXPECT_FALSE(got.exit) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(got.panels, (std::vector<std::string>{"e131://multicast/1?tiles=2x2&brightness=0.4",
                                                  "ddp://wled.local?size=32#not a comment"}));
  EXPECT_TRUE(got.gentle);
  EXPECT_TRUE(got.loop);
  EXPECT_TRUE(got.silent);
  EXPECT_TRUE(got.noWindow);
  EXPECT_EQ(got.fps, 40u);
}

TEST_F(SettingsFile, SwitchesAfterTheFileOverrideItAndPanelsAddUp) {
  // Applied from left to right: fps is 20, then 40 from the file, which therefore wins over the
  // earlier switch; loop is true from the file, then false from the later switch. Panels collect
  // from all three places.
  const CommandLine got = parse("loop = true\nfps = 40\npanel = ddp://b\n", {"--fps", "20", "--panel", "ddp://a"},
                                {"--loop=false", "--panel=ddp://c"});
  EXPECT_FALSE(got.exit) << err.str();
  EXPECT_FALSE(got.loop);
  EXPECT_EQ(got.fps, 40u);
  EXPECT_EQ(got.panels, (std::vector<std::string>{"ddp://a", "ddp://b", "ddp://c"}));
}

TEST_F(SettingsFile, ABadLineIsOneMessageWithTheFileAndLine) {
  // Line numbers start at 1 and count comments and blank lines, so the bad value after two empty
  // lines is reported as :3. The names config and help are refused inside a file, as is a name
  // written with its dash, although all work as switches.
  const std::pair<const char*, const char*> cases[] = {
      {"loop = true\nloop true\n", ":2: expected name = value"},
      {"# ok\nloud = true\n", ":2: unknown setting \"loud\""},
      {"\n\nsilent = maybe\n", ":3: invalid value \"maybe\" for switch -silent"},
      {"silent =\n", ":1: invalid value \"\" for switch -silent"},
      {"fps = 0\n", ":1: invalid value \"0\" for switch -fps"},
      {"config = other.conf\n", ":1: unknown setting \"config\""},
      {"help = true\n", ":1: unknown setting \"help\""},
      {"-loop = true\n", ":1: unknown setting \"-loop\""},
  };
  for (const auto& [text, message] : cases) {
    const CommandLine got = parse(text);
    EXPECT_TRUE(got.exit) << text;
    EXPECT_EQ(got.exitStatus, 2) << text;
    const std::string printed = err.str();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The newline count after it proves that the usage text does not follow, unlike errors
    // in switches.
    EXPECT_EQ(printed.rfind("glowtessera: " + path + message, 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  }
  const char* missing[] = {"glowtessera", "--config", "/nonexistent/glowtessera.conf"};
  // err still holds the output of the last table row, because only parse clears it; hence the
  // search anywhere in the text rather than a prefix test.
  const CommandLine got = parseCommandLine(3, missing, err);
  EXPECT_EQ(got.exitStatus, 2);
  EXPECT_NE(err.str().find("glowtessera: cannot read /nonexistent/glowtessera.conf: No such file"), std::string::npos);
}

// The settings the package installs for the service parse, and so do their
// examples once uncommented: as settings, and as panel URLs.
TEST_F(SettingsFile, TheServiceSettingsAndTheirExamplesAreValid) {
  // The macro must name a readable settings file. Were it unreadable, the text would be empty and
  // the gentle and silent expectations below would fail, as both are false by default.
  std::ifstream shipped(GLOWTESSERA_SERVICE_SETTINGS);
  std::stringstream text;
  text << shipped.rdbuf();
  const CommandLine installed = parse(text.str());
  EXPECT_FALSE(installed.exit) << err.str();
  EXPECT_TRUE(installed.gentle);
  EXPECT_TRUE(installed.silent);
  EXPECT_TRUE(installed.panels.empty());

  std::string examples;
  std::istringstream lines(text.str());
  // Removes the "#" only from lines that begin exactly with "#panel = "; other lines are copied,
  // so real comments remain comments.
  for (std::string line; std::getline(lines, line);)
    examples += (line.rfind("#panel = ", 0) == 0 ? line.substr(1) : line) + "\n";
  const CommandLine uncommented = parse(examples);
  // Asserts rather than expects, since the URL check is meaningless if the parse failed. The count
  // of two ties the test to the settings file: adding or removing a panel example there means
  // changing it here.
  ASSERT_FALSE(uncommented.exit) << err.str();
  ASSERT_EQ(uncommented.panels.size(), 2u);
  std::vector<PanelSpec> specs;
  EXPECT_EQ(parsePanelUrls(uncommented.panels, specs), "");
}

}  // namespace

TEST(CommandLine, TogetherIsASwitchAndAStartTimeImpliesIt) {
  // Hides the Case at the top within this test. The start time is optional so that a row can
  // require that none was set.
  struct Case {
    std::vector<const char*> args;
    bool together;
    std::optional<WallNanos> startAt;
  } cases[] = {
      {{}, false, std::nullopt},
      {{"--together"}, true, std::nullopt},
      {{"-together", "--together=false"}, false, std::nullopt},
      {{"--start-at", "2026-12-24T18:00:00Z"}, true, 1798135200 * nanosPerSecond},
      {{"-start-at=2026-12-24T19:00:00.5+01:00"}, true, 1798135200 * nanosPerSecond + 500000000},
      {{"--start-at", "1798135200.25", "--together=false"}, true, 1798135200 * nanosPerSecond + 250000000},
  };
  for (const Case& c : cases) {
    std::vector<const char*> line{"glowtessera"};
    line.insert(line.end(), c.args.begin(), c.args.end());
    std::ostringstream err;
    const CommandLine got = parseCommandLine(static_cast<int>(line.size()), line.data(), err);
    EXPECT_FALSE(got.exit) << err.str();
    EXPECT_EQ(got.together, c.together) << line.size();
    EXPECT_EQ(got.startAt, c.startAt) << line.size();
  }
}

// One line naming the value, then the usage, and status 2, as for -fps.
TEST(CommandLine, ABadStartTimeNamesItsValue) {
  // Among these are a time without a zone, a day that does not exist and a moment before the
  // epoch. "-5" must be taken as the value although it begins with a dash, and "" is a value that
  // was given but is invalid, unlike the missing one tested below.
  const char* bad[] = {"tomorrow", "2026-12-24T18:00:00", "2026-02-30T00:00:00Z", "1969-12-31T23:59:59Z",
                       "2200-01-01T00:00:00Z", "-5", ""};
  for (const char* value : bad) {
    const char* line[] = {"glowtessera", "--start-at", value};
    std::ostringstream err;
    const CommandLine got = parseCommandLine(3, line, err);
    EXPECT_TRUE(got.exit) << value;
    EXPECT_EQ(got.exitStatus, 2) << value;
    // Cuts off the usage, so that a failure prints just the message line.
    const std::string first = err.str().substr(0, err.str().find('\n'));
    EXPECT_EQ(first.rfind(std::string("invalid value \"") + value + "\" for switch -start-at: expected", 0), 0u)
        << first;
  }
  const char* missing[] = {"glowtessera", "--start-at"};
  std::ostringstream err;
  EXPECT_EQ(parseCommandLine(2, missing, err).exitStatus, 2);
  EXPECT_EQ(err.str().rfind("switch needs an argument: -start-at", 0), 0u) << err.str();
}

TEST_F(SettingsFile, ReadsTogetherAndAStartTime) {
  const CommandLine got = parse("together = true\nstart-at = 2026-12-24T18:00:00Z\n");
  EXPECT_FALSE(got.exit) << err.str();
  EXPECT_TRUE(got.together);
  EXPECT_EQ(got.startAt, 1798135200 * nanosPerSecond);
  // The result is ignored because only the message matters. A date without a time is refused, and
  // the error now names the file and line ahead of the wording used for the switch.
  parse("start-at = 2026-12-24\n");
  EXPECT_EQ(err.str().rfind("glowtessera: " + path + ":1: invalid value \"2026-12-24\" for switch -start-at", 0), 0u)
      << err.str();
}
