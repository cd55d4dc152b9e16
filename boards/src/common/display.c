/* Frame memory of the display and the glyph drawing calls; the layout is described in
 * display.h. */
#include "display.h"

uint8_t display_frame[DISPLAY_HEIGHT][DISPLAY_WIDTH / 8];

void display_clear(void) {
  for (int row = 0; row < DISPLAY_HEIGHT; ++row)
    for (int col = 0; col < DISPLAY_WIDTH / 8; ++col) display_frame[row][col] = 0;
}

int display_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= DISPLAY_WIDTH || y >= DISPLAY_HEIGHT) return 0;
  return (display_frame[y][x >> 3] >> (7 - (x & 7))) & 1;
}

static void put_pixel(int x, int y, int on) {
  if (x < 0 || y < 0 || x >= DISPLAY_WIDTH || y >= DISPLAY_HEIGHT) return;
  const uint8_t mask = (uint8_t)(0x80u >> (x & 7));
  if (on)
    display_frame[y][x >> 3] |= mask;
  else
    display_frame[y][x >> 3] &= (uint8_t)~mask;
}

/* Draws count records of the given square size, side by side from (x, y). */
static void draw_glyphs(int size, int count, const uint8_t *glyphs, int x, int y) {
  if (!glyphs) return;
  const int row_bytes = (size + 7) / 8;
  const int record_bytes = size * row_bytes;
  for (int i = 0; i < count; ++i) {
    const uint8_t *record = glyphs + i * record_bytes;
    const int left = x + i * size;
    if (left >= DISPLAY_WIDTH) return; /* this and every later character lie to the right */
    for (int row = 0; row < size; ++row)
      for (int col = 0; col < size; ++col) {
        const uint8_t byte = record[row * row_bytes + (col >> 3)];
        put_pixel(left + col, y + row, (byte >> (7 - (col & 7))) & 1);
      }
  }
}

void draw_hanzi_12(int count, const uint8_t *glyphs, int x, int y) {
  draw_glyphs(12, count, glyphs, x, y);
}
void draw_hanzi_16(int count, const uint8_t *glyphs, int x, int y) {
  draw_glyphs(16, count, glyphs, x, y);
}
void draw_hanzi_24(int count, const uint8_t *glyphs, int x, int y) {
  draw_glyphs(24, count, glyphs, x, y);
}
void draw_hanzi_32(int count, const uint8_t *glyphs, int x, int y) {
  draw_glyphs(32, count, glyphs, x, y);
}
