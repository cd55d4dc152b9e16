// fontgen OUTDIR: writes hzk.bin, ziku3.bin and HZK32 into OUTDIR.
//
// The record layout is fixed by the tools (record sizes, region starts, record orders, see
// glyph.h). Inside a record: rows top to bottom, each row left to right, most significant bit
// the leftmost pixel, every row padded to whole bytes (2 bytes for 11, 12 and 16 pixels,
// 3 for 24, 4 for 32). Cells that GBK leaves unassigned, and characters a font lacks, are zero.
//
// The bitmaps come from freely licensed fonts of Debian: WenQuanYi Bitmap Song (12 and 16 px
// strikes, also used for size 11, whose hanzi ink is 11 x 11 in the 12 px strike) and Noto Sans
// CJK SC rendered in monochrome for 24 and 32. Each font and size is placed in its cell with
// one offset for all glyphs, so punctuation keeps its designed position.
//
// Options: --bitmap12 FILE, --bitmap16 FILE, --outline FILE choose other font files.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/glyph.h"

namespace {

struct Options {
  std::string out_dir;
  std::string bitmap12 = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf";
  std::string bitmap16 = "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf";
  std::string outline = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const char* outline_family = "Noto Sans CJK SC";
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

// A face at one pixel size, with the offset that centres the ink of full hanzi in the cell.
class CellFace {
 public:
  CellFace(FT_Library library, const std::string& file, const char* family, int pixels, int cell)
      : cell_(cell) {
    for (FT_Long index = 0;; ++index) {
      if (FT_New_Face(library, file.c_str(), index, &face_) != 0) Fail("cannot open font " + file);
      if (!family || std::strcmp(face_->family_name, family) == 0) break;
      const FT_Long faces = face_->num_faces;
      FT_Done_Face(face_);
      if (index + 1 >= faces) Fail(std::string("no face ") + family + " in " + file);
    }
    if (FT_Set_Pixel_Sizes(face_, 0, pixels) != 0)
      Fail("no " + std::to_string(pixels) + " px size in " + file);
    Centre();
  }
  ~CellFace() { FT_Done_Face(face_); }

  // Sets the pixels of the character into a cell of cell x cell (row-major, one byte each).
  // False when the font has no glyph for it.
  bool Draw(char32_t code, std::vector<unsigned char>* cell) const {
    const FT_UInt glyph = FT_Get_Char_Index(face_, code);
    if (glyph == 0) return false;
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
      return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = dy_ - (slot->bitmap_top - static_cast<int>(row));
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int x = dx_ + slot->bitmap_left + static_cast<int>(col);
        if (x < 0 || y < 0 || x >= cell_ || y >= cell_) continue;
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                            ? (line[col / 8] >> (7 - col % 8)) & 1
                            : line[col] >= 128;
        if (on) (*cell)[static_cast<size_t>(y) * cell_ + x] = 1;
      }
    }
    return true;
  }

 private:
  // One offset for the whole face: the combined ink box of a few full hanzi, centred.
  void Centre() {
    int left = 1 << 20, right = -(1 << 20), top = -(1 << 20), bottom = 1 << 20;
    for (char32_t code : {U'国', U'永', U'龍', U'中', U'一', U'晶'}) {
      const FT_UInt glyph = FT_Get_Char_Index(face_, code);
      if (glyph == 0 ||
          FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
        continue;
      const FT_GlyphSlot slot = face_->glyph;
      left = std::min(left, slot->bitmap_left);
      right = std::max(right, slot->bitmap_left + static_cast<int>(slot->bitmap.width));
      top = std::max(top, slot->bitmap_top);
      bottom = std::min(bottom, slot->bitmap_top - static_cast<int>(slot->bitmap.rows));
    }
    if (right < left) Fail("the font has none of the sample hanzi");
    dx_ = (cell_ - (right - left)) / 2 - left;
    dy_ = (cell_ - (top - bottom)) / 2 + top;
  }

  FT_Face face_ = nullptr;
  int cell_;
  int dx_ = 0, dy_ = 0;  // cell column of pen x 0, cell row of baseline y 0
};

// Unicode of a GBK double-byte cell, 0 where GBK assigns none.
char32_t UnicodeOf(iconv_t cd, unsigned lead, unsigned trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8];
  char* in_p = in;
  char* out_p = reinterpret_cast<char*>(out);
  size_t in_left = 2, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) return 0;
  if (sizeof out - out_left != 4) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

