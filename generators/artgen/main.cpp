// glowtessera-artgen: writes the demo's pictures into a folder, and optionally a contact sheet.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "catalogue.h"
#include "contact_sheet.h"
#include "icon.h"
#include "pngwrite/png.h"

namespace {

constexpr const char* kUsage =
    "usage: glowtessera-artgen --out DIR [--contact-sheet FILE.png] [--icon FILE.png]\n"
    "Writes every picture the demo embeds into DIR (which must exist),\n"
    "optionally one review sheet of all of them, and the desktop icon.\n";

struct Options {
    std::string outDir;
    std::string contactSheet;
    std::string icon;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        // A flag given last has no value, fails all three tests and lands in the final else, so
        // parsing is refused.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--out") == 0 && hasValue)
            options.outDir = argv[++i];
        else if (std::strcmp(argv[i], "--contact-sheet") == 0 && hasValue)
            options.contactSheet = argv[++i];
        else if (std::strcmp(argv[i], "--icon") == 0 && hasValue)
            options.icon = argv[++i];
        else
            return false;
    }
    // --out is required; a repeated flag keeps its last value.
    return !options.outDir.empty();
}

// Writes a picture as the smallest PNG the encoder makes.
void writePicture(const std::string& path, const artgen::Image& image, PngColour colour) {
    // The samples must have as many bytes per pixel as the colour type says: 4 for Rgba, 3 for
    // Rgb.
    const std::vector<std::uint8_t> samples = image.samples(colour == PngColour::Rgba);
    writePngFile(path, encodePng(samples, image.width(), image.height(), colour, PngEffort::Smallest));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Bad arguments print the usage and exit with 2 before anything is drawn; exceptions while
    // drawing or writing exit with 1.
    if (!parse(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        // All pictures are drawn before the first is written, so a drawing error thrown here
        // leaves the folder untouched. A later write error leaves the pictures already written.
        const auto art = artgen::allArtwork();
        for (const auto& a : art) writePicture(options.outDir + "/" + a.name + ".png", a.image, a.colour);
        if (!options.contactSheet.empty())
            writePicture(options.contactSheet, artgen::contactSheet(art), PngColour::Rgb);
        if (!options.icon.empty()) writePicture(options.icon, artgen::appIcon(), PngColour::Rgba);
    } catch (const std::exception& e) {
        std::cerr << "glowtessera-artgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
