/* Board header of the STC8H boards: a one-clock 8051 core with 64 KiB of flash, 256 bytes
 * of internal RAM and 8 KiB of on-chip XRAM, programmed in C with SDCC (mcs51 port).
 *
 * The tool compiles lumo/main.c alone, so this header and the one it includes hold the
 * board code itself, not just its declarations: include it once, from that one file. It
 * also provides main(), which calls the program's setup() once and then its loop() for
 * ever.
 *
 * Pins are numbered port * 10 + bit: 37 is P3.7, 10 is P1.0, 5 is P0.5. The ports are P0
 * to P5; calls with any other number do nothing (digitalRead returns LOW). At reset most
 * pins of the STC8H float (high impedance), so a pin needs pinMode before it drives
 * anything.
 *
 * delay() counts with timer 0, which therefore belongs to the board code. The core clock
 * is the internal oscillator at the frequency chosen at download; define F_CPU (in Hz)
 * before the include when it is not 24 MHz. */
#ifndef STC8HX_H_
#define STC8HX_H_

#if !defined(__SDCC_mcs51)
#error "STC8HX.h is for SDCC's mcs51 port"
#endif

/* The glyph arrays of the tool, and much 8051 code, use the keyword of older compilers. */
#define code __code

/* --- Special function registers ------------------------------------------------------ */
__sfr __at(0x80) P0;
__sfr __at(0x87) PCON;      /* bit 1 (PD) stops the core until a wake-up source */
__sfr __at(0x88) TCON;
__sfr __at(0x89) TMOD;
__sfr __at(0x8A) TL0;
__sfr __at(0x8C) TH0;
__sfr __at(0x8E) AUXR;      /* bit 7 (T0x12): timer 0 counts every clock instead of every 12th */
__sfr __at(0x90) P1;
__sfr __at(0x91) P1M1;
__sfr __at(0x92) P1M0;
__sfr __at(0x93) P0M1;
__sfr __at(0x94) P0M0;
__sfr __at(0x95) P2M1;
__sfr __at(0x96) P2M0;
__sfr __at(0xA0) P2;
__sfr __at(0xA8) IE;
__sfr __at(0xB0) P3;
__sfr __at(0xB1) P3M1;
__sfr __at(0xB2) P3M0;
__sfr __at(0xB3) P4M1;
__sfr __at(0xB4) P4M0;
__sfr __at(0xBA) P_SW2;     /* bit 7 (EAXFR): the extended registers appear in XDATA */
__sfr __at(0xC0) P4;
__sfr __at(0xC1) WDT_CONTR;
__sfr __at(0xC8) P5;
__sfr __at(0xC9) P5M1;
__sfr __at(0xCA) P5M0;

__sbit __at(0x8C) TR0;
__sbit __at(0x8D) TF0;
__sbit __at(0xA9) ET0;
__sbit __at(0xAF) EA;

__sbit __at(0x90) P1_0;
__sbit __at(0x91) P1_1;
__sbit __at(0x92) P1_2;
__sbit __at(0x93) P1_3;
__sbit __at(0x94) P1_4;
__sbit __at(0x95) P1_5;
__sbit __at(0x96) P1_6;
__sbit __at(0x97) P1_7;
__sbit __at(0xB0) P3_0;
__sbit __at(0xB1) P3_1;
__sbit __at(0xB2) P3_2;
__sbit __at(0xB3) P3_3;
__sbit __at(0xB4) P3_4;
__sbit __at(0xB5) P3_5;
__sbit __at(0xB6) P3_6;
__sbit __at(0xB7) P3_7;

/* --- Pins --------------------------------------------------------------------------- */
#define LOW 0
#define HIGH 1

/* The two mode bits of a pin, PnM1:PnM0: 00 quasi-bidirectional, 01 push-pull,
 * 10 input only (high impedance), 11 open drain. */
#define INPUT 0              /* high impedance */
#define OUTPUT 1             /* push-pull */
#define INPUT_PULLUP 2       /* quasi-bidirectional with the latch high: the weak pull-up */
#define OUTPUT_OPEN_DRAIN 3

/* The SFRs of a port can only be addressed directly, so each call picks its port's
 * registers in a switch. */
