/*
 * Draws a fixed-width bar with a done/total count on stderr, rewriting the same line with carriage
 * returns. Advance counts every file but redraws at most every 100 ms, or on the last file. The
 * destructor blanks the line.
 */
#include "tools/tintwell/progress_bar.h"

#include <cstdio>
#include <string>

#include "tools/tintwell/host_system.h"

namespace tw::host {
namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TProgressBar::TProgressBar(std::size_t total, std::size_t minFiles)
    : fTotal(total), fEnabled(total >= minFiles && StandardErrorIsTerminal()) {
  if (fEnabled) Draw();
}

TProgressBar::~TProgressBar() {
  // Spaces cover the bar plus 32 columns for the brackets and the counts.
  if (fEnabled) std::fprintf(stderr, "\r%*s\r", kBarWidth + 32, "");
}

void TProgressBar::Advance() {
  ++fDone;
  if (!fEnabled) return;
  const auto now = std::chrono::steady_clock::now();
  // The last file always redraws, so the bar ends full.
  if (fDone < fTotal && now - fLastDraw < kRedrawInterval) return;
  fLastDraw = now;
  Draw();
}

void TProgressBar::Draw() const {
  // Example: 7 of 20 done fills 7*40/20 = 14 marks. A total of zero draws a full bar.
  const std::size_t filled = fTotal == 0 ? kBarWidth : fDone * kBarWidth / fTotal;
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %zu/%zu", bar.c_str(), fDone, fTotal);
  std::fflush(stderr);
}

}  // namespace tw::host
