#include "core/glyph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_util.h"

namespace {

const GlyphSize& Size(int size) {
  for (const GlyphSize& s : kGlyphSizes)
    if (s.size == size) return s;
  throw std::logic_error("no such size");
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(HexEncode, WritesTwoUpperCaseDigitsPerByteAndNoTerminator) {
  const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0xC4};
  char out[16];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(HexEncode(bytes, out, 5), 5);
  EXPECT_EQ(std::string(out, 11), "000FA5FFC4#");
  EXPECT_EQ(HexEncode(bytes, out, 0), 0);
  EXPECT_EQ(HexEncode(bytes, out, -3), 0);
  EXPECT_EQ(out[0], '0');  // nothing written for a count that is not positive
}

// The offsets of single characters under every rule, and the bytes the emitters copy from
// there. hanzi16/hanzi24 are the multiplied-out forms of the hanzi-zone rule.
struct OffsetCase {
  const char* what;
  unsigned char lead, trail;
  long long hzk, five12, five16, five24, hanzi12, hzk32;
};
const OffsetCase kOffsetCases[] = {
    {"ni (you)", 0xC4, 0xE3, 285120, 677070, 1230046, 2263838, 677070, 429568},
    {"hao (good)", 0xBA, 0xC3, 242396, 653742, 1198942, 2193854, 653742, 305152},
    {"full-width comma", 0xA3, 0xAC, 145244, 610230, 1140926, 2063318, 601302, 25472},
    {"ideographic zero", 0xA9, 0x96, 169972, 630102, 1167422, 2122934, 614310, 94848},
    {"rare GBK/3", 0x81, 0x40, 0, 792798, 1384350, 2611022, 522006, -1},
    {"rare GBK/4", 0xE0, 0x61, 399916, 1063926, 1745854, 3424406, 737118, 749824},
};

class GlyphFonts : public ::testing::Test {
 protected:
  void SetUp() override { WriteFontFixtures(); }
  ScratchFolder folder_;
};

TEST_F(GlyphFonts, OffsetsAndRecordsOfSingleCharacters) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.what);
    const long long hanzi16 = 32LL * (94 * c.lead + c.trail) + 633214;
    const long long hanzi24 = 72LL * (94 * c.lead + c.trail) + 920966;
    struct {
      int size;
      const GlyphDialect& dialect;
      long long offset;
    } const lookups[] = {
        {11, kStc8Glyphs, c.hzk},    {11, kRiscvGlyphs, c.hzk},   {12, kStc8Glyphs, c.five12},
        {16, kStc8Glyphs, c.five16}, {24, kStc8Glyphs, c.five24}, {12, kRiscvGlyphs, c.hanzi12},
        {16, kRiscvGlyphs, hanzi16}, {24, kRiscvGlyphs, hanzi24}, {32, kStc8Glyphs, c.hzk32},
        {32, kRiscvGlyphs, c.hzk32},
    };
    for (const auto& l : lookups) {
      SCOPED_TRACE("size " + std::to_string(l.size) + " " + l.dialect.declaration_prefix);
      const GlyphSize& size = Size(l.size);
      EXPECT_EQ(RecordOffset(size, l.dialect.ziku_rule, c.lead, c.trail), l.offset);
      const unsigned char text[] = {c.lead, c.trail};
      const std::string array = GlyphArray(l.dialect, size, "x", text, 2);
      EXPECT_EQ(array, std::string(l.dialect.declaration_prefix) + "x[" +
                           std::to_string(size.elements_per_byte * 2) + "]={" +
                           FixtureEntries(l.offset, size.record_bytes) + "};");
    }
  }
}

TEST_F(GlyphFonts, ArrayTextOfTheFiveEmitters) {
  const std::string ni_hao = "\xC4\xE3\xBA\xC3";
  EXPECT_EQ(GlyphArray16(kStc8Glyphs, "hz16_C4E3BAC3", Bytes(ni_hao), 4),
            "code unsigned char hz16_C4E3BAC3[64]={" + FixtureEntries(1230046, 32) +
                FixtureEntries(1198942, 32) + "};");
  EXPECT_EQ(GlyphArray11(kRiscvGlyphs, "hz11_C4E3", Bytes(ni_hao), 2),
            "const uint8_t hz11_C4E3[22]={" + FixtureEntries(285120, 22) + "};");
  EXPECT_EQ(GlyphArray24(kRiscvGlyphs, "a", Bytes(ni_hao), 2),
            "const uint8_t a[72]={" + FixtureEntries(2263838, 72) + "};");
  EXPECT_EQ(GlyphArray32(kStc8Glyphs, "b", Bytes(ni_hao), 4),
            "code unsigned char b[256]={" + FixtureEntries(429568, 128) +
                FixtureEntries(305152, 128) + "};");
  // An empty text still declares its (zero) length; an odd length declares every byte
  // but yields only the whole pairs.
  EXPECT_EQ(GlyphArray12(kRiscvGlyphs, "hz12_", Bytes(""), 0), "const uint8_t hz12_[0]={};");
  const std::string five = "\xC4\xE3\xBA\xC3\xC4";
  EXPECT_EQ(GlyphArray12(kStc8Glyphs, "c", Bytes(five), 5), "code unsigned char c[60]={" +
                                                                FixtureEntries(677070, 24) +
                                                                FixtureEntries(653742, 24) + "};");
}

