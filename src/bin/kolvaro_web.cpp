// kolvaro-web: the program in a web page. It runs until "Ende:" (or until a
// script the page plays runs out), tells the page, and starts again when
// the page asks.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/program.h"
#include "picture/png_io.h"
#include "platform/machine.h"
#include "platform/script/script_host.h"
#include "platform/web/web_host.h"

namespace {

// The same PNG the desktop writes, through the in-memory file system.
std::vector<std::uint8_t> screen_png(const kd::platform::Framebuffer& fb) {
  const char* path = "/tmp/kolvaro-screen.png";
  try {
    kd::picture::write_png(path, kd::picture::capture(fb));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kolvaro-web: screenshot failed: %s\n", e.what());
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  std::remove(path);
  return bytes;
}

}  // namespace

int main() {
  kd::platform::WebHost host;
  host.on_png(screen_png);
  // The last run's machine stays, so its screen can still be saved.
  std::unique_ptr<kd::platform::Machine> machine;
  while (true) {
    const std::string script_text = host.page_script();
    int status = 0;
    std::string message;
    try {
      std::optional<kd::platform::ScriptHost> script;
      if (!script_text.empty()) script.emplace(script_text);
      host.play(script ? &*script : nullptr);
      machine = std::make_unique<kd::platform::Machine>();
      kd::Beschreibung record{};
      const kd::RunOutcome outcome = kd::RunProgramOn(*machine, host, record);
      status = outcome.input_ran_out ? 2 : outcome.status;
      message = outcome.input_ran_out ? outcome.why
                : outcome.status != 0 ? "no font could be registered"
                                      : "";
    } catch (const std::exception& e) {
      status = 1;
      message = e.what();
    }
    host.play(nullptr);
    host.finish(status, message);
  }
}
