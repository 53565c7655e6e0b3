// The committed art: file formats, the rules each picture must keep, and the generator that
// made it (deterministic, and its output is what is committed).
#include <gtest/gtest.h>
#include <spng.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These are the PNG colour type numbers, compared directly with the colour type in a file's
// header.
constexpr int kRgb = 2;
constexpr int kRgba = 6;

// The channels are int so that the stream operator below prints them as numbers; 8-bit values
// would come out as characters.
struct Rgba8 {
    int r, g, b, a;
    bool operator==(const Rgba8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// GoogleTest finds this through the argument's namespace, so a failed comparison of two pixels
// prints their channels instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgba8& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// A file that cannot be opened gives an empty vector rather than an error, so callers must check
// for emptiness before they trust a comparison.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A PNG as stored: its header and its samples widened to RGBA (alpha 255 for RGB files),
// without premultiplying, so that the colour kept under transparent pixels can be checked.
struct StoredPng {
    // Zeroed, so a default StoredPng is 0 x 0 and a loop over its width and height does nothing.
    spng_ihdr header{};
    std::vector<std::uint8_t> rgba;

    // The coordinates are not checked and must lie inside the picture. In a 16-wide picture, (3,
    // 2) starts at byte (2 * 16 + 3) * 4 = 140.
    Rgba8 at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * header.width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    int width() const { return static_cast<int>(header.width); }
    int height() const { return static_cast<int>(header.height); }
};

// Returns nothing if the file is missing, empty or fails at any decoding step. The decoder context
// reads from bytes without copying it, so bytes is declared first and is therefore destroyed after
// the context.
std::optional<StoredPng> readPng(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
    StoredPng png;
    std::size_t size = 0;
    // The calls depend on this order: the buffer has to be set before the header can be read. Each
    // spng call returns nonzero on failure, and the || chain stops at the first one.
    if (bytes.empty() || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) ||
        spng_get_ihdr(ctx.get(), &png.header) || spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return std::nullopt;
    png.rgba.resize(size);
    // The last argument asks for no extra processing, so samples arrive as stored, with no gamma
    // applied.
    if (spng_decode_image(ctx.get(), png.rgba.data(), size, SPNG_FMT_RGBA8, 0)) return std::nullopt;
    return png;
}

fs::path assetsDir() { return GLOWTESSERA_ASSETS_DIR; }

// A picture that does not decode marks the running test as failed but does not stop it; the caller
// gets an empty 0 x 0 picture.
StoredPng asset(const std::string& name) {
    auto png = readPng(assetsDir() / (name + ".png"));
    if (!png) ADD_FAILURE() << name << ".png does not decode";
    return png ? *png : StoredPng{};
}

// Pads to two digits: 7 gives matokuva07 and 42 gives matokuva42.
std::string wormFrameName(int i) { return std::string("matokuva") + (i < 10 ? "0" : "") + std::to_string(i); }

struct Format {
    std::string name;
    int width, height, colourType;
};

// The one list of committed pictures: 62 worm frames, 4 name cards and 14 others make 80. The
// generator test walks it too, so a new picture belongs here, and the counts checked in both tests
// must change with it.
std::vector<Format> allFormats() {
    std::vector<Format> all;
    for (int i = 0; i < 62; ++i) all.push_back({wormFrameName(i), 16, 16, kRgba});
    for (int i = 1; i <= 4; ++i) all.push_back({"n_name" + std::to_string(i), 64, 16, kRgb});
    all.insert(all.end(), {{"title", 160, 16, kRgb},           {"alpakka", 16, 16, kRgba},
                           {"greets", 1024, 16, kRgb},         {"haze", 16, 8, kRgb},
                           {"paletti", 255, 1, kRgb},          {"tunneltexture", 256, 256, kRgba},
                           {"tunnel2texture", 256, 256, kRgba}, {"planes1texture", 256, 256, kRgba},
                           {"planes2texture", 256, 256, kRgba}, {"spheretexture1", 256, 256, kRgba},
                           {"spheretexture2", 256, 256, kRgb}, {"wobble1texture", 256, 256, kRgb},
                           {"endlogo_a", 16, 16, kRgb},        {"endlogo_b", 16, 16, kRgb}});
    return all;
}

TEST(ArtFiles, EveryPictureHasItsSizeAndEightBitNonInterlacedColourType) {
    const auto formats = allFormats();
    ASSERT_EQ(formats.size(), 80u);
    for (const Format& f : formats) {
        const StoredPng png = asset(f.name);
        EXPECT_EQ(png.width(), f.width) << f.name;
        EXPECT_EQ(png.height(), f.height) << f.name;
        // The samples were widened to RGBA on reading, so only the header still tells an RGB file
        // from an RGBA one.
        EXPECT_EQ(png.header.color_type, f.colourType) << f.name;
        EXPECT_EQ(png.header.bit_depth, 8) << f.name;
        EXPECT_EQ(png.header.interlace_method, 0) << f.name;
    }
}

// Every pixel of the picture satisfies the predicate; reports the first one that does not.
template <class Predicate>
void expectEveryPixel(const std::string& name, const StoredPng& png, Predicate ok) {
    // Scans row by row and stops at the first bad pixel, so a wholly wrong picture gives one
    // message instead of thousands. Predicates may collect results as they go, since each visited
    // pixel is passed exactly once.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (!ok(x, y, png.at(x, y))) {
                ADD_FAILURE() << name << " pixel (" << x << "," << y << ") = " << png.at(x, y);
                return;
            }
}

TEST(ArtFiles, WormFramesAreOnlyTransparentBlackAndOpaqueWhite) {
    for (int i = 0; i < 62; ++i)
        expectEveryPixel(wormFrameName(i), asset(wormFrameName(i)), [](int, int, Rgba8 p) {
            // All four channels are compared, so a transparent pixel that still hides a colour,
            // such as (255,255,255,0), fails.
            return p == Rgba8{0, 0, 0, 0} || p == Rgba8{255, 255, 255, 255};
        });
}

// Counts pixels by alpha alone. That equals the white ones only because the worm frames hold
// nothing but transparent black and opaque white.
int whitePixels(const StoredPng& png) {
    int count = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) count += png.at(x, y).a != 0;
    return count;
}

