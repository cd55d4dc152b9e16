/* A small RV32IMAC machine-mode instruction-set simulator for checking board images on the
 * host: it runs a flat image from the reset address to the point where the program stops
 * (a wfi with interrupts off, which is how _exit ends), then reports a0 and dumps memory.
 *
 *   rv32sim IMAGE FLASH_BASE FLASH_SIZE RAM_BASE RAM_SIZE [option]...
 *     --or ADDR=BITS    reads of the peripheral word at ADDR return these bits set
 *     --uart ADDR=FILE  bytes stored at ADDR are appended to FILE
 *     --dump ADDR:LEN   after the stop, print LEN bytes from ADDR as hex, one line each
 *
 * RAM starts filled with 0xA5 so that memory the start-up code fails to zero or copy shows
 * up. Peripheral space (0x40000000 and 0xE0000000, 1 MiB each) reads back what was
 * stored, 0 otherwise. Everything else is a fault: a store to flash, an access outside the
 * regions, a misaligned access, an illegal instruction, ecall, ebreak, or any trap, as no
 * program under test should take one. A jump to itself is reported as stuck (the board's
 * fault handlers end that way). Exit status: 0 stopped, 1 usage, 2 fault, 3 stuck,
 * 4 step limit. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The limit turns an endless loop of more than one instruction into exit status 4; main tests it
   before each step. */
#define STEP_LIMIT 50000000ull
#define PERIPH_SIZE 0x100000u

static uint32_t x[32], pc;
/* A CSR number is 12 bits wide, so it indexes this array directly. The registers are plain
   storage; the simulator itself consults only 0x300 (mstatus, at wfi) and 0x341 (mepc, at mret). */
static uint32_t csr[4096];
static uint8_t *flash, *ram, periph[2][PERIPH_SIZE];
static uint32_t flash_base, flash_size, ram_base, ram_size;
/* These bits are merged into the result of load() and leave the stored bytes unchanged, so a
   program polling a ready flag sees it set whatever it wrote there. */
static struct { uint32_t addr, bits; } forced[16];
static int forced_count;
static struct { uint32_t addr; FILE *file; } uarts[4];
static int uart_count;
/* UINT32_MAX means no reservation. It is odd, and lr.w faults on a misaligned address before it
   records one, so it cannot be mistaken for a reserved word. */
static uint32_t reservation = UINT32_MAX;

/* The executors advance pc before they do their work, so a fault raised there prints the address
   after the instruction; a fault while fetching its first halfword prints that instruction's own
   address. */
static void die(int status, const char *what, uint32_t value) {
  fprintf(stderr, "rv32sim: %s 0x%08" PRIx32 " (pc 0x%08" PRIx32 ")\n", what, value, pc);
  exit(status);
}

/* Host pointer to size bytes at addr, or a fault. */
static uint8_t *locate(uint32_t addr, unsigned size, int store) {
  /* The size is 1, 2 or 4, so size - 1 masks the address bits that must be zero: for a word the
     mask is 3, and an address ending in 2 is refused. */
  if (addr & (size - 1)) die(2, "misaligned access at", addr);
  /* An address below the base wraps to a huge unsigned difference, so one comparison covers both
     ends of the region. The second test makes sure all size bytes fit, without an addition that
     could overflow. */
  if (addr - flash_base < flash_size && flash_size - (addr - flash_base) >= size) {
    if (store) die(2, "store to flash at", addr);
    return flash + (addr - flash_base);
  }
  if (addr - ram_base < ram_size && ram_size - (addr - ram_base) >= size)
    return ram + (addr - ram_base);
  /* No check of the end is needed here: the windows start and end on word boundaries, and an
     aligned access of at most four bytes cannot cross one. */
  if (addr - 0x40000000u < PERIPH_SIZE) return periph[0] + (addr - 0x40000000u);
  if (addr - 0xE0000000u < PERIPH_SIZE) return periph[1] + (addr - 0xE0000000u);
  die(2, store ? "store outside memory at" : "load outside memory at", addr);
  return NULL;
}

/* Bytes are joined lowest first, which gives RISC-V's little-endian order on any host. Instruction
   fetch, data loads and the final dumps all come through here. */
