/* A small 8051 instruction-set simulator for checking STC8 board images on the host: it
 * runs a 64 KiB flash image from reset until the program powers the core down (sets PD,
 * bit 1 of PCON), then reports and dumps memory.
 *
 *   mcs51sim IMAGE [option]...
 *     --dump x:ADDR:LEN   after the stop, print LEN bytes of XDATA from ADDR as hex
 *     --dump i:ADDR:LEN   the same for internal RAM (indirect space, 0 to 0xFF)
 *     --dump s:ADDR:LEN   the same for the SFRs (0x80 to 0xFF)
 *     --trace ADDR        after the stop, print every value stored to SFR ADDR, as hex
 *
 * Output: first "timer0 N", the counts timer 0 made (one for each instruction that ran
 * while TR0 was set: not cycle-true, but every count from a start value to the overflow is
 * one count), then one line per --dump and --trace, in their order.
 *
 * Internal RAM and XDATA start filled with 0xA5, so memory the start-up code fails to
 * clear shows up; the SFRs start at their reset values (ports 0xFF, SP 7, the rest 0).
 * Timer 0 is modelled in mode 1 (16 bits) counting the clock; interrupts are not, so a
 * program that enables one with EA is a fault, as is any other timer 0 mode while it runs,
 * the reserved opcode 0xA5, a push beyond the end of internal RAM (0xFF), a return that
 * pops below the stack pointer's first value (set by the start-up code), and execution
 * beyond the last byte of the image that is not 0xFF. An unconditional jump to
 * itself is reported as stuck, and so is idle mode (PCON bit 0), which only an interrupt
 * would end. Exit status: 0 powered down, 1 usage, 2 fault, 3 stuck, 4 step limit. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STEP_LIMIT 20000000ul

enum { ACC = 0xE0, B = 0xF0, PSW = 0xD0, SP = 0x81, DPL = 0x82, DPH = 0x83, P2 = 0xA0,
       PCON = 0x87, TCON = 0x88, TMOD = 0x89, TL0 = 0x8A, TH0 = 0x8C, IE = 0xA8 };
enum { CY = 0x80, AC = 0x40, OV = 0x04 };

static uint8_t code[65536], iram[256], sfr[256], xram[65536];
static uint16_t pc, op_pc;
static unsigned long code_end; /* one past the last byte that is not 0xFF */
static unsigned long timer0_counts;
static int stack_base = -1; /* the first value stored to SP */
static struct { int addr; uint8_t *values; size_t count, cap; } traces[8];
static int trace_count;

__attribute__((noreturn)) static void die(int status, const char *what, unsigned value) {
  fprintf(stderr, "mcs51sim: %s 0x%04X (pc 0x%04X)\n", what, value, op_pc);
  exit(status);
}

static uint8_t fetch(void) { return code[pc++]; }

static int parity(uint8_t v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return v & 1;
}

static uint8_t read_sfr(uint8_t a) {
  if (a == PSW) return (uint8_t)((sfr[PSW] & 0xFE) | parity(sfr[ACC]));
  return sfr[a];
}

static void write_sfr(uint8_t a, uint8_t v) {
  sfr[a] = v;
  if (a == SP && stack_base < 0) stack_base = v;
  for (int i = 0; i < trace_count; ++i) {
    if (traces[i].addr != a) continue;
    if (traces[i].count == traces[i].cap) {
      traces[i].cap = traces[i].cap ? 2 * traces[i].cap : 64;
      traces[i].values = realloc(traces[i].values, traces[i].cap);
      if (!traces[i].values) die(1, "out of memory tracing", a);
    }
    traces[i].values[traces[i].count++] = v;
  }
}

/* Direct addresses: internal RAM below 0x80, SFRs from 0x80. */
static uint8_t rd(uint8_t a) { return a < 0x80 ? iram[a] : read_sfr(a); }
static void wr(uint8_t a, uint8_t v) {
  if (a < 0x80)
    iram[a] = v;
  else
    write_sfr(a, v);
}

static uint8_t *reg(int n) { return &iram[(sfr[PSW] & 0x18) + n]; }
static uint8_t *at_ri(int i) { return &iram[*reg(i)]; }  /* @R0, @R1: indirect space */

