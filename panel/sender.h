// glowtessera panels: every --panel of a run, sent each frame over UDP.
#pragma once

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel/payload.h"
#include "panel/udp.h"
#include "panel/url.h"

// A panel that cannot be set up: an unknown host, no socket. One line.
struct PanelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads every URL; returns the first one's problem, empty when it is usable.
std::string parsePanelUrls(const std::vector<std::string>& urls, std::vector<PanelSpec>& specs);

class PanelSender {
 public:
  // Resolves every host once and opens a non-blocking socket for each panel;
  // throws PanelError. Warnings go to log, each line starting with `program`.
  PanelSender(const std::vector<PanelSpec>& specs, std::string program, std::ostream& log);
  // Ends the streams if end() has not.
  ~PanelSender();
  PanelSender(const PanelSender&) = delete;
  PanelSender& operator=(const PanelSender&) = delete;

  bool empty() const { return panels_.empty(); }

  // Sends the frame to every panel without waiting. A panel whose sends fail
  // is reported once, then quietly retried with every frame until it works
  // again for a while.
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
    UdpSocket socket;  // unicast: connected to the panel; multicast: sends to each universe's group
    bool connected;
    bool failing;
    std::chrono::steady_clock::time_point lastFailure;
    std::uint64_t frames;
    std::uint64_t dimmedFrames;
    double worstMilliamps;
  };

  static int connectOnce(Panel& panel);
  static int sendPackets(Panel& panel, const std::vector<Packet>& packets);
  void report(Panel& panel, int error);
  void summarise(const Panel& panel);

  std::string program_;
  std::ostream& log_;
  std::vector<Panel> panels_;
  bool ended_ = false;
};
