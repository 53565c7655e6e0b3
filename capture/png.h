// glowtessera-capture: pictures of frames written as PNG files.
#pragma once

#include "capture/output_file.h"
#include "pngwrite/rgb_image.h"

// Writes image to file as PNG; the caller commits the file.
void writePng(OutputFile& file, const RgbImage& image);
