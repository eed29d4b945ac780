/*
 * Throttles a status line: nothing shows until a second after construction, a terminal gets the
 * line rewritten in place and padded over longer earlier text, and other outputs get a new line at
 * most once a second.
 */
#include "Progress.h"

namespace hsdig::fetch {

Progress::Progress(std::FILE* out, bool terminal)
    : out_(out), terminal_(terminal), start_(Clock::now()) {}

void Progress::show(const std::string& line) {
  const auto now = Clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (terminal_) {
    // Blanks over the rest of a longer line shown before.
    const std::size_t blanks = lastLength_ > line.size() ? lastLength_ - line.size() : 0;
    std::fprintf(out_, "\r%s%*s", line.c_str(), static_cast<int>(blanks), "");
    lastLength_ = line.size();
  } else {
    if (shown_ && now - lastShown_ < std::chrono::seconds(1)) return;
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
  shown_ = true;
  lastShown_ = now;
}

void Progress::finish(const std::string& last) {
  if (!shown_) return;
  if (!last.empty()) {
    // Zeroing the last time lets this final line past the once-a-second limit off a terminal.
    lastShown_ = {};
    show(last);
  }
  if (terminal_) std::fputc('\n', out_);
  shown_ = false;
  lastLength_ = 0;
}

}  // namespace hsdig::fetch