TEST(ArtFiles, WormMovesALittleEachHalfBeatAndHoldsItsFinalPose) {
    // One cell of crawling, plus a bite of the morsel, changes a handful of pixels; a bigger
    // change would read as a jump at one picture per half beat.
    StoredPng previous = asset(wormFrameName(0));
    EXPECT_GT(whitePixels(previous), 0);
    for (int i = 1; i < 62; ++i) {
        const StoredPng frame = asset(wormFrameName(i));
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) changed += !(frame.at(x, y) == previous.at(x, y));
        // A pixel counts once however many of its channels differ. A one-cell crawl that lights a
        // pixel at the head and clears one at the tail makes 2 changes, well within the 6 allowed.
        EXPECT_LE(changed, 6) << wormFrameName(i);
        // Each frame is measured against the one just before it, so the worm may travel any
        // distance over the whole run.
        previous = frame;
    }
    EXPECT_EQ(asset(wormFrameName(60)).rgba, asset(wormFrameName(61)).rgba);
}

// Opaque pixels may have any colour, but partial alpha such as 128 is refused, and so is a colour
// left under a transparent pixel.
TEST(ArtFiles, AlpacaIsOpaqueOrFullyTransparentBlack) {
    const StoredPng alpaca = asset("alpakka");
    int opaque = 0;
    expectEveryPixel("alpakka", alpaca, [&](int, int, Rgba8 p) {
        opaque += p.a == 255;
        return p.a == 255 || p == Rgba8{0, 0, 0, 0};
    });
    // More than a quarter of the 256 pixels must be drawn.
    EXPECT_GT(opaque, 64);
    EXPECT_NE(alpaca.rgba, [&] {  // it is mirrored half way through its scene: that must show
        StoredPng m = alpaca;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 4; ++c) m.rgba[(y * 16 + x) * 4 + c] = alpaca.rgba[(y * 16 + 15 - x) * 4 + c];
        return m.rgba;
    }());
}

// Only textures stored as RGBA are listed; RGB files get alpha 255 when read, so the check would
// tell nothing about them.
TEST(ArtFiles, BigRgbaTexturesAreOpaque) {
    for (const char* name : {"tunneltexture", "tunnel2texture", "planes1texture", "planes2texture", "spheretexture1"})
        expectEveryPixel(name, asset(name), [](int, int, Rgba8 p) { return p.a == 255; });
}

