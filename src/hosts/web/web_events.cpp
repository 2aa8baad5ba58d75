/*
 * Turns key strokes and pointer reports into one queue, delivered from the front. The last
 * position and buttons reported are remembered, so repeating a report queues nothing.
 */
#include "hosts/web/web_events.h"

#include "machine/machine.h"

namespace kd::platform {

namespace {

// Moves nobody has read are merged, and beyond this many events further
// moves are dropped, so a page left alone cannot fill memory.
constexpr std::size_t kQueueLimit = 4096;

}  // namespace

void WebEventQueue::queue(const HostEvent& e) {
  const bool move = e.kind == HostEvent::Kind::kMove;
  // A press between two moves keeps them apart, so it still happens where the pointer was.
  if (move && !events_.empty() && events_.back().kind == HostEvent::Kind::kMove) {
    events_.back() = e;
  } else if (!move || events_.size() < kQueueLimit) {
    events_.push_back(e);
  }
}

void WebEventQueue::key(KeyStroke k) {
  queue(HostEvent{HostEvent::Kind::kKey, k, 0, 0, 0});
}

void WebEventQueue::pointer(int x, int y, std::uint16_t buttons) {
  if (x != queued_x_ || y != queued_y_) {
    // Queued ahead of the button changes, so a press lands at the new position.
    queue(HostEvent{HostEvent::Kind::kMove, KeyStroke{}, x, y, 0});
    queued_x_ = x;
    queued_y_ = y;
  }
  for (std::uint16_t bit : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{4}}) {
    // With 1 remembered and 3 reported, only bit 2 differs: one press.
    if (((buttons ^ queued_buttons_) & bit) == 0) continue;
    const bool down = (buttons & bit) != 0;
    queue(HostEvent{down ? HostEvent::Kind::kPress : HostEvent::Kind::kRelease, KeyStroke{}, 0, 0,
                    bit});
  }
  queued_buttons_ = buttons & 0x7;
}

void WebEventQueue::clear() {
  events_.clear();
  queued_x_ = queued_y_ = -1;
  queued_buttons_ = 0;
}

void WebEventQueue::let_go(std::uint16_t held) {
  for (std::uint16_t bit : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{4}}) {
    if ((held & bit) != 0) queue(HostEvent{HostEvent::Kind::kRelease, KeyStroke{}, 0, 0, bit});
  }
}

bool WebEventQueue::deliver_one(Machine& m, PumpReason reason) {
  // An event that must wait holds back those behind it, keeping the order.
  if (events_.empty() || !deliverable(events_.front(), reason, m.mouse)) return false;
  deliver(m, events_.front());
  events_.pop_front();
  return true;
}

}  // namespace kd::platform
