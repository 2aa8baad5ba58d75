// Posters for print: the frame around the diagram leaves the diagram
// exactly the plain poster, its text grows with the DPI, --poster-accuracy
// computes at its level whatever the record says, and the options a poster
// keeps in its file read back (or are refused with the reason).

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bin/poster_file.h"
#include "support/record_builder.h"

namespace kd {
namespace {

using test::diagram_record;

// The whole picture as colour indexes, row by row.
std::vector<std::uint8_t> pixels(const PosterPicture& p) {
  std::vector<std::uint8_t> all(static_cast<std::size_t>(p.width()) * p.height());
  for (int y = 0; y < p.height(); ++y) p.indexes(y, &all[static_cast<std::size_t>(y) * p.width()]);
  return all;
}

Beschreibung with_texts(Beschreibung b, const char* start, const char* end) {
  std::strcpy(b.Startwert, start);
  std::strcpy(b.Endwert, end);
  std::strcpy(b.yunten, "0.001");
  std::strcpy(b.yoben, "1");
  return b;
}

// Red pixels in the rows [y0, y1) of the picture.
int red_in_rows(const std::vector<std::uint8_t>& px, int width, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < width; ++x) n += px[static_cast<std::size_t>(y) * width + x] == 4;
  }
  return n;
}

TEST(PosterFrame, TheDiagramInsideIsThePlainPosterPixelForPixel) {
  struct Case {
    const char* what;
    Beschreibung b;
    int width, dpi;
  };
  const Case cases[] = {
      {"the classic picture", with_texts(diagram_record(2.8f, 4.0f, 500, 2), "2.8", "4"), 500, 300},
      {"a zoom, at 72 dpi",
       with_texts(diagram_record(3.8205f, 3.8604f, 500, 2, 0.126f, 0.9781f), "3.8205", "3.8604"),
       417, 72},
      {"narrower than its labels", with_texts(diagram_record(3.0f, 4.0f, 500, 1), "3", "4"), 100,
       1200},
  };
  for (const Case& c : cases) {
    const PosterPicture plain(c.b, PosterOptions{c.width, c.dpi, 0, false});
    const PosterPicture framed(c.b, PosterOptions{c.width, c.dpi, 0, true});
    const std::vector<std::uint8_t> p = pixels(plain), f = pixels(framed);
    ASSERT_GT(framed.diagram_left(), 0) << c.what;
    ASSERT_GT(framed.diagram_top(), 0) << c.what;
    ASSERT_LE(framed.diagram_left() + plain.width(), framed.width()) << c.what;
    ASSERT_LE(framed.diagram_top() + plain.height(), framed.height()) << c.what;
    int differ = 0;
    for (int y = 0; y < plain.height(); ++y) {
      for (int x = 0; x < plain.width(); ++x) {
        const std::size_t in_frame =
            static_cast<std::size_t>(y + framed.diagram_top()) * framed.width() + x +
            framed.diagram_left();
        differ += f[in_frame] != p[static_cast<std::size_t>(y) * plain.width() + x];
      }
    }
    EXPECT_EQ(differ, 0) << c.what;
    // The text is outside the diagram: in the rows below it (the r range and
    // the caption) and beside it; the edge of the margin stays white.
    const int below = framed.diagram_top() + plain.height();
    EXPECT_GT(red_in_rows(f, framed.width(), below, framed.height()), 0) << c.what;
    EXPECT_EQ(red_in_rows(f, framed.width(), 0, 1), 0) << c.what;
    EXPECT_EQ(red_in_rows(f, framed.width(), framed.height() - 1, framed.height()), 0) << c.what;
  }
}

TEST(PosterFrame, ItsTextIsSizedForThePrintersDots) {
  const Beschreibung b = with_texts(diagram_record(2.8f, 4.0f, 500, 2), "2.8", "4");
  const PosterFrame at72(b, 500, 301, 72), at300(b, 500, 301, 300), at600(b, 500, 301, 600);
  // The text is about 10 points high (a whole scale of the font comes near
  // dpi * 10 / 72 pixels), and the margins grow with it.
  for (const auto& [frame, dpi] : {std::pair{&at300, 300}, {&at600, 600}}) {
    EXPECT_NEAR(frame->text_height(), dpi * 10.0 / 72, dpi * 10.0 / 72 / 4) << dpi;
  }
  EXPECT_LT(at72.height(), at300.height());
  EXPECT_LT(at300.height(), at600.height());
  EXPECT_EQ(at300.caption(),
            std::string("r from 2.8 to 4, accuracy 2 - Kolvaro-Draw ") + KD_VERSION);
}

TEST(PosterAccuracy, ComputesAtItsLevelWhateverTheRecordSays) {
  const Beschreibung level1 = diagram_record(2.8f, 4.0f, 500, 1);
  const Beschreibung level3 = diagram_record(2.8f, 4.0f, 500, 3);
  const std::vector<std::uint8_t> asked = pixels(PosterPicture(level1, PosterOptions{300, 300, 3}));
  EXPECT_EQ(asked, pixels(PosterPicture(level3, PosterOptions{300})));
  EXPECT_NE(asked, pixels(PosterPicture(level1, PosterOptions{300})));
}

TEST(PosterAccuracy, ARecordWithoutADiagramHasNoPosterAtAnyLevel) {
  Beschreibung none{};
  EXPECT_THROW(PosterPicture(none, PosterOptions{300, 300, 4}), std::runtime_error);
}

TEST(PosterNote, ReadsBackWhatWasWritten) {
  for (const PosterOptions& o :
       {PosterOptions{2000}, PosterOptions{100, 72, 4, true}, PosterOptions{16384, 300, 0, true}}) {
    const std::string note = poster_note(o);
    const PosterOptions back = parse_poster_note(note);
    EXPECT_EQ(back.width, o.width) << note;
    EXPECT_EQ(back.accuracy, o.accuracy) << note;
    EXPECT_EQ(back.frame, o.frame) << note;
  }
  EXPECT_EQ(poster_note(PosterOptions{2000, 300, 3, true}),
            "--poster 2000 --poster-accuracy 3 --poster-frame");
}

TEST(PosterNote, ADamagedOneSaysWhat) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "no --poster width"},
      {"--poster-frame", "no --poster width"},
      {"--poster", "--poster without a sound value"},
      {"--poster 99", "--poster without a sound value"},
      {"--poster 2000 --poster-accuracy 5", "--poster-accuracy without a sound value"},
      {"--poster 2000 --poster-dpi 300", "an unknown word '--poster-dpi'"},
  };
  for (const auto& [note, why] : cases) {
    try {
      parse_poster_note(note);
      ADD_FAILURE() << "taken: " << note;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(
          std::string(e.what()).find(std::string("'Kolvaro-Draw poster' chunk is damaged: ") + why),
          std::string::npos)
          << note << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace kd
