// kolvaro-draw: the program in a real window.

#include <cstdio>
#include <ctime>
#include <string>

#include "app/program.h"
#include "picture/png_io.h"
#include "platform/sdl/sdl_host.h"

namespace {

// The screenshot key: the framebuffer as PNG in the current directory.
void write_screenshot(const kd::platform::Framebuffer& fb) {
  std::time_t t = std::time(nullptr);
  char name[64];
  std::strftime(name, sizeof(name), "kolvaro-draw-%Y%m%d-%H%M%S.png", std::localtime(&t));
  try {
    kd::picture::write_png(name, kd::picture::capture(fb));
    std::fprintf(stderr, "kolvaro-draw: screenshot written to %s\n", name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kolvaro-draw: screenshot failed: %s\n", e.what());
  }
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<kd::platform::SdlHost> host = kd::platform::SdlHost::open(&error);
  if (!host) {
    std::fprintf(stderr, "kolvaro-draw: %s\n", error.c_str());
    return 1;
  }
  host->on_screenshot(write_screenshot);
  kd::Beschreibung record{};
  return kd::RunProgramOn(*host, record).status;
}
