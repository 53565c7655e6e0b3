// glowtessera: the script of scenes, key by key.
#include "timeline/timeline.h"

#include "timeline/demo.h"
#include "scenes/intro.h"
#include "scenes/kuva.h"
#include "scenes/mato.h"
#include "scenes/noise.h"
#include "scenes/outro.h"
#include "scenes/plasma.h"
#include "scenes/sine.h"
#include "scenes/terrain.h"
#include "scenes/texturemap.h"

namespace {

// Lays out the whole script as one fixed array and converts between its musical positions and
// sample frames. The array is built on the first call of timeline() and then shared unchanged. The
// frame loop asks nextKeyDue() whether to move on, runs the new key's set-up once, and calls its
// effect on each frame until the next key; musPos() gives the position that beat detection
// compares.
Timeline buildTimeline() {
  Timeline t{};
  std::size_t n = 0;
  // Keys land in call order and n is not checked against the array: 62 worm keys, 29 up to bar 98,
  // 15 snare hits and 13 more make timelineLength, 119. Adding or removing a key means changing
  // that constant too.
  auto key = [&](std::int64_t bar, std::int64_t beat, std::int64_t step, EffectInit init, EffectFunc effect) {
    t[n++] = TimelineKey{bar, beat, step, init, effect};
  };
  // The worm steps on every half beat of bars 0 to 7.
  key(0, 0, 0, mato_init, matorender);
  // k counts half beats, eight to a bar: k = 61 gives (7, 2, 2), so the last beat of bar 7 has no
  // key of its own.
  for (std::int64_t k = 1; k <= 61; ++k) key(k / 8, (k % 8) / 2, 2 * (k % 2), mato_play, matorender);

  key(8, 0, 0, intro, intro_flares_only);
  // Without a set-up only the effect changes; the scene carries on with the state it has.
  key(16, 0, 0, nullptr, intro_frame);
  key(17, 0, 0, intro_name1, intro_render_name);
  key(18, 0, 0, intro_name2, intro_render_name);
  key(20, 0, 0, intro_name3, intro_render_name);
  key(21, 0, 0, intro_name4, intro_render_name);
  key(21, 3, 0, intro_fadeout, intro_render_name);
  key(22, 0, 0, title_logo, skrollikuva);
  key(23, 3, 0, title_logo_fadewhite, skrollikuva);
  key(24, 0, 0, iso_plasma, plasma);
  key(31, 3, 2, plasma_fadewhite, plasma);
  key(32, 0, 0, perlin_plasma, noiseplasma);
  key(39, 3, 2, plasma_fadeblack, noiseplasma);
  key(40, 0, 0, sphere, sphere_render);
  key(44, 0, 0, wtf_alpakka, alpakka_render);
  key(46, 0, 0, wtf_alpakka2, alpakka_render);
  key(47, 3, 0, alpakka_drop, alpakka_render);
  key(48, 0, 0, sphere_fadeout, sphere_render);
  key(52, 0, 0, terrain, terrain_render);
  key(60, 0, 0, terrain_sunrise, terrain_sunrise_render);
  key(67, 3, 0, terrain_sunrise_fadeout, terrain_sunrise_render);
  key(68, 0, 0, tunnel, tunnel_render);
  key(75, 3, 2, tunnel_fadeout, tunnel_render);
  key(76, 0, 0, tunnel2, tunnel2_render);
  key(83, 3, 2, tunnel_fadeout, tunnel2_render);
  key(84, 0, 0, wobble, wobble3);
  key(91, 3, 0, wobble_fadeout, wobble3);
  key(92, 0, 0, greets, fill_sine_layers);
  key(98, 0, 0, sinewave_nokick, fill_sine_layers);
  // A snare hit on every step of bar 99, then the cut to white.
  for (std::int64_t k = 0; k < 15; ++k) key(99, k / 4, k % 4, sinewave_snarehit, fill_sine_layers);
  key(99, 3, 3, sinewave_fadewhite, fill_sine_layers);
  key(100, 0, 0, planes2, planes2_render);
  key(107, 3, 2, planes_whiteout, planes2_render);
  key(108, 0, 0, planes, planes_render);
  key(115, 0, 0, planes_fov_out, planes_render);
  key(115, 3, 2, planes_fadeout, planes_render);
  key(116, 0, 0, hz_noise, makenoise);
  key(117, 0, 0, end_logo1, end_logo_overlay);
  key(120, 0, 0, end_logo_fade, end_logo_overlay);
  key(121, 0, 0, end_logo2, end_logo_overlay);
  key(124, 0, 0, end_logo_fade, end_logo_overlay);
  key(127, 0, 0, outro_fadeout, end_logo_overlay);
  // end_demo exits, marks the script over or has switchKey() jump to key 0, so the frame does not
  // reach the null effect. reSync() also stops before a key without an effect.
  key(129, 3, 3, end_demo, nullptr);
  return t;
}

}  // namespace

const Timeline& timeline() {
  static const Timeline script = buildTimeline();
  return script;
}

std::uint32_t sampleNum(const TimelineKey& key) {
  const std::int64_t steps = key.bar * 16 + key.beat * 4 + key.step;
  return static_cast<std::uint32_t>(steps * static_cast<std::int64_t>(stepSamples));
}

TimelineKey musPos(std::uint32_t sample) {
  // Rounds down to the step: sample 100000 is step 19, so bar 1, beat 0, step 3.
  const std::uint32_t steps = sample / stepSamples;
  TimelineKey position;
  position.bar = steps / 16;
  position.beat = (steps % 16) / 4;
  position.step = steps % 4;
  return position;
}

bool nextKeyDue(std::int64_t current, std::uint32_t position) {
  // The comparison is strict: key 1 starts at 10176 and is due from 10177. It reads one key ahead,
  // so current must not be the last key.
  return sampleNum(timeline()[static_cast<std::size_t>(current) + 1]) < position;
}