static uint32_t load(uint32_t addr, unsigned size) {
  const uint8_t *p = locate(addr, size, 0);
  uint32_t v = 0;
  for (unsigned i = 0; i < size; ++i) v |= (uint32_t)p[i] << (8 * i);
  /* Forced bits are given per word, so a narrow read needs its own part of them. With bits 0x2000,
     a byte read at offset 1 shifts by 8 and gets 0x20, while one at offset 0 gets nothing after
     the mask below. */
  for (int i = 0; i < forced_count; ++i) {
    const uint32_t word = forced[i].addr;
    if (addr >= word && addr < word + 4) v |= forced[i].bits >> (8 * (addr - word));
  }
  /* A word needs no mask, and shifting a 32-bit value by 32 would be undefined, hence the size
     test. */
  if (size < 4) v &= (1u << (8 * size)) - 1;
  return v;
}

/* A store to a UART address puts its lowest byte in the file, whatever the width, and also lands
   in the backing memory like any other store. */
static void store(uint32_t addr, unsigned size, uint32_t v) {
  uint8_t *p = locate(addr, size, 1);
  for (unsigned i = 0; i < size; ++i) p[i] = (uint8_t)(v >> (8 * i));
  for (int i = 0; i < uart_count; ++i)
    if (addr == uarts[i].addr) fputc((int)(v & 0xFF), uarts[i].file);
  if (addr == reservation) reservation = UINT32_MAX;
}

/* Register x0 must read as zero, so writes to it are dropped here. Code that assigns x[] directly
   does so only for x2 or x8 to x15. */
static void set(unsigned rd, uint32_t v) {
  if (rd) x[rd] = v;
}

/* Moves the field's top bit to bit 31, then shifts back so the sign is copied down: 0xFFF with 12
   bits becomes 0xFFF00000 and then -1. This relies on the host compiler shifting negative values
   arithmetically. */
static int32_t sext(uint32_t v, int bits) {
  return (int32_t)(v << (32 - bits)) >> (32 - bits);
}

/* Both ends are inclusive. The field must be narrower than 32 bits, or the shift that builds the
   mask would be undefined. */
static uint32_t bits(uint32_t v, int hi, int lo) { return (v >> lo) & ((1u << (hi - lo + 1)) - 1); }

static uint32_t alu(unsigned f3, unsigned f7, uint32_t a, uint32_t b, int imm) {
  switch (f3) {
    /* There is no subtract-immediate instruction, so imm rules out the subtraction for operands
       that come from the instruction word. */
    case 0: return (!imm && f7 == 0x20) ? a - b : a + b;
    case 1: return a << (b & 31);
    case 2: return (int32_t)a < (int32_t)b;
    case 3: return a < b;
    case 4: return a ^ b;
    case 5: return f7 == 0x20 ? (uint32_t)((int32_t)a >> (b & 31)) : a >> (b & 31);
    case 6: return a | b;
    default: return a & b;
  }
}

/* RISC-V division does not trap: dividing by zero gives an all-ones quotient and the dividend as
   remainder, and INT32_MIN / -1 gives INT32_MIN with remainder 0. Both cases are tested before the
   host divides, where they would be undefined. */
static uint32_t muldiv(unsigned f3, uint32_t a, uint32_t b) {
  const int32_t sa = (int32_t)a, sb = (int32_t)b;
  switch (f3) {
    case 0: return a * b;
    case 1: return (uint32_t)(((int64_t)sa * sb) >> 32);
    /* Signed times unsigned: sa is sign-extended to 64 bits and the product wraps modulo 2^64,
       which leaves the right upper half. For -1 times 2 it is 0xFFFFFFFFFFFFFFFE, so the result is
       0xFFFFFFFF. */
    case 2: return (uint32_t)(((int64_t)sa * (uint64_t)b) >> 32);
    case 3: return (uint32_t)(((uint64_t)a * b) >> 32);
    case 4: return b == 0 ? UINT32_MAX : (sa == INT32_MIN && sb == -1) ? a : (uint32_t)(sa / sb);
    case 5: return b == 0 ? UINT32_MAX : a / b;
    case 6: return b == 0 ? a : (sa == INT32_MIN && sb == -1) ? 0 : (uint32_t)(sa % sb);
    default: return b == 0 ? a : a % b;
  }
}

