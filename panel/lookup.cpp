// glowtessera panels: a panel's host name looked up on a thread of its own.
#include "panel/lookup.h"

#include <mutex>
#include <system_error>
#include <thread>

// Shared with the lookup's thread, which may outlive the HostLookup.
struct HostLookup::Shared {
  std::mutex mutex;
  bool busy = false;
  std::optional<HostAnswer> answer;

  void give(HostAnswer found) {
    const std::lock_guard<std::mutex> lock(mutex);
    answer = std::move(found);
    busy = false;
  }
};

HostLookup::HostLookup(std::string host, std::uint16_t port)
    : host_(std::move(host)), port_(port), shared_(std::make_shared<Shared>()) {}

void HostLookup::start() {
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->busy) return;
    shared_->busy = true;
  }
  try {
    std::thread([shared = shared_, host = host_, port = port_] {
      HostAnswer found;
      found.problem = resolveUdp(host, port, false, found.address);
      shared->give(std::move(found));
    }).detach();
  } catch (const std::system_error& error) {
    shared_->give({{}, "cannot look \"" + host_ + "\" up: " + error.what()});
  }
}

std::optional<HostAnswer> HostLookup::take() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  std::optional<HostAnswer> found;
  found.swap(shared_->answer);
  return found;
}
