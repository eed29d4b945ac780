/*
 * Draws the waveforms as a PNG plot with cairo and streams it to an open file. writePng paints a
 * white image and, when there are samples, finds the time and volt ranges over every waveform,
 * draws the grid, ticks and axis titles, draws each trace clipped to the plot frame and adds the
 * legend. The title is drawn last in every case. All drawing goes through one cairo context, whose
 * error state is checked once before the PNG is encoded through writeToFile.
 */
#include "PngPlot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AxisTicks.h"

namespace hsdig::fetch {

namespace {

struct Colour {
  double r, g, b;
};

// Distinct colours for up to eight channels, then again from the first.
constexpr Colour kTraceColours[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17},
                                    {1.00, 0.50, 0.05}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29},
                                    {0.89, 0.47, 0.76}, {0.09, 0.75, 0.81}};

// The plot area inside the image, in pixels.
struct Frame {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct Range {
  double low, high;
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Needs at least one sample, since it reads index samples - 1; writePng ensures this. The range
// runs from the earliest first sample to the latest last sample of any waveform.
Range timeRange(const Waveforms& waveforms) {
  Range range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (std::size_t w = 0; w < waveforms.waveformCount(); ++w) {
    range.low = std::min(range.low, waveforms.time(w, 0));
    range.high = std::max(range.high, waveforms.time(w, waveforms.samples - 1));
  }
  // One sample spans no time: give it the width of a sample interval.
  if (!(range.high > range.low)) {
    // At 1e8 S/s half is 5 ns, so a single sample at t = 0 spans -5 ns to 5 ns. Without a positive
    // rate the window is one second wide.
    const double half = waveforms.sampleRate > 0 ? 0.5 / waveforms.sampleRate : 0.5;
    range = {range.low - half, range.low + half};
  }
  return range;
}

Range voltRange(const Waveforms& waveforms) {
  Range range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (std::size_t w = 0; w < waveforms.waveformCount(); ++w) {
    for (std::size_t i = 0; i < waveforms.samples; ++i) {
      const double v = waveforms.volts(w, i);
      range.low = std::min(range.low, v);
      range.high = std::max(range.high, v);
    }
  }
  const double span = range.high - range.low;
  // A flat trace sits in the middle of a 0.2 V window.
  if (!(span > 0)) return {range.low - 0.1, range.low + 0.1};
  // A 5% margin keeps the extremes off the frame: samples from -1 V to 1 V give -1.1 V to 1.1 V.
  return {range.low - 0.05 * span, range.high + 0.05 * span};
}

// Places the ink box of s against (x, y). alignX of 0, 0.5 or 1 puts its left edge, centre or
// right edge at x, and alignY does the same with top, middle and bottom; subtracting the bearings
// turns the pen position into the box's corner.
void text(cairo_t* cr, const std::string& s, double x, double y, double alignX, double alignY) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  cairo_move_to(cr, x - extents.x_bearing - alignX * extents.width,
                y - extents.y_bearing - alignY * extents.height);
  cairo_show_text(cr, s.c_str());
}

void drawAxes(cairo_t* cr, const Frame& f, Range t, Range v, int height) {
  // Allows at most one tick per 90 pixels across and one per 60 up, never fewer than 3. The
  // default 1000x600 image has an 898 by 504 frame, so 9 and 8.
  const AxisTicks timeTicks =
      axisTicks(t.low, t.high, "s", std::max(3, static_cast<int>(f.width() / 90)));
  const AxisTicks voltTicks =
      axisTicks(v.low, v.high, "V", std::max(3, static_cast<int>(f.height() / 60)));
  cairo_set_font_size(cr, 12);
  cairo_set_line_width(cr, 1);
  for (const Tick& tick : timeTicks.ticks) {
    // Rounding to a pixel and adding 0.5 puts the one-pixel line on a pixel centre, so it covers
    // one column instead of blurring over two.
    const double x = std::round(f.left + (tick.value - t.low) / (t.high - t.low) * f.width()) + 0.5;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, x, f.top);
    cairo_line_to(cr, x, f.bottom);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, f.bottom);
    cairo_line_to(cr, x, f.bottom + 5);
    cairo_stroke(cr);
    text(cr, tick.label, x, f.bottom + 8, 0.5, 0);
  }
  for (const Tick& tick : voltTicks.ticks) {
    const double y =
        std::round(f.bottom - (tick.value - v.low) / (v.high - v.low) * f.height()) + 0.5;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, f.left, y);
    cairo_line_to(cr, f.right, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, f.left - 5, y);
    cairo_line_to(cr, f.left, y);
    cairo_stroke(cr);
    text(cr, tick.label, f.left - 8, y, 1, 0.5);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, f.left + 0.5, f.top + 0.5, f.width(), f.height());
  cairo_stroke(cr);
  cairo_set_font_size(cr, 13);
  // The voltage title is rotated a quarter turn to read upward near the left edge; save and
  // restore confine the rotation to it.
  text(cr, "time (" + timeTicks.unit + ")", (f.left + f.right) / 2, height - 8, 0.5, 1);
  cairo_save(cr);
  cairo_translate(cr, 14, (f.top + f.bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  text(cr, "voltage (" + voltTicks.unit + ")", 0, 0, 0.5, 0);
  cairo_restore(cr);
}

// One waveform as a line through its samples; with more samples than twice
// the pixel columns, as the span from the lowest to the highest sample of
// each column, so that no peak between drawn points is lost.
void drawTrace(cairo_t* cr, const Frame& f, Range t, Range v, const Waveforms& waveforms,
               std::size_t w) {
  const auto x = [&](double time) {
    return f.left + (time - t.low) / (t.high - t.low) * f.width();
  };
  const auto y = [&](double volts) {
    return f.bottom - (volts - v.low) / (v.high - v.low) * f.height();
  };
  const std::size_t n = waveforms.samples;
  const std::size_t columns = static_cast<std::size_t>(f.width());
  if (n <= 2 * columns) {
    cairo_move_to(cr, x(waveforms.time(w, 0)), y(waveforms.volts(w, 0)));
    for (std::size_t i = 1; i < n; ++i)
      cairo_line_to(cr, x(waveforms.time(w, i)), y(waveforms.volts(w, i)));
    // A single sample is a path of one point; the tiny segment gives the stroke something to draw.
    if (n == 1) cairo_rel_line_to(cr, 0.01, 0);
    cairo_stroke(cr);
    return;
  }
  for (std::size_t column = 0; column < columns; ++column) {
    // Column k takes samples from k x n / columns up to the next column's start. With 10000
    // samples over 898 columns, column 0 takes samples 0 to 10 and column 1 takes 11 to 21. Since
    // n exceeds twice the column count, every column gets at least two.
    const std::size_t begin = column * n / columns, end = (column + 1) * n / columns;
    double low = waveforms.volts(w, begin), high = low;
    for (std::size_t i = begin + 1; i < end; ++i) {
      const double value = waveforms.volts(w, i);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    const double px = f.left + static_cast<double>(column) + 0.5;
    // Each column's vertical stroke joins the previous column's lowest point, so the whole trace
    // is one path and one stroke.
    if (column == 0) {
      cairo_move_to(cr, px, y(high));
    } else {
      cairo_line_to(cr, px, y(high));
    }
    cairo_line_to(cr, px, y(low));
  }
  cairo_stroke(cr);
}

void drawLegend(cairo_t* cr, const Frame& f, const Waveforms& waveforms) {
  cairo_set_font_size(cr, 12);
  const double rowHeight = 18, lineLength = 24, pad = 8;
  std::vector<std::string> labels;
  double widest = 0;
  for (int channel : waveforms.channels) {
    std::string label = "ch" + std::to_string(channel);
    if (waveforms.records > 1) label += " (" + std::to_string(waveforms.records) + " records)";
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
    labels.push_back(label);
  }
  // The box holds a pad, the sample line, a pad, the widest label and a pad, and sits 10 pixels
  // inside the frame's top right corner.
  const double boxWidth = pad * 3 + lineLength + widest;
  const double boxHeight = pad * 2 + rowHeight * static_cast<double>(labels.size()) - 4;
  const double left = f.right - boxWidth - 10, top = f.top + 10;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_rectangle(cr, left, top, boxWidth, boxHeight);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (std::size_t c = 0; c < labels.size(); ++c) {
    // Row c takes the colour writePng gives to the c-th channel's waveforms, cycling after eight.
    const Colour colour = kTraceColours[c % std::size(kTraceColours)];
    const double middle = top + pad + rowHeight * static_cast<double>(c) + 7;
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, left + pad, middle);
    cairo_line_to(cr, left + pad + lineLength, middle);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, labels[c], left + pad * 2 + lineLength, middle, 0, 0.5);
  }
}