static int taken(unsigned f3, uint32_t a, uint32_t b) {
  switch (f3) {
    case 0: return a == b;
    case 1: return a != b;
    case 4: return (int32_t)a < (int32_t)b;
    case 5: return (int32_t)a >= (int32_t)b;
    case 6: return a < b;
    case 7: return a >= b;
    default: die(2, "illegal branch", f3); return 0;
  }
}

/* The caller passes its own address because pc has already moved on. Even targets are enough,
   since compressed instructions may start on any halfword. */
static void jump(uint32_t target, uint32_t at) {
  if (target == at) die(3, "stuck in a jump to itself at", at);
  if (target & 1) die(2, "misaligned jump to", target);
  pc = target;
}

/* Returns 1 when the program has stopped. */
static int exec32(uint32_t in) {
  const unsigned rd = bits(in, 11, 7), rs1 = bits(in, 19, 15), rs2 = bits(in, 24, 20);
  const unsigned f3 = bits(in, 14, 12), f7 = bits(in, 31, 25);
  /* Both operands are copied before anything is written, so rd may be the same register as rs1 or
     rs2. The address is kept in at for links and pc-relative targets, as pc is advanced below. */
  const uint32_t a = x[rs1], b = x[rs2], at = pc;
  const int32_t imm_i = sext(in >> 20, 12);
  const int32_t imm_s = sext((bits(in, 31, 25) << 5) | bits(in, 11, 7), 12);
  pc += 4;
  switch (in & 0x7F) {
    case 0x37: set(rd, in & 0xFFFFF000u); break;
    case 0x17: set(rd, at + (in & 0xFFFFF000u)); break;
    case 0x6F: {
      /* The offset bits are scattered over the word and bit 0 is implied zero. For 0xFFDFF06F the
         parts are 0x100000, 0xFF000, 0x800 and 0x7FC, together 0x1FFFFC, which sign-extends from
         21 bits to -4. */
      const uint32_t off = (bits(in, 31, 31) << 20) | (bits(in, 19, 12) << 12) |
                           (bits(in, 20, 20) << 11) | (bits(in, 30, 21) << 1);
      set(rd, at + 4);
      jump(at + (uint32_t)sext(off, 21), at);
      break;
    }
    case 0x67: {
      const uint32_t target = (a + (uint32_t)imm_i) & ~1u;
      set(rd, at + 4);
      jump(target, at);
      break;
    }
    case 0x63: {
      const uint32_t off = (bits(in, 31, 31) << 12) | (bits(in, 7, 7) << 11) |
                           (bits(in, 30, 25) << 5) | (bits(in, 11, 8) << 1);
      /* A branch not taken leaves pc at the next instruction and skips the stuck test. */
      if (taken(f3, a, b)) jump(at + (uint32_t)sext(off, 13), at);
      break;
    }
    case 0x03: {
      const uint32_t addr = a + (uint32_t)imm_i;
      switch (f3) {
        case 0: set(rd, (uint32_t)sext(load(addr, 1), 8)); break;
        case 1: set(rd, (uint32_t)sext(load(addr, 2), 16)); break;
        case 2: set(rd, load(addr, 4)); break;
        case 4: set(rd, load(addr, 1)); break;
        case 5: set(rd, load(addr, 2)); break;
        default: die(2, "illegal load", in);
      }
      break;
    }
    case 0x23: {
      const uint32_t addr = a + (uint32_t)imm_s;
      /* The check must come before the shift, which turns f3 0, 1 and 2 into sizes 1, 2 and 4. */
      if (f3 > 2) die(2, "illegal store", in);
      store(addr, 1u << f3, b);
      break;
    }
    case 0x13:
      /* Shifts keep their amount in the rs2 field and their kind in f7. In the other forms those
         bits belong to the immediate: adding 1024 has 0x20 in the f7 position, so 0 is passed
         instead. */
      if (f3 == 1 || f3 == 5)
        set(rd, alu(f3, f7, a, rs2, 1));
      else
        set(rd, alu(f3, 0, a, (uint32_t)imm_i, 1));
      break;
    case 0x33:
      if (f7 == 1)
        set(rd, muldiv(f3, a, b));
      else if (f7 == 0 || f7 == 0x20)
        set(rd, alu(f3, f7, a, b, 0));
      else
        die(2, "illegal instruction", in);
      break;
    /* Instructions run one at a time and fetches read the same memory that stores write, so a
       fence has nothing to do. */
    case 0x0F: break; /* fence */
    case 0x2F: {      /* atomics, word only */
      if (f3 != 2) die(2, "illegal atomic", in);
      /* The two bits dropped are the acquire and release flags, which mean nothing with a single
         hart running in order. */
      const unsigned op = f7 >> 2;
      if (op == 0x02) { /* lr.w */
        set(rd, load(a, 4));
        reservation = a;
        break;
      }
      if (op == 0x03) { /* sc.w */
        /* The store happens only if the reservation is for this very address. The reservation ends
           either way, so a second sc.w without a new lr.w fails and returns 1. */
        const int ok = reservation == a;
        if (ok) store(a, 4, b);
        reservation = UINT32_MAX;
        set(rd, ok ? 0 : 1);
        break;
      }
      const uint32_t old = load(a, 4);
      uint32_t v;
      switch (op) {
        case 0x01: v = b; break;
        case 0x00: v = old + b; break;
        case 0x04: v = old ^ b; break;
        case 0x0C: v = old & b; break;
        case 0x08: v = old | b; break;
        case 0x10: v = (int32_t)old < (int32_t)b ? old : b; break;
        case 0x14: v = (int32_t)old > (int32_t)b ? old : b; break;
        case 0x18: v = old < b ? old : b; break;
        case 0x1C: v = old > b ? old : b; break;
        default: die(2, "illegal atomic", in); return 0;
      }
      store(a, 4, v);
      set(rd, old);
      break;
    }
    case 0x73: {
      const unsigned n = in >> 20;
      if (f3 == 0) {
        if (in == 0x10500073u) { /* wfi */
          /* Bit 3 of mstatus is the machine interrupt enable; with it clear, this is the normal
             end of a run. */
          if (!(csr[0x300] & 8)) return 1;
          die(2, "wfi with interrupts on (nothing would wake it here)", in);
        }
        if (in == 0x30200073u) { /* mret */
          pc = csr[0x341];
          break;
        }
        die(2, in == 0x00100073u ? "ebreak" : "ecall or illegal system instruction", in);
      }
      /* Bit 2 of f3 marks the immediate forms, where the five-bit rs1 field is itself the operand.
         Setting bits with the value 8 on mstatus thus turns interrupts on, and a later wfi is a
         fault. */
      const uint32_t old = csr[n], src = (f3 & 4) ? rs1 : a;
      switch (f3 & 3) {
        case 1: csr[n] = src; break;
        case 2: if (rs1) csr[n] = old | src; break;
        case 3: if (rs1) csr[n] = old & ~src; break;
        default: die(2, "illegal CSR instruction", in);
      }
      set(rd, old);
      break;
    }
    default: die(2, "illegal instruction", in);
  }
  return 0;
}