static int rd_bit(uint8_t b) {
  const uint8_t a = b < 0x80 ? (uint8_t)(0x20 + (b >> 3)) : (uint8_t)(b & 0xF8);
  return (rd(a) >> (b & 7)) & 1;
}
static void wr_bit(uint8_t b, int v) {
  const uint8_t a = b < 0x80 ? (uint8_t)(0x20 + (b >> 3)) : (uint8_t)(b & 0xF8);
  const uint8_t m = (uint8_t)(1u << (b & 7));
  wr(a, (uint8_t)(v ? rd(a) | m : rd(a) & ~m));
}

static int carry(void) { return sfr[PSW] & CY ? 1 : 0; }
static void set_carry(int c) { sfr[PSW] = (uint8_t)(c ? sfr[PSW] | CY : sfr[PSW] & ~CY); }

static void push(uint8_t v) {
  if (sfr[SP] == 0xFF) die(2, "stack overflow pushing at sp", sfr[SP]);
  iram[++sfr[SP]] = v;
}
static uint8_t pop(void) { return iram[sfr[SP]--]; }

static uint16_t dptr(void) { return (uint16_t)(sfr[DPH] << 8 | sfr[DPL]); }
static void set_dptr(uint16_t v) {
  sfr[DPH] = (uint8_t)(v >> 8);
  sfr[DPL] = (uint8_t)v;
}

static void add(uint8_t v, int with_carry) {
  const uint8_t a = sfr[ACC];
  const int c = with_carry ? carry() : 0;
  const unsigned sum = (unsigned)a + v + c;
  const int c6 = ((a & 0x7F) + (v & 0x7F) + c) > 0x7F;
  uint8_t psw = sfr[PSW] & (uint8_t)~(CY | AC | OV);
  if (sum > 0xFF) psw |= CY;
  if ((a & 0x0F) + (v & 0x0F) + c > 0x0F) psw |= AC;
  if (c6 != (sum > 0xFF)) psw |= OV;
  sfr[PSW] = psw;
  sfr[ACC] = (uint8_t)sum;
}

static void subb(uint8_t v) {
  const uint8_t a = sfr[ACC];
  const int c = carry();
  const int diff = (int)a - v - c;
  const int b6 = (int)(a & 0x7F) - (v & 0x7F) - c < 0;
  uint8_t psw = sfr[PSW] & (uint8_t)~(CY | AC | OV);
  if (diff < 0) psw |= CY;
  if ((int)(a & 0x0F) - (v & 0x0F) - c < 0) psw |= AC;
  if (b6 != (diff < 0)) psw |= OV;
  sfr[PSW] = psw;
  sfr[ACC] = (uint8_t)diff;
}

static void jump(uint16_t target) {
  if (target == op_pc) die(3, "stuck in a jump to itself at", target);
  pc = target;
}
static void rel_jump(int cond) {
  const int8_t r = (int8_t)fetch();
  if (cond) pc = (uint16_t)(pc + r);
}

/* Timer 0 after one instruction. */
static void tick(void) {
  if (!(sfr[TCON] & 0x10)) return;
  if ((sfr[TMOD] & 0x0F) != 0x01) die(2, "timer 0 runs in a mode that is not modelled, TMOD", sfr[TMOD]);
  ++timer0_counts;
  if (++sfr[TL0] == 0 && ++sfr[TH0] == 0) sfr[TCON] |= 0x20;
}

