// A PNG plot of the fetched samples, drawn with cairo: volts against time,
// one colour per channel (every record of a channel in its colour, on the
// same time axis relative to the trigger), axes with round ticks in
// prefixed units, a legend, and a title with the resource and the rate.
#pragma once

#include <cstdio>

#include "Waveforms.h"

namespace hsdig::fetch {

// Draws `waveforms` on a `width` x `height` pixel image and writes it as a
// PNG to `out`. Returns false when drawing or writing fails (errno tells
// why a write failed).
bool writePng(std::FILE* out, const Waveforms& waveforms, int width, int height);

}  // namespace hsdig::fetch