/* The compressed instructions of RV32C without the floating-point ones. */
static int exec16(uint32_t in) {
  const uint32_t at = pc;
  const unsigned q = in & 3, f3 = bits(in, 15, 13);
  const unsigned rd = bits(in, 11, 7), rs2 = bits(in, 6, 2);
  /* The three-bit register fields reach only x8 to x15, hence the 8 added. */
  const unsigned rdp = 8 + bits(in, 4, 2), rs1p = 8 + bits(in, 9, 7);
  const int32_t imm6 = sext((bits(in, 12, 12) << 5) | bits(in, 6, 2), 6);
  const uint32_t lw_off = (bits(in, 12, 10) << 3) | (bits(in, 6, 6) << 2) | (bits(in, 5, 5) << 6);
  pc += 2;
  /* Flash beyond the image is zero-filled, so execution that runs on past the program stops here. */
  if (in == 0) die(2, "illegal instruction", in);
  if (q == 0) {
    if (f3 == 0) {
      const uint32_t imm = (bits(in, 12, 11) << 4) | (bits(in, 10, 7) << 6) |
                           (bits(in, 6, 6) << 2) | (bits(in, 5, 5) << 3);
      if (!imm) die(2, "illegal instruction", in);
      set(rdp, x[2] + imm);
    } else if (f3 == 2) {
      set(rdp, load(x[rs1p] + lw_off, 4));
    } else if (f3 == 6) {
      store(x[rs1p] + lw_off, 4, x[rdp]);
    } else {
      die(2, "illegal instruction", in);
    }
    return 0;
  }
  if (q == 1) {
    const uint32_t j_off = (bits(in, 12, 12) << 11) | (bits(in, 11, 11) << 4) |
                           (bits(in, 10, 9) << 8) | (bits(in, 8, 8) << 10) |
                           (bits(in, 7, 7) << 6) | (bits(in, 6, 6) << 7) |
                           (bits(in, 5, 3) << 1) | (bits(in, 2, 2) << 5);
    const uint32_t b_off = (bits(in, 12, 12) << 8) | (bits(in, 11, 10) << 3) |
                           (bits(in, 6, 5) << 6) | (bits(in, 4, 3) << 1) | (bits(in, 2, 2) << 5);
    switch (f3) {
      case 0: set(rd, x[rd] + (uint32_t)imm6); break;
      case 1: set(1, at + 2); jump(at + (uint32_t)sext(j_off, 12), at); break;
      case 2: set(rd, (uint32_t)imm6); break;
      case 3:
        /* With rd 2 this encoding adjusts the stack pointer in multiples of 16, from -512 to 496;
           with other registers it loads an upper immediate. A zero immediate is reserved in both. */
        if (rd == 2) {
          const uint32_t imm = (bits(in, 12, 12) << 9) | (bits(in, 6, 6) << 4) |
                               (bits(in, 5, 5) << 6) | (bits(in, 4, 3) << 7) |
                               (bits(in, 2, 2) << 5);
          if (!imm) die(2, "illegal instruction", in);
          x[2] += (uint32_t)sext(imm, 10);
        } else {
          if (!imm6) die(2, "illegal instruction", in);
          set(rd, (uint32_t)imm6 << 12);
        }
        break;
      case 4: {
        const unsigned f2 = bits(in, 11, 10);
        const uint32_t a = x[rs1p];
        if (f2 == 0)
          x[rs1p] = a >> bits(in, 6, 2);
        else if (f2 == 1)
          x[rs1p] = (uint32_t)((int32_t)a >> bits(in, 6, 2));
        else if (f2 == 2)
          x[rs1p] = a & (uint32_t)imm6;
        else {
          /* With bit 12 set these encodings are reserved on RV32; the 64-bit ISA uses them for its
             word operations. */
          if (bits(in, 12, 12)) die(2, "illegal instruction", in);
          const uint32_t b = x[rdp];
          const unsigned op = bits(in, 6, 5);
          x[rs1p] = op == 0 ? a - b : op == 1 ? a ^ b : op == 2 ? (a | b) : (a & b);
        }
        break;
      }
      case 5: jump(at + (uint32_t)sext(j_off, 12), at); break;
      case 6: if (x[rs1p] == 0) jump(at + (uint32_t)sext(b_off, 9), at); break;
      case 7: if (x[rs1p] != 0) jump(at + (uint32_t)sext(b_off, 9), at); break;
    }
    return 0;
  }
  switch (f3) {
    case 0: set(rd, x[rd] << bits(in, 6, 2)); break;
    case 2: {
      const uint32_t off = (bits(in, 12, 12) << 5) | (bits(in, 6, 4) << 2) | (bits(in, 3, 2) << 6);
      if (!rd) die(2, "illegal instruction", in);
      set(rd, load(x[2] + off, 4));
      break;
    }
    case 4:
      if (!bits(in, 12, 12)) {
        if (rs2) set(rd, x[rs2]);
        else if (rd) jump(x[rd] & ~1u, at);
        else die(2, "illegal instruction", in);
      } else {
        /* The jump target is read before the link is written, because the target register may be
           x1 itself. */
        if (rs2) set(rd, x[rd] + x[rs2]);
        else if (rd) { const uint32_t t = x[rd]; set(1, at + 2); jump(t & ~1u, at); }
        else die(2, "ebreak", in);
      }
      break;
    case 6: {
      const uint32_t off = (bits(in, 12, 9) << 2) | (bits(in, 8, 7) << 6);
      store(x[2] + off, 4, x[rs2]);
      break;
    }
    default: die(2, "illegal instruction", in);
  }
  return 0;
}