static void step(void) {
  op_pc = pc;
  if (pc >= code_end) die(2, "execution beyond the program at", pc);
  const uint8_t op = fetch();
  const int lo = op & 0x0F;
  /* The operand of the regular columns 5 to F: direct, @R0, @R1, R0 to R7. */
  uint8_t d;
  switch (op) {
    /* Irregular opcodes first; the regular ones come after. */
    case 0x00: return;
    case 0x02: { const uint8_t h = fetch(); jump((uint16_t)(h << 8 | fetch())); return; }
    case 0x03: sfr[ACC] = (uint8_t)(sfr[ACC] >> 1 | sfr[ACC] << 7); return;
    case 0x04: ++sfr[ACC]; return;
    case 0x10: { const uint8_t b = fetch(); const int8_t r = (int8_t)fetch();
      if (rd_bit(b)) { wr_bit(b, 0); pc = (uint16_t)(pc + r); } return; }
    case 0x12: { const uint8_t h = fetch(); const uint8_t l = fetch();
      push((uint8_t)pc); push((uint8_t)(pc >> 8)); pc = (uint16_t)(h << 8 | l); return; }
    case 0x13: { const int c = sfr[ACC] & 1; sfr[ACC] = (uint8_t)(sfr[ACC] >> 1 | carry() << 7); set_carry(c); return; }
    case 0x14: --sfr[ACC]; return;
    case 0x20: { const uint8_t b = fetch(); rel_jump(rd_bit(b)); return; }
    case 0x22: case 0x32: {
      if (stack_base < 0 || sfr[SP] < stack_base + 2) die(2, "return with an empty stack, sp", sfr[SP]);
      const uint8_t h = pop(); pc = (uint16_t)(h << 8 | pop()); return; }
    case 0x23: sfr[ACC] = (uint8_t)(sfr[ACC] << 1 | sfr[ACC] >> 7); return;
    case 0x24: add(fetch(), 0); return;
    case 0x30: { const uint8_t b = fetch(); rel_jump(!rd_bit(b)); return; }
    case 0x33: { const int c = sfr[ACC] >> 7; sfr[ACC] = (uint8_t)(sfr[ACC] << 1 | carry()); set_carry(c); return; }
    case 0x34: add(fetch(), 1); return;
    case 0x40: rel_jump(carry()); return;
    case 0x42: d = fetch(); wr(d, rd(d) | sfr[ACC]); return;
    case 0x43: { d = fetch(); const uint8_t v = fetch(); wr(d, rd(d) | v); return; }
    case 0x44: sfr[ACC] |= fetch(); return;
    case 0x50: rel_jump(!carry()); return;
    case 0x52: d = fetch(); wr(d, rd(d) & sfr[ACC]); return;
    case 0x53: { d = fetch(); const uint8_t v = fetch(); wr(d, rd(d) & v); return; }
    case 0x54: sfr[ACC] &= fetch(); return;
    case 0x60: rel_jump(sfr[ACC] == 0); return;
    case 0x62: d = fetch(); wr(d, rd(d) ^ sfr[ACC]); return;
    case 0x63: { d = fetch(); const uint8_t v = fetch(); wr(d, rd(d) ^ v); return; }
    case 0x64: sfr[ACC] ^= fetch(); return;
    case 0x70: rel_jump(sfr[ACC] != 0); return;
    case 0x72: set_carry(carry() | rd_bit(fetch())); return;
    case 0x73: jump((uint16_t)(dptr() + sfr[ACC])); return;
    case 0x74: sfr[ACC] = fetch(); return;
    case 0x75: { d = fetch(); wr(d, fetch()); return; }
    case 0x80: { const int8_t r = (int8_t)fetch(); jump((uint16_t)(pc + r)); return; }
    case 0x82: set_carry(carry() & rd_bit(fetch())); return;
    case 0x83: sfr[ACC] = code[(uint16_t)(pc + sfr[ACC])]; return;
    case 0x84: {
      const uint8_t a = sfr[ACC], b = sfr[B];
      sfr[PSW] &= (uint8_t)~(CY | OV);
      if (b == 0) { sfr[PSW] |= OV; return; }
      sfr[ACC] = a / b; sfr[B] = a % b; return; }
    case 0x85: { const uint8_t src = fetch(); wr(fetch(), rd(src)); return; }
    case 0x90: { const uint8_t h = fetch(); set_dptr((uint16_t)(h << 8 | fetch())); return; }
    case 0x92: wr_bit(fetch(), carry()); return;
    case 0x93: sfr[ACC] = code[(uint16_t)(dptr() + sfr[ACC])]; return;
    case 0x94: subb(fetch()); return;
    case 0xA0: set_carry(carry() | !rd_bit(fetch())); return;
    case 0xA2: set_carry(rd_bit(fetch())); return;
    case 0xA3: set_dptr((uint16_t)(dptr() + 1)); return;
    case 0xA4: {
      const unsigned p = (unsigned)sfr[ACC] * sfr[B];
      sfr[PSW] &= (uint8_t)~(CY | OV);
      if (p > 0xFF) sfr[PSW] |= OV;
      sfr[ACC] = (uint8_t)p; sfr[B] = (uint8_t)(p >> 8); return; }
    case 0xA5: die(2, "reserved opcode", op);
    case 0xB0: set_carry(carry() & !rd_bit(fetch())); return;
    case 0xB2: { const uint8_t b = fetch(); wr_bit(b, !rd_bit(b)); return; }
    case 0xB3: set_carry(!carry()); return;
    case 0xB4: { const uint8_t v = fetch(); const uint8_t a = sfr[ACC]; set_carry(a < v); rel_jump(a != v); return; }
    case 0xB5: { const uint8_t v = rd(fetch()); const uint8_t a = sfr[ACC]; set_carry(a < v); rel_jump(a != v); return; }
    case 0xC0: push(rd(fetch())); return;
    case 0xC2: wr_bit(fetch(), 0); return;
    case 0xC3: set_carry(0); return;
    case 0xC4: sfr[ACC] = (uint8_t)(sfr[ACC] << 4 | sfr[ACC] >> 4); return;
    case 0xC5: { d = fetch(); const uint8_t t = rd(d); wr(d, sfr[ACC]); sfr[ACC] = t; return; }
    case 0xD0: { d = fetch(); const uint8_t v = pop(); wr(d, v); return; }
    case 0xD2: wr_bit(fetch(), 1); return;
    case 0xD3: set_carry(1); return;
    case 0xD4: {
      unsigned a = sfr[ACC];
      if ((a & 0x0F) > 9 || (sfr[PSW] & AC)) a += 0x06;
      if (a > 0xFF) set_carry(1);
      if (((a >> 4) & 0x1F) > 9 || carry()) a += 0x60;
      if (a > 0xFF) set_carry(1);
      sfr[ACC] = (uint8_t)a; return; }
    case 0xD5: { d = fetch(); const uint8_t v = (uint8_t)(rd(d) - 1); wr(d, v); rel_jump(v != 0); return; }
    case 0xE0: sfr[ACC] = xram[dptr()]; return;
    case 0xE2: case 0xE3: sfr[ACC] = xram[sfr[P2] << 8 | *reg(op & 1)]; return;
    case 0xE4: sfr[ACC] = 0; return;
    case 0xF0: xram[dptr()] = sfr[ACC]; return;
    case 0xF2: case 0xF3: xram[sfr[P2] << 8 | *reg(op & 1)] = sfr[ACC]; return;
    case 0xF4: sfr[ACC] = (uint8_t)~sfr[ACC]; return;
    default: break;
  }
  if ((op & 0x1F) == 0x01) {  /* AJMP */
    const uint8_t l = fetch();
    jump((uint16_t)((pc & 0xF800) | (op & 0xE0) << 3 | l));
    return;
  }
  if ((op & 0x1F) == 0x11) {  /* ACALL */
    const uint8_t l = fetch();
    push((uint8_t)pc);
    push((uint8_t)(pc >> 8));
    pc = (uint16_t)((pc & 0xF800) | (op & 0xE0) << 3 | l);
    return;
  }
  /* Columns 5 to F. Column 5 is a direct operand; its few exceptions were handled above. */
  uint8_t *p = NULL; /* @Ri and Rn operands */
  int direct = -1;
  if (lo == 5)
    direct = fetch();
  else if (lo == 6 || lo == 7)
    p = at_ri(lo - 6);
  else if (lo >= 8)
    p = reg(lo - 8);
  else
    die(2, "unhandled opcode", op);
#define GET() (p ? *p : rd((uint8_t)direct))
#define PUT(v) do { if (p) *p = (uint8_t)(v); else wr((uint8_t)direct, (uint8_t)(v)); } while (0)
  switch (op >> 4) {
    case 0x0: PUT(GET() + 1); return;
    case 0x1: PUT(GET() - 1); return;
    case 0x2: add(GET(), 0); return;
    case 0x3: add(GET(), 1); return;
    case 0x4: sfr[ACC] |= GET(); return;
    case 0x5: sfr[ACC] &= GET(); return;
    case 0x6: sfr[ACC] ^= GET(); return;
    case 0x7: PUT(fetch()); return;                               /* MOV x,#imm */
    case 0x8: { const uint8_t dst = fetch(); wr(dst, GET()); return; } /* MOV direct,x */
    case 0x9: subb(GET()); return;
    case 0xA: PUT(rd(fetch())); return;                           /* MOV x,direct */
    case 0xB: { const uint8_t v = fetch(); const uint8_t x = GET(); set_carry(x < v); rel_jump(x != v); return; }
    case 0xC: { const uint8_t t = GET(); PUT(sfr[ACC]); sfr[ACC] = t; return; }
    case 0xD:
      if (lo == 6 || lo == 7) {                                   /* XCHD */
        const uint8_t t = *p;
        *p = (uint8_t)((t & 0xF0) | (sfr[ACC] & 0x0F));
        sfr[ACC] = (uint8_t)((sfr[ACC] & 0xF0) | (t & 0x0F));
        return;
      }
      PUT(GET() - 1);                                             /* DJNZ Rn */
      rel_jump(*p != 0);
      return;
    case 0xE: sfr[ACC] = GET(); return;
    case 0xF: PUT(sfr[ACC]); return;
  }
#undef GET
#undef PUT
  die(2, "unhandled opcode", op);
}

