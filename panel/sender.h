// glowtessera panels: every --panel of a run, sent each frame over UDP.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel/link.h"
#include "panel/payload.h"
#include "panel/url.h"

// A panel that cannot be set up: an unknown host. One line.
struct PanelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads every URL; returns the first one's problem, empty when it is usable.
std::string parsePanelUrls(const std::vector<std::string>& urls, std::vector<PanelSpec>& specs);

// What a host that cannot be resolved at start does: ends the run (a replay
// that is to reach its panels now), or is looked up again every second while
// the run plays (an installation whose network may come up after it).
enum class UnknownHost { Fails, Waits };

class PanelSender {
 public:
  // Sets up every panel: with Fails, resolves every host name now, else
  // throws PanelError; with Waits, nothing here waits or fails. Sockets are
  // opened with the first frame. Warnings go to log, each line starting
  // with `program`.
  PanelSender(const std::vector<PanelSpec>& specs, std::string program, std::ostream& log, UnknownHost unknown);
  // Ends the streams if end() has not.
  ~PanelSender();
  PanelSender(const PanelSender&) = delete;
  PanelSender& operator=(const PanelSender&) = delete;

  bool empty() const { return panels_.empty(); }

  // Sends the frame to every panel without waiting. A panel that cannot be
  // reached costs a line when it goes and one when it is back; meanwhile its
  // host and socket are tried again by its link (link.h).
  void send(const Frame& frame);

  // Tells the receivers the stream ends (E1.31's stream-terminated packets)
  // and logs a line per panel: frames sent and the worst frame's estimated
  // current. Once, and only for panels that were sent frames; later calls
  // do nothing.
  void end();

 private:
  struct Panel {
    PanelSpec spec;
    PanelLook look;
    PanelEncoder encoder;
    PanelLink link;
    std::uint64_t frames;
    std::uint64_t dimmedFrames;
    double worstMilliamps;
  };

  PanelLink openLink(const PanelSpec& spec, UnknownHost unknown);
  void summarise(const Panel& panel);

  std::string program_;
  std::ostream& log_;
  std::vector<Panel> panels_;
  bool ended_ = false;
};
