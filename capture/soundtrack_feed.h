// glowtessera-capture: the soundtrack, span by span, into the encoder's pipe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "playback/mp3_decode.h"
#include "capture/process.h"

// Writes on its own thread so that the encoder may read audio and video in
// whatever order it likes while the frame loop writes video.
class SoundtrackFeed {
 public:
  // Takes the PCM to play (the decoded soundtrack) and the pipe's write end.
  SoundtrackFeed(DecodedAudio audio, UniqueFd pipe);
  SoundtrackFeed(const SoundtrackFeed&) = delete;
  SoundtrackFeed& operator=(const SoundtrackFeed&) = delete;
  ~SoundtrackFeed() { close(); }

  // Sample frames [from, to) follow next; silence past the end of the PCM.
  void queue(std::uint32_t from, std::uint32_t to);
  // Writes what is queued, closes the pipe; returns the error text of a failed write, or empty.
  std::string close();

 private:
  struct Span {
    std::uint32_t from, to;
  };

  void run();
  void writeSpan(Span span);

  DecodedAudio audio_;
  std::size_t frameBytes_;
  UniqueFd pipe_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Span> spans_;
  bool closing_ = false;
  std::string error_;
  std::thread thread_;
};
