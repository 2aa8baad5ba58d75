// The web page's links: base64url as RFC 4648 section 5 has it, and a raw
// DEFLATE stream that inflates back to the script's very bytes.

#include "bin/script_link.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bin/base64url.h"

namespace kd {
namespace {

// Checks links by undoing them: the base64url text is decoded and the bytes inflated by helpers
// kept here, and the result must equal the script byte for byte. The encoder is also held to fixed
// vectors, because a round trip alone would not notice an error shared by both directions. The
// last tests cover how a link joins the site's address and the exact length limit.
std::string encoded(std::string_view text) {
  return base64url({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The reverse, written out separately from the encoder under test.
std::vector<std::uint8_t> decoded(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    ADD_FAILURE() << "not a base64url digit: " << c;
    return 0;
  };
  // Digits add six bits each, and a byte leaves once eight are held. For "Zg", 25 and 32 make 1632
  // in 12 bits; shifted right by 4 that is 102, "f", and the last 4 bits are dropped.
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    bits = (bits << 6) | static_cast<std::uint32_t>(value(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

std::string inflated(const std::vector<std::uint8_t>& raw) {
  z_stream z{};
  // Negative window bits select raw DEFLATE, without a zlib header or checksum.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(1 << 20, '\0');
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call reaches the stream's end only if all output fits; the longest script
  // here, under 40 KB, is well within the 1 MiB buffer.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST(Base64Url, FollowsTheRfcVectorsWithoutPadding) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.in), c.out) << c.in;
}

TEST(Base64Url, UsesMinusAndUnderscoreWherePlainBase64HasPlusAndSlash) {
  // The first three bytes split into the six-bit values 62, 63, 62, 63, the two digits that differ
  // from plain base64; the fourth leaves a tail of two digits.
  const std::uint8_t bytes[] = {0xFB, 0xFF, 0xBF, 0x3E};
  EXPECT_EQ(base64url(bytes), "-_-_Pg");
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(decoded(base64url(all)), all);
}

TEST(ScriptLink, InflatesBackToTheScriptsBytes) {
  std::string long_script;
  for (int i = 0; i < 2000; ++i)
    long_script += "move " + std::to_string(i % 640) + " 100\nwait 7\n";
  for (const std::string& script :
       {std::string(), std::string("key Return\ntype 2.8\nkey Return\n"),
        std::string("# Grüße, \xE2\x80\x94 UTF-8\r\nclick 567 357\n"),
        // Not UTF-8: Latin-1, a lone continuation byte, a NUL, a UTF-16 mark.
        std::string("type 2.\xFF"
                    "8\n# Gr\xFC\xDF"
                    "e \x80\n") +
            std::string(1, '\0') + "\xFF\xFEk",
        long_script}) {
    const std::string link = script_link(script, "http://127.0.0.1:8640/");
    const std::string prefix = "http://127.0.0.1:8640/#script=";
    // Asserted, since the substr below would throw on a link shorter than the prefix.
    ASSERT_EQ(link.substr(0, prefix.size()), prefix);
    const std::string payload = link.substr(prefix.size());
    EXPECT_EQ(payload.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(inflated(decoded(payload)), script);
  }
  // A long script of repeated lines is much shorter as a link.
  EXPECT_LT(script_link(long_script, "").size(), long_script.size() / 10);
}

TEST(ScriptLink, ReplacesAFragmentTheSiteHas) {
  // A result of 0 from rfind with position 0 means the link starts with that text.
  EXPECT_EQ(script_link("", "https://a.example/x/index.html#old")
                .rfind("https://a.example/x/index.html#script=", 0),
            0u);
  EXPECT_EQ(script_link("", kDefaultSite).rfind(kDefaultSite, 0), 0u);
}

TEST(ScriptLink, IsTooLongOnlyPastWhatBrowsersOpen) {
  const std::string site = "http://127.0.0.1:8640/#script=";
  // Padded to exactly the limit, which still gives an empty reason; one character more must give a
  // text.
  EXPECT_EQ(link_too_long(site + std::string(kMaxLinkChars - site.size(), 'A')), "");
  const std::string why = link_too_long(site + std::string(kMaxLinkChars - site.size() + 1, 'A'));
  EXPECT_NE(why.find("would have 1048573 characters"), std::string::npos) << why;
  EXPECT_NE(why.find("at most 1048572"), std::string::npos) << why;
  EXPECT_NE(why.find("share the script file instead"), std::string::npos) << why;
}

}  // namespace
}  // namespace kd
