// glowtessera panels: one panel's way to its receiver, kept up by itself.
#include "panel/link.h"

namespace {

bool due(const std::optional<PanelLink::Clock::time_point>& last, PanelLink::Clock::time_point now,
         PanelLink::Clock::duration every) {
  return !last || now - *last >= every;
}

}  // namespace

PanelLink::PanelLink(std::unique_ptr<PanelTransport> transport, std::string host, std::string address,
                     std::string who, std::ostream& log)
    : transport_(std::move(transport)),
      host_(std::move(host)),
      address_(std::move(address)),
      who_(std::move(who)),
      log_(&log),
      found_(host_.empty() || !address_.empty()),
      openDue_(found_) {}

void PanelLink::send(const std::vector<Packet>& packets, Clock::time_point now) {
  followLookup(now);
  if (!found_) return;
  openWhenDue(now);
  if (!open_) return;
  const std::string problem = transport_->send(packets);
  if (problem.empty()) worked(now);
  else failed(problem, now);
}

void PanelLink::sendLast(const std::vector<Packet>& packets) {
  if (open_) transport_->send(packets);
}

// A name not found yet is looked up every second; one found, again now and
// then while the panel fails.
void PanelLink::followLookup(Clock::time_point now) {
  if (host_.empty()) return;
  if (lookingUp_) {
    const std::optional<LookupAnswer> answer = transport_->lookedUp();
    if (!answer) return;
    lookingUp_ = false;
    heard(*answer);
  }
  const bool wanted = !found_ || (failing_ && now - failingSince_ >= lookUpFailingEvery);
  if (wanted && due(lastLookup_, now, found_ ? lookUpFailingEvery : retryEvery)) {
    transport_->lookUp();
    lookingUp_ = true;
    lastLookup_ = now;
  }
}

// The first failure to find the name is said once; a failed lookup of a name
// found before changes nothing. A new address is said, and used at once.
void PanelLink::heard(const LookupAnswer& answer) {
  if (!answer.problem.empty()) {
    if (found_ || saidNotFound_) return;
    say(answer.problem + "; the demo goes on and looks it up again every second");
    saidNotFound_ = true;
    return;
  }
  if (found_ && answer.address == address_) return;
  if (found_ || saidNotFound_) say("found \"" + host_ + "\" at " + answer.address);
  address_ = answer.address;
  found_ = true;
  openDue_ = true;
}

// Opened at once for a new address; afresh at most every second while the
// last open or send failed. The old socket stays until a new one is had.
void PanelLink::openWhenDue(Clock::time_point now) {
  if (!openDue_ && !(lastFailed_ && due(lastOpen_, now, retryEvery))) return;
  openDue_ = false;
  lastOpen_ = now;
  const std::string problem = transport_->reopen();
  if (!problem.empty()) return failed(problem, now);
  open_ = true;
}

void PanelLink::failed(const std::string& problem, Clock::time_point now) {
  if (!failing_) {
    say(problem + "; the demo goes on and keeps trying");
    failingSince_ = now;
  }
  failing_ = true;
  lastFailed_ = true;
  lastFailure_ = now;
}

void PanelLink::worked(Clock::time_point now) {
  lastFailed_ = false;
  if (!failing_ || now - lastFailure_ <= recoveryTime) return;
  say("sending again");
  failing_ = false;
}

void PanelLink::say(const std::string& line) { *log_ << who_ << ": " << line << std::endl; }