// Packs a cell into a record: rows of whole bytes, most significant bit leftmost.
void Pack(const std::vector<unsigned char>& cell, int pixels, int record_bytes,
          unsigned char* record) {
  const int row_bytes = record_bytes / pixels;
  for (int y = 0; y < pixels; ++y)
    for (int x = 0; x < pixels; ++x)
      if (cell[static_cast<size_t>(y) * pixels + x])
        record[y * row_bytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

struct FontFile {
  const char* name;
  std::vector<unsigned char> bytes;
};

void WriteOut(const std::string& dir, const FontFile& file) {
  const std::string path = dir + "/" + file.name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) != file.bytes.size() ||
      std::fclose(f) != 0)
    Fail("cannot write " + path);
}

void Generate(FT_Library library, const Options& options);

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--bitmap12" && i + 1 < argc)
      options.bitmap12 = argv[++i];
    else if (arg == "--bitmap16" && i + 1 < argc)
      options.bitmap16 = argv[++i];
    else if (arg == "--outline" && i + 1 < argc)
      options.outline = argv[++i];
    else if (options.out_dir.empty() && arg[0] != '-')
      options.out_dir = arg;
    else
      Fail("usage: fontgen OUTDIR [--bitmap12 FILE] [--bitmap16 FILE] [--outline FILE]");
  }
  if (options.out_dir.empty()) Fail("usage: fontgen OUTDIR");

  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  Generate(library, options);
  FT_Done_FreeType(library);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("fontgen: %.2f s\n", seconds);
  return 0;
}

namespace {

void Generate(FT_Library library, const Options& options) {
  iconv_t cd = iconv_open("UTF-32LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail("no CP936 conversion");

  const CellFace face11(library, options.bitmap12, nullptr, 12, 11);
  const CellFace face12(library, options.bitmap12, nullptr, 12, 12);
  const CellFace face16(library, options.bitmap16, nullptr, 16, 16);
  const CellFace face24(library, options.outline, options.outline_family, 24, 24);
  const CellFace face32(library, options.outline, options.outline_family, 32, 32);
  const CellFace* faces[] = {&face11, &face12, &face16, &face24, &face32};

  // File lengths: each file ends with the last record its order can address.
  FontFile hzk{"hzk.bin", std::vector<unsigned char>(126u * 191 * 22)};
  FontFile ziku{"ziku3.bin", std::vector<unsigned char>(2048990u + 22046u * 72)};
  FontFile hzk32{"HZK32", std::vector<unsigned char>(94u * 94 * 128)};
  FontFile* files[] = {&hzk, &ziku, &ziku, &ziku, &hzk32};

  long drawn = 0, missing = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const char32_t code = UnicodeOf(cd, lead, trail);
      if (code == 0) continue;
      for (int s = 0; s < 5; ++s) {
        const GlyphSize& size = kGlyphSizes[s];
        const long long offset = RecordOffset(size, ZikuRule::kFiveZone, lead, trail);
        std::vector<unsigned char>& bytes = files[s]->bytes;
        if (offset < 0 || offset + size.record_bytes > static_cast<long long>(bytes.size()))
          continue;  // not a cell of this file (HZK32 holds only the GB2312 grid)
        if (size.order == RecordOrder::kGb2312Grid && trail < 0xA1) continue;
        std::vector<unsigned char> cell(static_cast<size_t>(size.size) * size.size);
        if (!faces[s]->Draw(code, &cell)) {
          ++missing;
          continue;
        }
        Pack(cell, size.size, size.record_bytes, &bytes[static_cast<size_t>(offset)]);
        ++drawn;
      }
    }
  }
  iconv_close(cd);

  for (const FontFile* file : {&hzk, &ziku, &hzk32}) WriteOut(options.out_dir, *file);
  std::printf("fontgen: %ld records drawn, %ld records left empty (character not in the font)\n",
              drawn, missing);
}

}  // namespace