/* Accepts decimal, 0x hex and leading-zero octal, and stops at '=' or ':', so a whole option value
   can be passed: "0x20000000:16" yields the address, and the caller parses the length from after
   the colon. */
static uint32_t number(const char *text) {
  char *end;
  const unsigned long v = strtoul(text, &end, 0);
  if (*text == '\0' || (*end != '\0' && *end != '=' && *end != ':')) {
    fprintf(stderr, "rv32sim: bad number %s\n", text);
    exit(1);
  }
  return (uint32_t)v;
}

int main(int argc, char **argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: rv32sim IMAGE FLASH_BASE FLASH_SIZE RAM_BASE RAM_SIZE [option]...\n");
    return 1;
  }
  flash_base = number(argv[2]);
  flash_size = number(argv[3]);
  ram_base = number(argv[4]);
  ram_size = number(argv[5]);
  flash = calloc(flash_size, 1);
  ram = malloc(ram_size);
  memset(ram, 0xA5, ram_size);
  FILE *image = fopen(argv[1], "rb");
  if (!image) {
    perror(argv[1]);
    return 1;
  }
  const size_t n = fread(flash, 1, flash_size, image);
  /* If a byte is left after flash_size bytes were read, the image does not fit. */
  if (fgetc(image) != EOF) {
    fprintf(stderr, "rv32sim: %s is larger than the flash (%zu bytes read)\n", argv[1], n);
    return 2;
  }
  fclose(image);

  const char *dumps[16];
  int dump_count = 0;
  for (int i = 6; i + 1 < argc; i += 2) {
    const char *value = argv[i + 1];
    if (!strcmp(argv[i], "--or") && forced_count < 16 && strchr(value, '=')) {
      forced[forced_count].addr = number(value);
      forced[forced_count++].bits = number(strchr(value, '=') + 1);
    } else if (!strcmp(argv[i], "--uart") && uart_count < 4 && strchr(value, '=')) {
      uarts[uart_count].addr = number(value);
      uarts[uart_count].file = fopen(strchr(value, '=') + 1, "wb");
      if (!uarts[uart_count++].file) {
        perror(value);
        return 1;
      }
    } else if (!strcmp(argv[i], "--dump") && dump_count < 16 && strchr(value, ':')) {
      /* Only the text is kept; it is parsed after the program has stopped. */
      dumps[dump_count++] = value;
    } else {
      fprintf(stderr, "rv32sim: bad option %s %s\n", argv[i], value);
      return 1;
    }
  }

  pc = flash_base;
  unsigned long long steps = 0;
  for (;; ++steps) {
    if (steps == STEP_LIMIT) die(4, "step limit reached after", (uint32_t)steps);
    /* Fetching by halfwords lets a 32-bit instruction start at an address that is only 2-aligned,
       where a word load would fault. Low bits 11 mark such an instruction, and its second half is
       read only then, so a compressed one may be the last in flash. */
    const uint32_t low = load(pc, 2);
    const int stopped = (low & 3) == 3 ? exec32(low | (load(pc + 2, 2) << 16)) : exec16(low);
    if (stopped) break;
  }
  for (int i = 0; i < uart_count; ++i) fclose(uarts[i].file);

  printf("exit %" PRId32 "\n", (int32_t)x[10]);
  for (int i = 0; i < dump_count; ++i) {
    const uint32_t addr = number(dumps[i]), len = number(strchr(dumps[i], ':') + 1);
    /* Reading through load() means a dump shows the --or bits too, and an address outside the
       regions ends the run with status 2. */
    for (uint32_t k = 0; k < len; ++k) printf("%02" PRIx32, load(addr + k, 1));
    printf("\n");
  }
  fprintf(stderr, "rv32sim: stopped after %llu instructions\n", steps);
  return 0;
}