// cairo hands each block of PNG data here with the FILE* as closure. A short write returns an
// error, which makes the whole stream write fail.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool writePng(std::FILE* out, const Waveforms& waveforms, int width, int height) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy);
  // A surface that could not be made reports it here. The unique pointers destroy the surface and
  // the context on every return.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  Context context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cr = context.get();
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  // Margins: 78 pixels on the left for the volt labels and title, 44 at the top for the plot
  // title, 24 on the right, and 52 at the bottom for the time labels and title.
  const Frame frame{78, 44, static_cast<double>(width) - 24, static_cast<double>(height) - 52};
  if (waveforms.waveformCount() > 0 && waveforms.samples > 0) {
    const Range t = timeRange(waveforms), v = voltRange(waveforms);
    drawAxes(cr, frame, t, v, height);
    cairo_save(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width(), frame.height());
    // Clipping keeps traces off the axes and labels. The legend is drawn after the restore, on top
    // of the traces.
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t w = 0; w < waveforms.waveformCount(); ++w) {
      // Waveforms of one channel are consecutive (record r of channels[c] at c x records + r), so
      // w / records is the channel's position and all its records share a colour.
      const Colour colour = kTraceColours[(w / waveforms.records) % std::size(kTraceColours)];
      cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
      drawTrace(cr, frame, t, v, waveforms, w);
    }
    cairo_restore(cr);
    drawLegend(cr, frame, waveforms);
  }

  std::string title = waveforms.resource + " at " + siQuantity(waveforms.sampleRate, "S/s") + ": " +
                      std::to_string(waveforms.samples) + " samples";
  if (waveforms.records > 1) title += " x " + std::to_string(waveforms.records) + " records";
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 16);
  text(cr, title, width / 2.0, 14, 0.5, 0);

  // cairo keeps the first error in the context and ignores later drawing, so this one check covers
  // every step above.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface.get());
  return cairo_surface_write_to_png_stream(surface.get(), writeToFile, out) == CAIRO_STATUS_SUCCESS;
}

}  // namespace hsdig::fetch
