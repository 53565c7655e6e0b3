// glowtessera-wall-clock-sound EPOCH SECONDS: the soundtrack played through
// the demo's own audio path (SDL's device, or the stream on a PulseAudio-
// protocol server) for SECONDS, with what is heard kept on the monotonic
// clock: at each moment, the soundtrack's frame (now - EPOCH) x 44100, EPOCH
// in seconds of CLOCK_MONOTONIC. The players-in-step test and the drift
// benchmark run it; no picture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "desktop/sdl_frontend.h"
#include "desktop/soundtrack_decode.h"
#include "playback/heard_position.h"

int main(int argc, char** argv) {
  using Clock = AudioClock::Clock;
  if (argc != 3) {
    std::fprintf(stderr, "usage: glowtessera-wall-clock-sound EPOCH SECONDS\n");
    return 2;
  }
  const auto epoch = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::strtod(argv[1], nullptr))));
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::strtod(argv[2], nullptr)));
  startSoundtrackDecode();
  initWithoutDisplay(100, false);
  initAudio(false);
  keepHeardOn([epoch](Clock::time_point now) { return framesIn(now - epoch); });
  startAudio();
  std::cerr << "Playing demo..." << std::endl;
  while (Clock::now() < end) {
    followAudioClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
