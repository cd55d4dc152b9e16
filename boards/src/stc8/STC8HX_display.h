/* Frames of the board's two displays and the Chinese-text calls that draw into them;
 * included by STC8HX.h.
 *
 * display_frame is the 128 x 64 panel, badge_frame the 44 x 11 LED badge. Both are kept in
 * XRAM one bit per pixel, row after row, the leftmost pixel of a byte in its most
 * significant bit; a row of the badge is 6 bytes, and its last 4 bits stay clear. A
 * display driver sends the frames out; these calls only change them.
 *
 * A glyph record is `size` rows of ceil(size / 8) bytes, most significant bit leftmost:
 * 22, 24, 32, 72 and 128 bytes for the sizes 11, 12, 16, 24 and 32. The records of one
 * text follow each other in the array. A character replaces its whole size x size cell, set
 * and cleared pixels alike; its rows below the frame are left out.
 *
 * show_font12/16/24/32 write at the text cursor of the panel, which starts at the top left
 * corner and moves right by the size of each character. A character that would cross the
 * right edge goes to the start of the next line instead, `size` rows further down; below
 * the panel nothing more is drawn until display_cursor or display_clear moves the cursor
 * back. BadgeDisplay_hzs replaces the badge's text: its characters stand side by side from
 * the left edge, as many as fit (four whole ones). */
#ifndef STC8HX_DISPLAY_H_
#define STC8HX_DISPLAY_H_

#define DISPLAY_WIDTH 128
#define DISPLAY_HEIGHT 64
#define BADGE_WIDTH 44
#define BADGE_HEIGHT 11

__xdata unsigned char display_frame[DISPLAY_HEIGHT][DISPLAY_WIDTH / 8];
__xdata unsigned char badge_frame[BADGE_HEIGHT][(BADGE_WIDTH + 7) / 8];

/* The panel's text cursor: the top left corner of the next character. */
unsigned char display_x, display_y;

struct board_frame {
  __xdata unsigned char *bits;
  unsigned char row_bytes;
  unsigned char height; /* rows */
};

static __code const struct board_frame board_panel = {
    &display_frame[0][0], DISPLAY_WIDTH / 8, DISPLAY_HEIGHT};
static __code const struct board_frame board_badge = {
    &badge_frame[0][0], (BADGE_WIDTH + 7) / 8, BADGE_HEIGHT};

/* Sets the pixels of mask in line[index] to those of bits (which has none outside mask). */
#define BOARD_MERGE(line, index, bits, mask) \
  ((line)[index] = (unsigned char)(((line)[index] & (unsigned char)~(mask)) | (bits)))

/* Draws one size x size record with its top left corner at (x, y). The callers keep the
 * cell within the frame's width; rows below the frame are left out. */
static void board_put_glyph(__code const struct board_frame *frame, unsigned char x,
                            unsigned char y, unsigned char size,
                            __code const unsigned char *record) {
  const unsigned char row_bytes = (unsigned char)((size + 7) >> 3);
  unsigned char row, j;
  for (row = 0; row < size; ++row, record += row_bytes) {
    const unsigned char fy = (unsigned char)(y + row);
    __xdata unsigned char *line;
    if (fy >= frame->height) return;
    line = frame->bits + (unsigned int)fy * frame->row_bytes;
    for (j = 0; j < row_bytes; ++j) {
      /* Byte j holds the record's columns 8j to 8j + 7, of which size - 8j are pixels. */
      const unsigned char left = (unsigned char)(size - (j << 3));
      const unsigned char mask = left >= 8 ? 0xFF : (unsigned char)(0xFF << (8 - left));
      const unsigned char bits = record[j] & mask;
      const unsigned char col = (unsigned char)(x + (j << 3));
      const unsigned char shift = col & 7;
      /* Off a byte boundary the pixels spread over two frame bytes. The second one is
       * touched only when pixels fall into it: at the right edge it is not the row's. */
      const unsigned char spill = (unsigned char)(mask << (8 - shift));
      BOARD_MERGE(line, col >> 3, bits >> shift, mask >> shift);
      if (spill) BOARD_MERGE(line, (col >> 3) + 1, (unsigned char)(bits << (8 - shift)), spill);
    }
  }
}

static void board_show(unsigned char size, unsigned char count, __code unsigned char *glyphs) {
  const unsigned char record_bytes = (unsigned char)(size * ((size + 7) >> 3));
  for (; count != 0; --count, glyphs += record_bytes) {
    if (display_x + size > DISPLAY_WIDTH) {
      display_x = 0;
      if (display_y < DISPLAY_HEIGHT) display_y += size;
    }
    if (display_y >= DISPLAY_HEIGHT) return;
    board_put_glyph(&board_panel, display_x, display_y, size, glyphs);
    display_x += size;
  }
}

void display_cursor(unsigned char x, unsigned char y) {
  display_x = x;
  display_y = y;
}

void display_clear(void) {
  __xdata unsigned char *p = &display_frame[0][0];
  unsigned int n;
  for (n = 0; n < sizeof display_frame; ++n) *p++ = 0;
  display_cursor(0, 0);
}

void show_font12(unsigned char count, __code unsigned char *glyphs) { board_show(12, count, glyphs); }
void show_font16(unsigned char count, __code unsigned char *glyphs) { board_show(16, count, glyphs); }
void show_font24(unsigned char count, __code unsigned char *glyphs) { board_show(24, count, glyphs); }
void show_font32(unsigned char count, __code unsigned char *glyphs) { board_show(32, count, glyphs); }

void BadgeDisplay_hzs(unsigned char count, __code unsigned char *glyphs) {
  __xdata unsigned char *p = &badge_frame[0][0];
  unsigned char x;
  for (x = 0; x < sizeof badge_frame; ++x) *p++ = 0;
  for (x = 0; count != 0 && x + 11 <= BADGE_WIDTH; --count, x += 11, glyphs += 22)
    board_put_glyph(&board_badge, x, 0, 11, glyphs);
}

#endif /* STC8HX_DISPLAY_H_ */
