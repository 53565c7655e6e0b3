// glowtessera-capture: the soundtrack, span by span, into the encoder's pipe.
#include "capture/soundtrack_feed.h"

#include <algorithm>
#include <vector>

#include "capture/output_file.h"

// Writes queued spans of 16-bit PCM to the pipe from a thread of its own. queue and close change
// the shared state under mutex_ and wake run; a failed write leaves its text in error_, which
// close reads after the join. The thread starts in this constructor, so thread_ must stay the last
// member declared.
SoundtrackFeed::SoundtrackFeed(DecodedAudio audio, UniqueFd pipe)
    : audio_(std::move(audio)),
      frameBytes_(2 * static_cast<std::size_t>(audio_.channels)),
      pipe_(std::move(pipe)),
      thread_(&SoundtrackFeed::run, this) {}

void SoundtrackFeed::queue(std::uint32_t from, std::uint32_t to) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spans_.push_back({from, to});
  }
  ready_.notify_one();
}

std::string SoundtrackFeed::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
  pipe_.reset();
  return error_;
}

void SoundtrackFeed::run() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return closing_ || !spans_.empty(); });
    // The queue is empty here only when closing, so spans queued before close are handled first.
    if (spans_.empty()) return;
    const Span span = spans_.front();
    spans_.pop_front();
    // A pipe write can block, and queue must not wait for it.
    lock.unlock();
    if (!error_.empty()) continue;  // the encoder is gone; drain the queue
    try {
      writeSpan(span);
    } catch (const OutputError& e) {
      error_ = e.what();
    }
  }
}

void SoundtrackFeed::writeSpan(Span span) {
  const std::size_t begin = span.from * frameBytes_;
  const std::size_t end = span.to * frameBytes_;
  // With 4-byte frames and 600 bytes of PCM, the span 100 to 200 covers bytes 400 to 800: 200 come
  // from the PCM, then 200 of silence.
  const std::size_t have = std::min(end, audio_.pcm.size());
  if (begin < have) writeAll(pipe_.get(), audio_.pcm.data() + begin, have - begin, "the soundtrack pipe");
  const std::vector<std::uint8_t> silence(end - std::max(begin, have), 0);
  if (!silence.empty()) writeAll(pipe_.get(), silence.data(), silence.size(), "the soundtrack pipe");
}
