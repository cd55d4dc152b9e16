// Draws the tools' icon, a white programming block on a blue rounded square with a green
// board edge, and writes it as a Windows icon file holding 32 x 32 and 16 x 16 images
// (32-bit colour with an AND mask). Run once by hand; the icon file is kept in the repo:
//   make_icon lumo.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// Coverage of the picture at (x, y) in a 1 x 1 square, y downwards.
Rgba Picture(double x, double y) {
  const Rgba clear{0, 0, 0, 0}, blue{0x2A, 0x6F, 0xDB, 255}, white{255, 255, 255, 255},
      green{0x3C, 0xB3, 0x71, 255};
  // Rounded square.
  const double r = 0.18;
  const double cx = std::fmin(std::fmax(x, r), 1 - r), cy = std::fmin(std::fmax(y, r), 1 - r);
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return clear;
  // A block with a tab on top and a notch below, like a puzzle piece of code.
  const bool body = x > 0.2 && x < 0.8 && y > 0.3 && y < 0.62;
  const bool tab = x > 0.32 && x < 0.46 && y > 0.22 && y <= 0.3;
  const bool notch = x > 0.32 && x < 0.46 && y >= 0.54 && y < 0.62;
  if ((body && !notch) || tab) return white;
  // The board's edge connector.
  if (y > 0.72 && y < 0.84 && x > 0.18 && x < 0.82 && std::fmod((x - 0.18) * 10, 1.0) < 0.6)
    return green;
  return blue;
}

// One image: BITMAPINFOHEADER, BGRA rows bottom up, then the AND mask (rows of 32 bits).
std::vector<uint8_t> Image(int size) {
  std::vector<uint8_t> out;
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&out](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put32(40);
  put32(static_cast<uint32_t>(size));
  put32(static_cast<uint32_t>(size * 2));  // colour and mask
  put16(1);
  put16(32);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  std::vector<Rgba> pixels(static_cast<size_t>(size * size));
  const int samples = 4;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Rgba c =
              Picture((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      Rgba& p = pixels[static_cast<size_t>(py * size + px)];
      p.a = static_cast<uint8_t>(a / (samples * samples) + 0.5);
      p.r = a > 0 ? static_cast<uint8_t>(r / a + 0.5) : 0;
      p.g = a > 0 ? static_cast<uint8_t>(g / a + 0.5) : 0;
      p.b = a > 0 ? static_cast<uint8_t>(b / a + 0.5) : 0;
    }
  }
  for (int py = size - 1; py >= 0; --py) {
    for (int px = 0; px < size; ++px) {
      const Rgba& p = pixels[static_cast<size_t>(py * size + px)];
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
      out.push_back(p.a);
    }
  }
  const int mask_row = ((size + 31) / 32) * 4;
  for (int py = size - 1; py >= 0; --py) {
    std::vector<uint8_t> row(static_cast<size_t>(mask_row), 0);
    for (int px = 0; px < size; ++px)
      if (pixels[static_cast<size_t>(py * size + px)].a < 128)
        row[static_cast<size_t>(px / 8)] |= static_cast<uint8_t>(0x80 >> (px % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FILE.ico\n");
    return 2;
  }
  const int sizes[] = {32, 16};
  std::vector<std::vector<uint8_t>> images;
  for (int s : sizes) images.push_back(Image(s));
  std::vector<uint8_t> file = {0, 0, 1, 0, 2, 0};
  uint32_t offset = 6 + 16 * 2;
  for (size_t i = 0; i < images.size(); ++i) {
    const uint8_t entry[16] = {static_cast<uint8_t>(sizes[i]),
                               static_cast<uint8_t>(sizes[i]),
                               0,
                               0,
                               1,
                               0,
                               32,
                               0,
                               static_cast<uint8_t>(images[i].size()),
                               static_cast<uint8_t>(images[i].size() >> 8),
                               static_cast<uint8_t>(images[i].size() >> 16),
                               0,
                               static_cast<uint8_t>(offset),
                               static_cast<uint8_t>(offset >> 8),
                               static_cast<uint8_t>(offset >> 16),
                               0};
    file.insert(file.end(), entry, entry + 16);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
