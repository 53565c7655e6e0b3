#include "worm.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string_view>

namespace artgen {

namespace {

struct Cell {
    int x, y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// One character per frame, applied before the frame is drawn:
// R L U D  the head crawls one cell; inside the morsel's square the worm bites off the
//          morsel's pixels across its path and grows by one cell for each pixel eaten;
// .        rest.
constexpr std::string_view kScript =
    "RRRURRRDRRRU"  // wiggle in from the left edge
    "RRUULLLLLLLUUUU"  // wander
    "...."          // stop: the morsel is to the right
    "RRRRR"         // approach
    "R.R.R.R.R"     // five bites, chewing in between
    "RDDDDLLLLUURR" // curl up where the meal was
    "....";         // rest; the last frame is the final pose
static_assert(kScript.size() == kWormFrameCount, "one script step per frame");

constexpr Cell kMorselCentre{11, 4};
constexpr int kMorselRadius = 2;
constexpr int kStartLength = 8;

// A diamond ring with a dot in the middle: a gem that still reads as a diamond on 16 x 16.
bool inMorselShape(int dx, int dy) {
    const int d = std::abs(dx) + std::abs(dy);
    return d == kMorselRadius || d == 0;
}

class Worm {
public:
    Worm() {
        for (int i = 1; i <= kStartLength; ++i) body_.push_back({-i, 11});  // waiting off the left edge
        for (int dy = -kMorselRadius; dy <= kMorselRadius; ++dy)
            for (int dx = -kMorselRadius; dx <= kMorselRadius; ++dx)
                if (inMorselShape(dx, dy)) morsel_.push_back({kMorselCentre.x + dx, kMorselCentre.y + dy});
    }

    void step(char action) {
        switch (action) {
            case 'R': crawl(1, 0); break;
            case 'L': crawl(-1, 0); break;
            case 'U': crawl(0, -1); break;
            case 'D': crawl(0, 1); break;
            case '.': break;
            default: throw std::logic_error("unknown worm script step");
        }
    }

    Image draw() const {
        Image frame(16, 16, kClear);
        for (const Cell& c : morsel_) frame.plot(c.x, c.y, kWhite);
        for (const Cell& c : body_) frame.plot(c.x, c.y, kWhite);
        return frame;
    }

private:
    void crawl(int dx, int dy) {
        const Cell head{body_.front().x + dx, body_.front().y + dy};
        body_.push_front(head);
        if (growth_ > 0)
            --growth_;
        else
            body_.pop_back();
        const bool nearMorsel = std::abs(head.x - kMorselCentre.x) <= kMorselRadius &&
                                std::abs(head.y - kMorselCentre.y) <= kMorselRadius;
        if (nearMorsel) bite(head, dx != 0);
    }

    // Eats the morsel's pixels on the line through the head, across its direction of travel.
    void bite(Cell head, bool travellingSideways) {
        const auto eaten = [&](const Cell& c) { return travellingSideways ? c.x == head.x : c.y == head.y; };
        const auto kept = std::remove_if(morsel_.begin(), morsel_.end(), eaten);
        growth_ += static_cast<int>(morsel_.end() - kept);
        morsel_.erase(kept, morsel_.end());
    }

    std::deque<Cell> body_;  // head first
    std::vector<Cell> morsel_;
    int growth_ = 0;
};

}  // namespace

std::vector<Image> wormFrames() {
    Worm worm;
    std::vector<Image> frames;
    for (char action : kScript) {
        worm.step(action);
        frames.push_back(worm.draw());
    }
    return frames;
}

}  // namespace artgen
