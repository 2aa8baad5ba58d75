/*
 * Checks a picture by running the session stored in it again and comparing colour indexes row by
 * row. The session and an optional poster note are read first, then the session runs on a machine
 * of its own, and then either its record yields a poster or the machine's framebuffer is taken as
 * the run left it. Both end up behind one row function, so a single comparison serves them. Each
 * failure returns early with the 1 that refuse gives after printing the reason.
 */
#include "bin/verify.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/program.h"
#include "bin/history_run.h"
#include "bin/poster_file.h"
#include "hosts/script/history_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "os/program_name.h"
#include "picture/png_rows.h"
#include "picture/png_session.h"

namespace kd {

static_assert(kMaxPngSessionBytes == platform::kMaxScriptBytes,
              "a picture holds a session as large as a script may be");

namespace {

// The few words a poster's options take.
constexpr std::size_t kMaxNoteBytes = 256;

// What the session draws: its size and its rows as colour indexes.
struct Drawn {
  int width = 0, height = 0;
  // Writes row y, one byte a pixel, into a buffer of at least width bytes. The lambdas stored here
  // capture verify_picture's locals by reference, so it must not outlive them.
  std::function<void(int, std::uint8_t*)> row;
};

int refuse(const std::string& shown, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s\n", platform::program_name(), shown.c_str(), why.c_str());
  return 1;
}

}  // namespace

bool is_png(const std::vector<unsigned char>& bytes) {
  static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  // The size is tested first so that memcmp stays inside a short or empty file.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::string held_session(const std::vector<unsigned char>& png) {
  std::optional<std::string> session =
      picture::find_png_text(png, kPngSessionKeyword, kMaxPngSessionBytes);
  if (!session) {
    throw std::runtime_error(std::string("the picture holds no session (no '") +
                             kPngSessionKeyword + "' chunk)");
  }
  return std::move(*session);
}

int verify_picture(const std::string& shown, const std::vector<unsigned char>& file) {
  std::string session;
  std::optional<PosterOptions> poster;
  try {
    session = held_session(file);
    // Without a note poster stays empty, and the picture is compared as a screen.
    if (const std::optional<std::string> note =
            picture::find_png_text(file, kPngPosterKeyword, kMaxNoteBytes)) {
      poster = parse_poster_note(*note);
    }
  } catch (const std::exception& e) {
    return refuse(shown, e.what());
  }

  // Declared outside the try because the screen's row function reads the framebuffer after the
  // run, when the host and its history are already gone.
  std::unique_ptr<platform::Machine> machine;
  Beschreibung record{};
  RunOutcome outcome;
  try {
    // A session may step back and forward, as kolvaro-replay plays it.
    platform::ScriptHost host(session);
    platform::HistoryHost history(host);
    outcome = RunWithHistory(machine, history, record);
  } catch (const std::exception& e) {
    return refuse(shown, std::string("its session: ") + e.what());
  }
  // A non-zero status is accepted when the input ran out: the session then simply ended first, and
  // what had been drawn by then is compared.
  if (outcome.status != 0 && !outcome.input_ran_out) {
    return refuse(shown, "its session does not reach a screen: the program could not start");
  }

  Drawn drawn;
  std::unique_ptr<PosterPicture> picture;
  if (poster) {
    try {
      picture = std::make_unique<PosterPicture>(record, *poster);
    } catch (const std::exception& e) {
      return refuse(shown, std::string("its session does not reach a poster: ") + e.what());
    }
    drawn = {picture->width(), picture->height(),
             [&](int y, std::uint8_t* row) { picture->indexes(y, row); }};
  } else {
    drawn = {platform::kScreenWidth, platform::kScreenHeight, [&](int y, std::uint8_t* row) {
               for (int x = 0; x < platform::kScreenWidth; ++x) {
                 row[x] = machine->fb.get(x, y);
               }
             }};
  }

  // The first difference, in reading order.
  std::string differs;
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(drawn.width));
  int width = 0, height = 0;
  bool same_size = false;
  try {
    // The size callback keeps the picture's own size for the message below and accepts only an
    // equal one; the row callback relies on that when it indexes both rows up to drawn.width.
    same_size = picture::read_png_rows(
        file,
        [&](int w, int h) {
          width = w;
          height = h;
          return w == drawn.width && h == drawn.height;
        },
        [&](int y, const std::uint8_t* row) {
          drawn.row(y, expected.data());
          for (int x = 0; x < drawn.width; ++x) {
            // The first unequal pixel ends the reading. With 15 in the picture and 4 expected at x
            // 3 of row 0, the text names pixel (3, 0), colour 15 and colour 4.
            if (row[x] == expected[static_cast<std::size_t>(x)]) continue;
            differs = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") differs: the picture has colour " + std::to_string(row[x]) +
                      ", its session draws colour " + std::to_string(expected[x]);
            return false;
          }
          return true;
        });
  } catch (const std::exception& e) {
    return refuse(shown, e.what());
  }
  if (!same_size) {
    return refuse(shown, "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                             ", its session draws " + std::to_string(drawn.width) + "x" +
                             std::to_string(drawn.height) +
                             (poster ? " (a poster)" : " (a screen)"));
  }
  if (!differs.empty()) return refuse(shown, differs);
  std::printf("verified: the picture is what its session draws\n");
  return 0;
}

}  // namespace kd
