// glowtessera: the show's position on the wall clock, in whole numbers.
#include "playback/wall_clock.h"

#include <cctype>
#include <cstdio>

#include "timeline/timeline.h"

namespace {

// Rounds towards minus infinity, where plain division cuts towards zero. What is left over is then
// never negative for a positive b, which the splits below rely on: one sample frame before the
// epoch is pass -1, not pass 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // January and February count as the end of the year before, so a leap day comes last in its year
  // and shifts no month after it.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // The month term gives the days before a month counted from March: April (1) gives 155 / 5 = 31,
  // May (2) gives 308 / 5 = 61.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years are 146097 days; 719468 is the day count of 1970-01-01 from 0000-03-01, so that date
  // gives 0.
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of daysFromCivil, through the same years that begin in March.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes 146096
  // - 100 + 4 - 1 = 145999 and stays in year 399.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Undoes the month term: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1 (April).
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  const unsigned day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12 already.
unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads the text left to right; every read fails once one has.
class Reader {
 public:
  // Keeps a reference, so the text must outlive the reader.
  explicit Reader(const std::string& text) : text_(text) {}

  // Exactly `count` digits.
  std::int64_t digits(std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!atDigit()) {
        // The failure sticks while the caller reads on, so one look at ok() after the last field
        // is enough.
        ok_ = false;
        return 0;
      }
      value = value * 10 + (text_[at_++] - '0');
    }
    return value;
  }
  // One or more digits, as many as there are (at most 12 count).
  std::int64_t number() {
    if (!atDigit()) ok_ = false;
    std::int64_t value = 0;
    for (int count = 0; atDigit(); ++count) {
      const int digit = text_[at_++] - '0';
      if (count == 12) ok_ = false;
      if (count < 12) value = value * 10 + digit;  // a longer number is refused, never overflows
    }
    return value;
  }
  // ".digits" as nanoseconds (1 to 9 digits), 0 when no point follows.
  std::int64_t fraction() {
    if (!take('.')) return 0;
    if (!atDigit()) ok_ = false;
    std::int64_t nanos = 0;
    std::int64_t scale = nanosPerSecond;
    for (int count = 0; atDigit(); ++count) {
      if (count == 9) ok_ = false;
      // ".25" adds 2 x 100000000, then 5 x 10000000. The ninth digit has scale 1; a tenth would
      // add 0 and is refused.
      scale /= 10;
      nanos += (text_[at_++] - '0') * scale;
    }
    return nanos;
  }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) ok_ = false;
  }
  // The cast matters: isdigit is undefined for a negative char.
  bool atDigit() const { return at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])); }
  bool atEnd() const { return at_ == text_.size(); }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Seconds east of UTC after the time: Z, +hh:mm or -hh:mm.
std::int64_t readOffset(Reader& reader) {
  if (reader.take('Z')) return 0;
  const bool east = reader.take('+');
  // A time with neither Z nor a sign is refused rather than taken as local time.
  if (!east && !reader.take('-')) {
    reader.fail();
    return 0;
  }
  const std::int64_t hours = reader.digits(2);
  reader.expect(':');
  const std::int64_t minutes = reader.digits(2);
  if (hours > 23 || minutes > 59) reader.fail();
  return (east ? 1 : -1) * (hours * 3600 + minutes * 60);
}

std::optional<WallNanos> readIsoTime(Reader& reader) {
  const std::int64_t year = reader.digits(4);
  reader.expect('-');
  const std::int64_t month = reader.digits(2);
  reader.expect('-');
  const std::int64_t day = reader.digits(2);
  reader.expect('T');
  const std::int64_t hour = reader.digits(2);
  reader.expect(':');
  const std::int64_t minute = reader.digits(2);
  reader.expect(':');
  const std::int64_t second = reader.digits(2);
  const std::int64_t nanos = reader.fraction();
  const std::int64_t offset = readOffset(reader);
  if (!reader.ok() || !reader.atEnd()) return std::nullopt;
  // The month is checked first because daysInMonth indexes its table with it.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<unsigned>(month))) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is subtracted to reach UTC: 19:00 at +01:00 is 18:00Z.
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
  return seconds * nanosPerSecond + nanos;
}

std::optional<WallNanos> readUnixTime(Reader& reader) {
  const std::int64_t seconds = reader.number();
  const std::int64_t nanos = reader.fraction();
  // The bound is checked before the multiplication below, which twelve digits of seconds would
  // overflow.
  if (!reader.ok() || !reader.atEnd() || seconds > latestWallTime / nanosPerSecond) return std::nullopt;
  return seconds * nanosPerSecond + nanos;
}

}  // namespace

