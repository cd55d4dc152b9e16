/* Host check of the glyph drawing: record layout of every size, the placement of later
 * characters, cell replacement and clipping at all four edges (built with the address
 * sanitizer, so a write outside the frame fails the run). */
#include <stdio.h>
#include <string.h>

#include "display.h"

static int failures;

#define EXPECT(cond)                                                  \
  do {                                                                \
    if (!(cond)) {                                                    \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

static int set_pixels(void) {
  int n = 0;
  for (int y = 0; y < DISPLAY_HEIGHT; ++y)
    for (int x = 0; x < DISPLAY_WIDTH; ++x) n += display_pixel(x, y);
  return n;
}

int main(void) {
  uint8_t glyph[2 * 128];

  /* 12: rows of two bytes; pixel (col 10, row 3) is byte 7, bit 5. */
  display_clear();
  memset(glyph, 0, sizeof glyph);
  glyph[7] = 0x20;
  draw_hanzi_12(1, glyph, 5, 9);
  EXPECT(display_pixel(5 + 10, 9 + 3) == 1);
  EXPECT(set_pixels() == 1);

  /* 16: the second record is drawn 16 pixels to the right. */
  display_clear();
  memset(glyph, 0, sizeof glyph);
  glyph[0] = 0x80;      /* first character, top left */
  glyph[32 + 31] = 0x01; /* second character, bottom right */
  draw_hanzi_16(2, glyph, 3, 4);
  EXPECT(display_pixel(3, 4) == 1);
  EXPECT(display_pixel(3 + 16 + 15, 4 + 15) == 1);
  EXPECT(set_pixels() == 2);

  /* 24: rows of three bytes; the last byte is the bottom right pixel. */
  display_clear();
  memset(glyph, 0, sizeof glyph);
  glyph[71] = 0x01;
  glyph[1] = 0x80; /* col 8, row 0 */
  draw_hanzi_24(1, glyph, 0, 0);
  EXPECT(display_pixel(23, 23) == 1);
  EXPECT(display_pixel(8, 0) == 1);
  EXPECT(set_pixels() == 2);

  /* 32: rows of four bytes. */
  display_clear();
  memset(glyph, 0, sizeof glyph);
  glyph[3] = 0x01;   /* col 31, row 0 */
  glyph[124] = 0x80; /* col 0, row 31 */
  draw_hanzi_32(1, glyph, 64, 32);
  EXPECT(display_pixel(64 + 31, 32) == 1);
  EXPECT(display_pixel(64, 32 + 31) == 1);
  EXPECT(set_pixels() == 2);

  /* A character replaces its whole cell and nothing outside it. */
  memset(display_frame, 0xFF, sizeof display_frame);
  memset(glyph, 0, sizeof glyph);
  glyph[0] = 0x80;
  draw_hanzi_16(1, glyph, 8, 8);
  EXPECT(set_pixels() == DISPLAY_WIDTH * DISPLAY_HEIGHT - 16 * 16 + 1);
  EXPECT(display_pixel(8, 8) == 1 && display_pixel(9, 8) == 0 && display_pixel(23, 23) == 0);
  EXPECT(display_pixel(7, 8) == 1 && display_pixel(24, 8) == 1 && display_pixel(8, 24) == 1);

  /* Clipping: a full 32-pixel block hanging over each edge keeps only its inside part. */
  memset(glyph, 0xFF, sizeof glyph);
  display_clear();
  draw_hanzi_32(2, glyph, DISPLAY_WIDTH - 40, DISPLAY_HEIGHT - 20);
  EXPECT(set_pixels() == 40 * 20);
  display_clear();
  draw_hanzi_32(1, glyph, -20, -25);
  EXPECT(set_pixels() == 12 * 7);
  EXPECT(display_pixel(11, 6) == 1 && display_pixel(12, 6) == 0);
  display_clear();
  draw_hanzi_16(1, glyph, DISPLAY_WIDTH, 0);
  draw_hanzi_16(1, glyph, 0, DISPLAY_HEIGHT);
  draw_hanzi_16(1, glyph, -16, -16);
  draw_hanzi_16(1, NULL, 0, 0);
  draw_hanzi_16(-3, glyph, 0, 0);
  EXPECT(set_pixels() == 0);

  if (failures) {
    fprintf(stderr, "display: %d check(s) failed\n", failures);
    return 1;
  }
  return 0;
}