bool isGrey(Rgba8 p, int level) { return p == Rgba8{level, level, level, 255}; }

// White and grey lettering on black, confined to the rows given; returns the lettering's
// first and last columns.
std::pair<int, int> expectLettering(const std::string& name, int grey, int firstRow, int lastRow) {
    const StoredPng png = asset(name);
    // These start values make any lettering pixel narrow them. An all-black 64-wide card leaves
    // (64, -1), with left greater than right, which is how a caller can recognise an empty
    // picture.
    int left = png.width(), right = -1;
    expectEveryPixel(name, png, [&](int x, int y, Rgba8 p) {
        // Black is accepted in any row and returns before the bounds are touched, so the
        // background never widens the span.
        if (isGrey(p, 0)) return true;
        left = std::min(left, x);
        right = std::max(right, x);
        return y >= firstRow && y <= lastRow && (isGrey(p, 255) || isGrey(p, grey));
    });
    return {left, right};
}

TEST(ArtFiles, NameCardsAreWhiteAndGreyLetteringInRowsFourToTen) {
    for (int i = 1; i <= 4; ++i) {
        const auto [left, right] = expectLettering("n_name" + std::to_string(i), 90, 4, 10);
        EXPECT_LT(left, right) << "card " << i << " is empty";
    }
}

TEST(ArtFiles, GreetingsAreLetteringInRowsFourToElevenWithinTheScrolledSpan) {
    const auto [left, right] = expectLettering("greets", 90, 4, 11);
    // Columns 0 to 23 must be black.
    EXPECT_GE(left, 24);
    EXPECT_LE(right, 564);  // the scene ends before later columns scroll into view
}

TEST(ArtFiles, EndLogosUseOnlyTheirGreyLevels) {
    const std::vector<std::pair<std::string, std::vector<int>>> logos{{"endlogo_a", {0, 103, 255}},
                                                                      {"endlogo_b", {0, 51, 103, 255}}};
    for (const auto& [name, levels] : logos) {
        // One flag per allowed level. The predicate rejects any other colour, and the flags then
        // show that no allowed level has gone missing.
        std::vector<bool> used(levels.size());
        expectEveryPixel(name, asset(name), [&](int, int, Rgba8 p) {
            for (std::size_t i = 0; i < levels.size(); ++i)
                if (isGrey(p, levels[i])) {
                    used[i] = true;
                    return true;
                }
            return false;
        });
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_TRUE(used[i]) << name << " lacks grey " << levels[i];
    }
}

TEST(ArtFiles, HazeKeepsItsKeyColoursAndIsSmoothBetweenThem) {
    // One entry per picture row, holding that row's colours at the three key columns 0, 7 and 15,
    // in that order.
    const std::array<std::array<Rgba8, 3>, 8> keys{{
        {{{0, 0, 2, 255}, {1, 0, 6, 255}, {1, 45, 130, 255}}},
        {{{34, 9, 35, 255}, {56, 15, 54, 255}, {125, 78, 131, 255}}},
        {{{104, 71, 122, 255}, {129, 82, 136, 255}, {248, 85, 91, 255}}},
        {{{220, 100, 70, 255}, {254, 76, 1, 255}, {255, 133, 1, 255}}},
        {{{158, 128, 174, 255}, {189, 159, 209, 255}, {251, 178, 134, 255}}},
        {{{53, 89, 135, 255}, {61, 103, 158, 255}, {180, 155, 206, 255}}},
        {{{28, 62, 148, 255}, {58, 78, 158, 255}, {123, 186, 249, 255}}},
        {{{1, 48, 96, 255}, {1, 48, 138, 255}, {188, 213, 247, 255}}},
    }};
    const StoredPng haze = asset("haze");
    const std::array<int, 3> keyColumns{0, 7, 15};
    for (int row = 0; row < 8; ++row) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(haze.at(keyColumns[k], row), keys[row][k]) << "row " << row;
        // Between two key columns every channel moves one way, in steps no bigger than an
        // even spread of the whole change would need.
        for (int k = 0; k < 2; ++k) {
            const int from = keyColumns[k], to = keyColumns[k + 1];
            for (int c = 0; c < 3; ++c) {
                auto channel = [&](int x) { return haze.rgba[(row * 16 + x) * 4 + c]; };
                const int total = channel(to) - channel(from);
                // Division rounded up. In row 0, green goes from 0 at column 7 to 45 at column 15,
                // so the limit is (45 + 7) / 8 = 6.
                const int maxStep = (std::abs(total) + (to - from) - 1) / (to - from);
                for (int x = from; x < to; ++x) {
                    const int step = channel(x + 1) - channel(x);
                    // A product below zero means a step against the overall direction. Where both
                    // ends are equal the limit is 0, so the channel must stay constant between
                    // them.
                    EXPECT_TRUE(step * total >= 0 && std::abs(step) <= maxStep)
                        << "row " << row << " channel " << c << " column " << x;
                }
            }
        }
    }
}

