#pragma once

#include <optional>
#include <string>

namespace kd {

// The session kept between runs of the window: one script in the state
// folder, written whole each time (beside the old one, then renamed over
// it), so a killed program leaves the last one written.
class KeptSession {
 public:
  // folder empty: there is nowhere to keep it (the first save says so).
  explicit KeptSession(std::string folder);

  // The kept session's path ("" without a folder).
  const std::string& path() const { return path_; }
  // Keeps script. When it cannot, returns the reason, once (later failures
  // return ""), the message already on stderr; "" when it was kept.
  std::string save(const std::string& script);

  // The kept script for --continue, checked; nullopt with *message when
  // there is none, it cannot be read, or it is damaged (then it is moved
  // aside, and the message names where).
  std::optional<std::string> load(std::string* message);

  // The line the kept file starts with.
  static const std::string& header();

 private:
  std::string folder_, path_;
  bool told_ = false;
};

}  // namespace kd
