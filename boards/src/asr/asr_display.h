/* The voice module's 128 x 64 monochrome display frame and the Chinese-text calls.
 *
 * display_frame holds one bit per pixel, row after row, the leftmost pixel of a byte in its
 * most significant bit; a display driver sends it to the panel, these calls only change
 * it. A glyph record is `size` rows of ceil(size / 8) bytes, most significant bit
 * leftmost: 24, 32, 72 and 128 bytes for the sizes 12, 16, 24 and 32. The records of one
 * text follow each other in the array. Each character replaces its whole size x size cell,
 * set and cleared pixels alike; what lies outside the frame is clipped.
 *
 * draw_hanzi_12/16/24/32(count, glyphs) write at the text cursor, which starts at the top
 * left corner and moves right by the size of each character. A character that would cross
 * the right edge goes to the start of the next line instead, `size` rows further down;
 * below the frame nothing more is drawn until display_cursor or display_clear moves the
 * cursor back. display_glyphs_12/16/24/32(count, glyphs, x, y) draw at a given place and
 * leave the cursor alone. */
#ifndef ASR_DISPLAY_H_
#define ASR_DISPLAY_H_

#include <stdint.h>

#define DISPLAY_WIDTH 128
#define DISPLAY_HEIGHT 64

#ifdef __cplusplus
extern "C" {
#endif

extern uint8_t display_frame[DISPLAY_HEIGHT][DISPLAY_WIDTH / 8];

/* Clears the frame and moves the cursor to the top left corner. */
void display_clear(void);
void display_cursor(int x, int y);
/* 1 when the pixel is set, 0 when it is clear or outside the frame. */
int display_pixel(int x, int y);

void draw_hanzi_12(int count, const uint8_t *glyphs);
void draw_hanzi_16(int count, const uint8_t *glyphs);
void draw_hanzi_24(int count, const uint8_t *glyphs);
void draw_hanzi_32(int count, const uint8_t *glyphs);

/* Character i at (x + i * size, y). */
void display_glyphs_12(int count, const uint8_t *glyphs, int x, int y);
void display_glyphs_16(int count, const uint8_t *glyphs, int x, int y);
void display_glyphs_24(int count, const uint8_t *glyphs, int x, int y);
void display_glyphs_32(int count, const uint8_t *glyphs, int x, int y);

#ifdef __cplusplus
}
#endif

#endif /* ASR_DISPLAY_H_ */
