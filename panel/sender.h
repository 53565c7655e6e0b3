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

// Reads every URL; returns the first one's problem, empty when all are fine.
std::string parsePanelUrls(const std::vector<std::string>& urls, std::vector<PanelSpec>& specs);

class PanelSender {
 public:
  // Resolves every host once and opens a non-blocking socket for each panel;
  // throws PanelError. Warnings go to log, each line starting with `program`.
  PanelSender(const std::vector<PanelSpec>& specs, std::string program, std::ostream& log);
  ~PanelSender();
  PanelSender(const PanelSender&) = delete;
  PanelSender& operator=(const PanelSender&) = delete;

  bool empty() const { return panels_.empty(); }

  // Sends the frame to every panel without waiting. A panel whose sends fail
  // is reported once, then quietly retried with every frame until it works
  // again for a while.
  void send(const Frame& frame);

 private:
  struct Panel {
    PanelSpec spec;
    PanelLook look;
    PanelEncoder encoder;
    UdpSocket socket;
    bool connected;
    bool failing;
    std::chrono::steady_clock::time_point lastFailure;
  };

  static int connectOnce(Panel& panel);
  void report(Panel& panel, int error);

  std::string program_;
  std::ostream& log_;
  std::vector<Panel> panels_;
};