TEST(ArtFiles, PalettiRampsFromGreenToBrownOneStepAtATime) {
    const StoredPng ramp = asset("paletti");
    EXPECT_EQ(ramp.at(0, 0), (Rgba8{49, 189, 0, 255}));
    EXPECT_EQ(ramp.at(127, 0), (Rgba8{59, 122, 0, 255}));
    EXPECT_EQ(ramp.at(254, 0), (Rgba8{70, 56, 0, 255}));
    // Red climbs by 21 and green falls by 133 over 254 steps, so steps of 0 or 1 are enough to
    // reach the end colours.
    for (int x = 1; x < ramp.width(); ++x) {
        const Rgba8 a = ramp.at(x - 1, 0), b = ramp.at(x, 0);
        EXPECT_TRUE(b.r - a.r == 0 || b.r - a.r == 1) << "red at column " << x;
        EXPECT_TRUE(a.g - b.g == 0 || a.g - b.g == 1) << "green at column " << x;
        EXPECT_EQ(b.b, 0) << "blue at column " << x;
    }
}

#ifdef GLOWTESSERA_ARTGEN_TOOL

constexpr const char* kIconFile = "icon.png";

// Runs the generator into a fresh folder, icon included, and returns that folder.
fs::path generateArt(const std::string& tag) {
    // The tag separates the two runs of one test, and the process id separates test programs
    // running at the same time.
    const fs::path dir = fs::temp_directory_path() / ("glowtessera-art-" + tag + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, which would otherwise upset
    // the file count.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The paths are quoted because the command goes through a shell, where a space would split
    // them.
    const std::string command = std::string("\"") + GLOWTESSERA_ARTGEN_TOOL + "\" --out \"" + dir.string() +
                                "\" --icon \"" + (dir / kIconFile).string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return dir;
}

TEST(ArtGenerator, TwoRunsGiveIdenticalBytesEqualToTheCommittedAssets) {
    const fs::path first = generateArt("a");
    const fs::path second = generateArt("b");
    for (const Format& f : allFormats()) {
        const std::string file = f.name + ".png";
        const auto bytes = readBytes(first / file);
        // Two missing files would both read as empty and compare equal, so emptiness is ruled out
        // first.
        ASSERT_FALSE(bytes.empty()) << file << " was not generated";
        EXPECT_EQ(bytes, readBytes(second / file)) << file << " differs between runs";
        EXPECT_EQ(bytes, readBytes(assetsDir() / file)) << file << " differs from assets/: regenerate and commit";
    }
    const auto icon = readBytes(first / kIconFile);
    ASSERT_FALSE(icon.empty()) << "the icon was not generated";
    EXPECT_EQ(icon, readBytes(second / kIconFile)) << "the icon differs between runs";
    EXPECT_EQ(icon, readBytes(GLOWTESSERA_ICON_FILE)) << "the icon differs from packaging/: regenerate and commit";
    // The 80 pictures plus the icon, which is written to the same folder. A file the generator
    // makes but the list lacks shows up here.
    EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator{}), 80 + 1);
    // A failed ASSERT returns before this point and leaves both folders in place; failed EXPECTs
    // do not.
    fs::remove_all(first);
    fs::remove_all(second);
}

#else

// Keeps the same test name as the real one, so a build without the generator reports it as
// skipped.
TEST(ArtGenerator, TwoRunsGiveIdenticalBytesEqualToTheCommittedAssets) {
    GTEST_SKIP() << "configure with -DGLOWTESSERA_GENERATORS=ON to build the art generator";
}

#endif

}  // namespace