static void usage(void) {
  fprintf(stderr, "usage: mcs51sim IMAGE [--dump x|i|s:ADDR:LEN]... [--trace ADDR]...\n");
  exit(1);
}

int main(int argc, char **argv) {
  if (argc < 2) usage();
  FILE *f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  memset(code, 0xFF, sizeof code);
  const size_t n = fread(code, 1, sizeof code, f);
  fclose(f);
  for (code_end = n; code_end > 0 && code[code_end - 1] == 0xFF; --code_end) {
  }
  struct { char space; unsigned addr, len; } dumps[16];
  int dump_count = 0;
  for (int i = 2; i < argc; ++i) {
    if (!strcmp(argv[i], "--dump") && i + 1 < argc && dump_count < 16) {
      char space;
      if (sscanf(argv[++i], "%c:%i:%i", &space, &dumps[dump_count].addr, &dumps[dump_count].len) != 3 ||
          !strchr("xis", space))
        usage();
      dumps[dump_count++].space = space;
    } else if (!strcmp(argv[i], "--trace") && i + 1 < argc && trace_count < 8) {
      traces[trace_count++].addr = (int)strtol(argv[++i], NULL, 0);
    } else {
      usage();
    }
  }
  memset(iram, 0xA5, sizeof iram);
  memset(xram, 0xA5, sizeof xram);
  sfr[0x80] = sfr[0x90] = sfr[0xA0] = sfr[0xB0] = sfr[0xC0] = sfr[0xC8] = 0xFF;
  sfr[SP] = 7;
  for (unsigned long steps = 0;; ++steps) {
    if (steps == STEP_LIMIT) die(4, "no power-down within the step limit, pc", pc);
    step();
    tick();
    if (sfr[PCON] & 0x02) break;
    if (sfr[PCON] & 0x01) die(3, "idle mode with no interrupt to end it, PCON", sfr[PCON]);
    if ((sfr[IE] & 0x80) && (sfr[IE] & 0x7F)) die(2, "interrupts enabled (not modelled), IE", sfr[IE]);
  }
  printf("timer0 %lu\n", timer0_counts);
  for (int i = 0; i < dump_count; ++i) {
    const uint8_t *mem = dumps[i].space == 'x' ? xram : dumps[i].space == 'i' ? iram : sfr;
    const unsigned size = dumps[i].space == 'x' ? 65536 : 256;
    for (unsigned k = 0; k < dumps[i].len; ++k) {
      const unsigned a = dumps[i].addr + k;
      if (a >= size || (dumps[i].space == 's' && a < 0x80)) die(1, "dump outside the space at", a);
      printf("%02x", dumps[i].space == 's' ? read_sfr((uint8_t)a) : mem[a]);
    }
    putchar('\n');
  }
  for (int i = 0; i < trace_count; ++i) {
    for (size_t k = 0; k < traces[i].count; ++k) printf("%s%02x", k ? " " : "", traces[i].values[k]);
    putchar('\n');
  }
  return 0;
}