#define BOARD_EACH_PORT(ACTION) \
  switch (port) {               \
    case 0: ACTION(P0, P0M1, P0M0); break; \
    case 1: ACTION(P1, P1M1, P1M0); break; \
    case 2: ACTION(P2, P2M1, P2M0); break; \
    case 3: ACTION(P3, P3M1, P3M0); break; \
    case 4: ACTION(P4, P4M1, P4M0); break; \
    case 5: ACTION(P5, P5M1, P5M0); break; \
  }

/* The port of a pin number, or 0xFF when the number names no pin; *mask gets its bit. */
static unsigned char board_pin(unsigned char pin, unsigned char *mask) {
  const unsigned char bit = pin % 10;
  const unsigned char port = pin / 10;
  if (port > 5 || bit > 7) return 0xFF;
  *mask = (unsigned char)(1 << bit);
  return port;
}

void pinMode(unsigned char pin, unsigned char mode) {
  unsigned char mask;
  const unsigned char port = board_pin(pin, &mask);
  unsigned char m1, m0;
  switch (mode) {
    case OUTPUT: m1 = 0; m0 = mask; break;
    case INPUT_PULLUP: m1 = 0; m0 = 0; break;
    case OUTPUT_OPEN_DRAIN: m1 = mask; m0 = mask; break;
    default: m1 = mask; m0 = 0; break;  /* INPUT */
  }
#define BOARD_SET_MODE(PORT, M1, M0)                     \
  do {                                                   \
    if (mode == INPUT_PULLUP) PORT |= mask;              \
    M1 = (unsigned char)((M1 & (unsigned char)~mask) | m1); \
    M0 = (unsigned char)((M0 & (unsigned char)~mask) | m0); \
  } while (0)
  BOARD_EACH_PORT(BOARD_SET_MODE)
#undef BOARD_SET_MODE
}

void digitalWrite(unsigned char pin, unsigned char value) {
  unsigned char mask;
  const unsigned char port = board_pin(pin, &mask);
#define BOARD_WRITE(PORT, M1, M0)                      \
  do {                                                 \
    if (value != LOW)                                  \
      PORT |= mask;                                    \
    else                                               \
      PORT &= (unsigned char)~mask;                    \
  } while (0)
  BOARD_EACH_PORT(BOARD_WRITE)
#undef BOARD_WRITE
}

unsigned char digitalRead(unsigned char pin) {
  unsigned char mask;
  const unsigned char port = board_pin(pin, &mask);
  unsigned char level = 0;
#define BOARD_READ(PORT, M1, M0) level = PORT & mask
  BOARD_EACH_PORT(BOARD_READ)
#undef BOARD_READ
  return level ? HIGH : LOW;
}

/* --- Timing ------------------------------------------------------------------------- */
#ifndef F_CPU
#define F_CPU 24000000UL
#endif

/* Timer 0 runs on the clock divided by 12 (the reset setting of T0x12); one millisecond is
 * this many of its counts, which must fit its 16 bits. */
#define BOARD_T0_TICKS_PER_MS (((F_CPU) + 6000UL) / 12000UL)
#if BOARD_T0_TICKS_PER_MS < 1 || BOARD_T0_TICKS_PER_MS > 65535
#error "F_CPU is out of the range that delay() can count"
#endif
#define BOARD_T0_START (65536UL - BOARD_T0_TICKS_PER_MS)

/* Waits ms milliseconds: each one is a run of timer 0 (16-bit mode 1) from BOARD_T0_START
 * to its overflow. The timer 0 interrupt is held off meanwhile, as taking it would clear
 * the overflow flag that the wait looks for; other interrupts lengthen the wait. */
void delay(unsigned long ms) {
  const unsigned char et0 = ET0;
  ET0 = 0;
  TR0 = 0;
  AUXR &= (unsigned char)~0x80;
  TMOD = (unsigned char)((TMOD & 0xF0) | 0x01);
  for (; ms != 0; --ms) {
    TH0 = (unsigned char)(BOARD_T0_START >> 8);
    TL0 = (unsigned char)BOARD_T0_START;
    TF0 = 0;
    TR0 = 1;
    while (!TF0)
      ;
    TR0 = 0;
  }
  TF0 = 0;
  ET0 = et0;
}

/* --- Display ------------------------------------------------------------------------ */
#include "STC8HX_display.h"

/* --- Program entry ------------------------------------------------------------------ */
void setup(void);
void loop(void);

void main(void) {
  setup();
  for (;;) loop();
}

#endif /* STC8HX_H_ */
