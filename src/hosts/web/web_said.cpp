/*
 * Replays a log of drawn texts, fills and raised boxes into a list of texts still on the screen,
 * then tells which are new. take() handles the entries since its last call in two passes: the
 * first updates shown_ and notes the places touched, the second reads those places back. A text is
 * known by its position alone, so a later one at the same x and y replaces it. shown_ and next_
 * live on between calls, which lets a new value find a caption drawn long before.
 */
#include "hosts/web/web_said.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "text/cp437.h"

namespace kd::platform {

namespace {

// Trailing spaces don't count, so "x:  " is a caption; a text of spaces alone is not.
bool is_caption(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last != std::string::npos && text[last] == ':';
}

bool blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// A point inside a text's first glyph: a fill over it wipes the text.
constexpr int kInsideX = 1, kInsideY = 6;

}  // namespace

std::string utf8_of_cp437(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // The cast comes first because char may be signed: byte 0x81 would otherwise give a negative
    // index.
    const std::uint32_t u = kCp437ToUnicode[static_cast<unsigned char>(c)];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      // Two bytes: U+00FC becomes 0xC3 0xBC.
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Three bytes are enough, as code page 437 has no character above U+FFFF: U+2500 becomes
      // 0xE2 0x94 0x80.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

void ScreenReading::reset(const TextLog& log) {
  shown_.clear();
  // What the log already holds counts as read.
  next_ = log.end();
}

void ScreenReading::put(Shown t) {
  // Erasing before appending keeps one entry per place and makes a redrawn text the youngest, so
  // the limit below drops it last.
  std::erase_if(shown_, [&](const Shown& s) { return s.x == t.x && s.y == t.y; });
  if (shown_.size() >= kShownTexts) shown_.erase(shown_.begin());
  shown_.push_back(std::move(t));
}

// Tests a single point per text: one at (100, 50) goes when the box covers (101, 56), and stays
// when a fill covers only its end.
void ScreenReading::wipe(const ScreenText& box) {
  std::erase_if(shown_, [&](const Shown& s) {
    const int x = s.x + kInsideX, y = s.y + kInsideY;
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
  });
}

// The result points into shown_, so it holds only until the next put() or wipe().
const ScreenReading::Shown* ScreenReading::text_in(const ScreenText& box) const {
  for (const Shown& s : shown_) {
    if (s.x >= box.x1 && s.x <= box.x2 && s.y >= box.y1 && s.y <= box.y2 && !blank(s.text)) {
      return &s;
    }
  }
  return nullptr;
}

// The caption a value stands beside (on its row, to its left: the dialogs'
// prompts, the readout's "x:") or under (the panel's boxes, as far as two
// rows of the panel above, about the same column).
const ScreenReading::Shown* ScreenReading::caption_of(const Shown& t) const {
  if (is_caption(t.text)) return nullptr;
  const Shown* beside = nullptr;
  const Shown* above = nullptr;
  for (const Shown& s : shown_) {
    if (!is_caption(s.text) || (s.x == t.x && s.y == t.y)) continue;
    if (std::abs(s.y - t.y) <= 2 && s.x < t.x && t.x - s.x <= 250) {
      // The nearest caption wins: for a value at x 200, one at 150 beats one at 40.
      if (beside == nullptr || s.x > beside->x) beside = &s;
    } else if (s.y < t.y && t.y - s.y <= 45 && std::abs(s.x - t.x) <= 4) {
      if (above == nullptr || s.y > above->y) above = &s;
    }
  }
  return beside != nullptr ? beside : above;
}

std::vector<ScreenReading::Said> ScreenReading::take(const TextLog& log) {
  struct New {
    bool highlight;
    int x, y;
  };
  std::vector<New> order;
  for (std::uint64_t n = std::max(next_, log.first()); n < log.end(); ++n) {
    const ScreenText* e = log.at(n);
    if (e == nullptr) continue;
    switch (e->kind) {
      case ScreenText::Kind::kText:
        put(Shown{e->x1, e->y1, utf8_of_cp437(e->text)});
        if (std::none_of(order.begin(), order.end(), [&](const New& o) {
              return !o.highlight && o.x == e->x1 && o.y == e->y1;
            })) {
          // Only the place is noted. Drawn again, it keeps its first turn but gives its latest
          // text.
          order.push_back(New{false, e->x1, e->y1});
        }
        break;
      case ScreenText::Kind::kFill:
        wipe(*e);
        break;
      case ScreenText::Kind::kRaised:
        // Only where the highlight ends up.
        std::erase_if(order, [](const New& o) { return o.highlight; });
        // Looked up during the replay, so the label must have been drawn before the box was
        // raised.
        if (const Shown* label = text_in(*e)) order.push_back(New{true, label->x, label->y});
        break;
    }
  }
  next_ = log.end();

  std::vector<Said> said;
  for (const New& o : order) {
    const auto it = std::find_if(shown_.begin(), shown_.end(),
                                 [&](const Shown& s) { return s.x == o.x && s.y == o.y; });
    // Wiped again before it could be read, or nothing but spaces.
    if (it == shown_.end() || blank(it->text)) continue;
    if (o.highlight) {
      said.push_back(Said{Said::Kind::kHighlight, it->text});
      continue;
    }
    std::string text = it->text;
    const Shown* caption = caption_of(*it);
    // A caption that is itself new is said in its own place.
    const bool caption_new =
        caption != nullptr && std::any_of(order.begin(), order.end(), [&](const New& c) {
          return !c.highlight && c.x == caption->x && c.y == caption->y;
        });
    if (caption != nullptr && !caption_new) text = caption->text + " " + text;
    said.push_back(Said{Said::Kind::kText, std::move(text)});
  }
  return said;
}

}  // namespace kd::platform
