/* Monochrome frame memory of the board's display and the Chinese-text drawing calls.
 *
 * The frame is 128 x 64 pixels, one bit per pixel, row after row, the leftmost pixel of a
 * byte in its most significant bit. A display driver sends it to the panel; the drawing
 * calls only change the frame.
 *
 * A glyph record is `size` rows of ceil(size / 8) bytes, most significant bit leftmost:
 * 24, 32, 72 and 128 bytes for the sizes 12, 16, 24 and 32. The records of one text follow
 * each other in the array; character i is drawn at (x + i * size, y). Each character
 * replaces its whole size x size cell (set and cleared pixels alike); what lies outside the
 * frame is clipped. */
#ifndef BOARD_DISPLAY_H_
#define BOARD_DISPLAY_H_

#include <stdint.h>

#define DISPLAY_WIDTH 128
#define DISPLAY_HEIGHT 64

#ifdef __cplusplus
extern "C" {
#endif

extern uint8_t display_frame[DISPLAY_HEIGHT][DISPLAY_WIDTH / 8];

void display_clear(void);
/* 1 when the pixel is set, 0 when it is clear or outside the frame. */
int display_pixel(int x, int y);

void draw_hanzi_12(int count, const uint8_t *glyphs, int x, int y);
void draw_hanzi_16(int count, const uint8_t *glyphs, int x, int y);
void draw_hanzi_24(int count, const uint8_t *glyphs, int x, int y);
void draw_hanzi_32(int count, const uint8_t *glyphs, int x, int y);

#ifdef __cplusplus
}
#endif

#endif /* BOARD_DISPLAY_H_ */