// The length the preparation works out before it builds an array is the array's.
TEST_F(GlyphFonts, ArrayLengthIsKnownBeforehand) {
  const std::string text = "\xC4\xE3\xBA\xC3\xC4\xE3\xBA";
  for (const GlyphDialect* dialect : {&kStc8Glyphs, &kRiscvGlyphs}) {
    for (const GlyphSize& size : kGlyphSizes) {
      for (int n : {0, 1, 2, 5, 7}) {
        SCOPED_TRACE(std::to_string(size.size) + " px, " + std::to_string(n) + " bytes");
        const std::string name = "hz_" + std::string(static_cast<size_t>(n) * 2, 'A');
        EXPECT_EQ(GlyphArrayLength(*dialect, size, name.size(), n),
                  GlyphArray(*dialect, size, name, Bytes(text), n).size());
      }
    }
  }
}

TEST(FiveZone, UnusedTrail7FLandsOnTheRecordOf80) {
  for (unsigned lead : {0xA8u, 0x81u, 0x95u, 0xAAu, 0xFEu}) {
    SCOPED_TRACE(lead);
    EXPECT_EQ(RecordOffset(Size(16), ZikuRule::kFiveZone, lead, 0x7F),
              RecordOffset(Size(16), ZikuRule::kFiveZone, lead, 0x80));
    EXPECT_NE(RecordOffset(Size(16), ZikuRule::kFiveZone, lead, 0x80), -1);
  }
}

TEST_F(GlyphFonts, MissingRecordsBecomeZerosAndKeepTheirPlace) {
  // User-defined areas, a symbol lead with a low trail, and ASCII meet none of the five tests.
  const std::string no_zone[] = {"\xAA\xA1", "\xF8\xA1", "\xA1\x40", "AB"};
  for (const std::string& pair : no_zone) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(RecordOffset(Size(12), ZikuRule::kFiveZone, Bytes(pair)[0], Bytes(pair)[1]), -1);
    const std::string text = "\xC4\xE3" + pair + "\xBA\xC3";
    EXPECT_EQ(GlyphArray12(kStc8Glyphs, "n", Bytes(text), 6),
              "code unsigned char n[72]={" + FixtureEntries(677070, 24) + FixtureEntries(-1, 24) +
                  FixtureEntries(653742, 24) + "};");
  }
  // The GB2312 grid of HZK32 starts at lead 0xA1: 0x81 0x40 lies before the file.
  EXPECT_EQ(GlyphArray32(kRiscvGlyphs, "m", Bytes("\x81\x40"), 2),
            "const uint8_t m[128]={" + FixtureEntries(-1, 128) + "};");
}

// A record that the rule places in the file but that the file cannot give is a font problem:
// the caller learns of it, and that record and all after it are zeros.
TEST_F(GlyphFonts, RecordsPastTheEndOfTheFileAreUnreadable) {
  // Cut HZK32 in the middle of the record of hao: that record and every later one is absent.
  std::filesystem::resize_file("HZK32", 305152 + 100);
  const std::string text = "\xC4\xE3\xBA\xC3\xA3\xAC";
  bool unreadable = false;
  EXPECT_EQ(GlyphArray(kStc8Glyphs, Size(32), "p", Bytes(text), 6, &unreadable),
            "code unsigned char p[384]={" + FixtureEntries(-1, 128) + FixtureEntries(-1, 128) +
                FixtureEntries(-1, 128) + "};");
  EXPECT_TRUE(unreadable);
  // The comma alone lies wholly inside the cut file.
  unreadable = false;
  EXPECT_EQ(GlyphArray(kStc8Glyphs, Size(32), "c", Bytes(text.substr(4)), 2, &unreadable),
            "code unsigned char c[128]={" + FixtureEntries(25472, 128) + "};");
  EXPECT_FALSE(unreadable);
}

// A font file is needed only for a record to read: pairs without a record under the rule and
// empty texts make their arrays without it.
TEST(GlyphNoFonts, UnopenableFontIsUnreadableOnlyWhenARecordIsRead) {
  ScratchFolder empty;
  bool unreadable = false;
  EXPECT_EQ(GlyphArray(kRiscvGlyphs, Size(16), "q", Bytes("\xC4\xE3\xBA\xC3"), 4, &unreadable),
            "const uint8_t q[64]={" + FixtureEntries(-1, 32) + FixtureEntries(-1, 32) + "};");
  EXPECT_TRUE(unreadable);
  const struct {
    const GlyphDialect& dialect;
    int size;
    std::string text;
  } no_read[] = {
      {kStc8Glyphs, 12, ""},
      {kStc8Glyphs, 16, "AB"},         // ASCII: in none of the five zones
      {kRiscvGlyphs, 32, "\x81\x40"},  // before the start of HZK32
      {kRiscvGlyphs, 11, "ab"},        // before the start of hzk.bin
  };
  for (const auto& c : no_read) {
    SCOPED_TRACE(std::to_string(c.size) + " px: " + c.text);
    unreadable = false;
    const int n = static_cast<int>(c.text.size());
    const std::string array =
        GlyphArray(c.dialect, Size(c.size), "r", Bytes(c.text), n, &unreadable);
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(array, std::string(c.dialect.declaration_prefix) + "r[" +
                         std::to_string(Size(c.size).elements_per_byte * n) + "]={" +
                         FixtureEntries(-1, Size(c.size).record_bytes * (n / 2)) + "};");
  }
}

}  // namespace
