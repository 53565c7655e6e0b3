/*
 * Computes two small lookup pictures by interpolating between fixed colours. The haze table has
 * one row per sky keyframe and blends across 16 columns; the height ramp is a single row of 255
 * pixels. Both are made of two straight segments that share the colour at the joint, so there is
 * no jump there.
 */
#include "ramps.h"

#include <array>
#include <cmath>

namespace artgen {

namespace {

// Colour at columns 0, 7 and 15 of each sky keyframe.
struct SkyKeys {
    Rgba top, middle, horizon;
};

constexpr std::array<SkyKeys, 8> kSky{{
    {{0, 0, 2, 255}, {1, 0, 6, 255}, {1, 45, 130, 255}},             // night
    {{34, 9, 35, 255}, {56, 15, 54, 255}, {125, 78, 131, 255}},
    {{104, 71, 122, 255}, {129, 82, 136, 255}, {248, 85, 91, 255}},
    {{220, 100, 70, 255}, {254, 76, 1, 255}, {255, 133, 1, 255}},     // dawn
    {{158, 128, 174, 255}, {189, 159, 209, 255}, {251, 178, 134, 255}},
    {{53, 89, 135, 255}, {61, 103, 158, 255}, {180, 155, 206, 255}},
    {{28, 62, 148, 255}, {58, 78, 158, 255}, {123, 186, 249, 255}},
    {{1, 48, 96, 255}, {1, 48, 138, 255}, {188, 213, 247, 255}},      // day
}};

constexpr int kMiddleColumn = 7;
constexpr int kHorizonColumn = 15;

// Integer ramp from `from` at step 0 to `to` at step `steps`, rounded; moves at most 1 per
// step while |to - from| <= steps.
int rampValue(int from, int to, int step, int steps) {
    // Green from 189 to 122 over 127 steps: step 1 gives -67 / 127 = -0.53, rounded to -1, so 188.
    return from + static_cast<int>(std::lround(static_cast<double>(to - from) * step / steps));
}

}  // namespace

Image hazeTable() {
    Image haze(16, 8);
    haze.paint([](int x, int y) {
        // y indexes kSky directly, so the picture height of 8 must match the number of keyframes.
        const SkyKeys& k = kSky[y];
        if (x <= kMiddleColumn) return mix(k.top, k.middle, static_cast<double>(x) / kMiddleColumn);
        // Column 8 is 1/8 of the way from middle to horizon; in row 0 blue goes from 6 to 22
        // there.
        return mix(k.middle, k.horizon,
                   static_cast<double>(x - kMiddleColumn) / (kHorizonColumn - kMiddleColumn));
    });
    return haze;
}

Image heightRamp() {
    constexpr int kMid = 127;
    constexpr int kLast = 254;
    Image ramp(kLast + 1, 1);
    ramp.paint([](int x, int) {
        const bool lower = x <= kMid;
        // Column 127 ends the lower half at red 59, green 122; column 128 is step 1 of the upper
        // half, giving 59 and 121.
        const int step = lower ? x : x - kMid;
        const int red = lower ? rampValue(49, 59, step, kMid) : rampValue(59, 70, step, kLast - kMid);
        const int green = lower ? rampValue(189, 122, step, kMid) : rampValue(122, 56, step, kLast - kMid);
        return Rgba{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), 0, 255};
    });
    return ramp;
}

}  // namespace artgen
