/* The display calls of asr_display.h. The frame and the drawing at a place are the boards'
 * common display code, built here under this board's names: draw_hanzi_NN are the
 * calls at the text cursor on this board, and display_clear also moves the cursor home. */
#define draw_hanzi_12 display_glyphs_12
#define draw_hanzi_16 display_glyphs_16
#define draw_hanzi_24 display_glyphs_24
#define draw_hanzi_32 display_glyphs_32
#define display_clear display_erase
#include "display.c"
#undef draw_hanzi_12
#undef draw_hanzi_16
#undef draw_hanzi_24
#undef draw_hanzi_32
#undef display_clear

#include "asr_display.h"

/* The top left corner of the next character at the cursor. */
static int cursor_x, cursor_y;

void display_cursor(int x, int y) {
  cursor_x = x;
  cursor_y = y;
}

void display_clear(void) {
  display_erase();
  display_cursor(0, 0);
}

static void draw_at_cursor(void (*draw)(int, const uint8_t *, int, int), int size, int count,
                           const uint8_t *glyphs) {
  if (!glyphs) return;
  const int record_bytes = size * ((size + 7) / 8);
  for (; count > 0; --count, glyphs += record_bytes) {
    if (cursor_x + size > DISPLAY_WIDTH) {
      cursor_x = 0;
      if (cursor_y < DISPLAY_HEIGHT) cursor_y += size;
    }
    if (cursor_y >= DISPLAY_HEIGHT) return;
    draw(1, glyphs, cursor_x, cursor_y);
    cursor_x += size;
  }
}

void draw_hanzi_12(int count, const uint8_t *glyphs) {
  draw_at_cursor(display_glyphs_12, 12, count, glyphs);
}
void draw_hanzi_16(int count, const uint8_t *glyphs) {
  draw_at_cursor(display_glyphs_16, 16, count, glyphs);
}
void draw_hanzi_24(int count, const uint8_t *glyphs) {
  draw_at_cursor(display_glyphs_24, 24, count, glyphs);
}
void draw_hanzi_32(int count, const uint8_t *glyphs) {
  draw_at_cursor(display_glyphs_32, 32, count, glyphs);
}