std::int64_t samplesSince(WallNanos epoch, WallNanos now) {
  const WallNanos elapsed = now - epoch;
  // Multiplying all the nanoseconds by the sample rate at once would overflow within three days.
  // With the floor, 1 ns before the epoch is -44100 + 44099 = -1.
  const std::int64_t seconds = floorDiv(elapsed, nanosPerSecond);
  const std::int64_t nanos = elapsed - seconds * nanosPerSecond;
  return seconds * sampleRate + nanos * sampleRate / nanosPerSecond;
}

ShowPosition showPositionAt(WallNanos epoch, WallNanos now) {
  const std::int64_t samples = samplesSince(epoch, now);
  const std::int64_t pass = floorDiv(samples, passFrames);
  return {pass, static_cast<std::uint32_t>(samples - pass * passFrames)};
}

std::int64_t framesPerPass(std::uint32_t fps) {
  // Rounds up, as a last frame cut short still counts: 14400.78 at 60 fps makes 14401 frames.
  return (std::int64_t{passFrames} * fps + sampleRate - 1) / sampleRate;
}

std::uint32_t frameSample(std::int64_t frame, std::uint32_t fps) {
  return static_cast<std::uint32_t>(frame * sampleRate / fps);
}

// In units of 1 / (44100 x fps) s the pass start and the frame are whole.
WallNanos frameInstant(WallNanos epoch, const ShowFrame& frame, std::uint32_t fps) {
  const std::int64_t unitsPerSecond = sampleRate * fps;
  // A pass is no whole number of nanoseconds, so rounding each pass would add up to a drift; these
  // units stay exact until the last line.
  const std::int64_t units = frame.pass * passFrames * fps + frame.frame * sampleRate;
  const std::int64_t seconds = floorDiv(units, unitsPerSecond);
  const std::int64_t rest = units - seconds * unitsPerSecond;
  // Rounded up so that samplesSince has reached the frame's sample when it is due: frame 1 at 60
  // fps falls at 16666667 ns, sample 735, while 16666666 ns would still give 734.
  return epoch + seconds * nanosPerSecond + (rest * nanosPerSecond + unitsPerSecond - 1) / unitsPerSecond;
}

ShowFrame followingFrame(const ShowFrame& frame, std::uint32_t fps) {
  if (frame.frame + 1 < framesPerPass(fps)) return {frame.pass, frame.frame + 1};
  return {frame.pass + 1, 0};
}

// The frame at or before the sample frame of now, then on to the first not yet due.
ShowFrame nextFrameAt(WallNanos epoch, WallNanos now, std::uint32_t fps) {
  const ShowPosition position = showPositionAt(epoch, now);
  // Every frame before this one is already past, so stepping on from here skips none. A frame due
  // exactly now is returned.
  ShowFrame frame{position.pass, std::int64_t{position.sample} * fps / sampleRate};
  while (frameInstant(epoch, frame, fps) < now) frame = followingFrame(frame, fps);
  return frame;
}

std::optional<WallNanos> parseWallTime(const std::string& text) {
  Reader reader(text);
  const bool iso = text.size() > 4 && text[4] == '-';
  const std::optional<WallNanos> instant = iso ? readIsoTime(reader) : readUnixTime(reader);
  // An offset can take a time early on 1970-01-01 below zero.
  if (!instant || *instant < 0 || *instant >= latestWallTime) return std::nullopt;
  return instant;
}

std::string formatWallTime(WallNanos instant) {
  const std::int64_t seconds = floorDiv(instant, nanosPerSecond);
  const std::int64_t nanos = instant - seconds * nanosPerSecond;
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t inDay = seconds - days * 86400;
  const CivilDate date = civilFromDays(days);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(date.year), date.month,
                date.day, static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                static_cast<int>(inDay % 60));
  std::string result = text;
  if (nanos != 0) {
    std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(nanos));
    std::string fraction = text;
    // ".500000000" becomes ".5"; nanos is not 0 here, so a digit always remains after the point.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    result += fraction;
  }
  return result + "Z";
}

// Each reading is compared with the one just before, so a slow slew never adds up to a step, and a
// jump is reported once, positive when the wall clock went forward.
WallNanos WallStepWatch::observe(WallNanos wall, std::int64_t monotonicNanos) {
  const WallNanos lead = wall - monotonicNanos;
  const WallNanos step = started_ ? lead - lead_ : 0;
  started_ = true;
  lead_ = lead;
  return step > stepBound || step < -stepBound ? step : 0;
}
