// Single-precision floating point of the base set: reg2 = reg2 op reg1, round to nearest.
#include <cfenv>
#include <cmath>
#include <cstring>

#include "board/cpu.h"

namespace board {
namespace {

// Copying the bytes keeps the bit pattern and avoids the undefined behaviour of reading an integer
// through a float pointer.
float AsFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
uint32_t AsBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Denormal, NaN and infinity are reserved operands; zero is fine.
bool Reserved(uint32_t v) {
  // Negative zero, 0x80000000, has e and m both 0 and so passes; 0x00000001 is a denormal and does
  // not.
  const uint32_t e = (v >> 23) & 0xFF, m = v & 0x7FFFFF;
  return e == 0xFF || (e == 0 && m != 0);
}

constexpr unsigned kCmpf = 0x00, kCvtws = 0x02, kCvtsw = 0x03, kAddf = 0x04, kSubf = 0x05,
                   kMulf = 0x06, kDivf = 0x07, kTrnc = 0x0B;

}  // namespace

// The left operand a is also the destination; conversions read only b. The accuracy and exception
// flags are only ever set here, so they accumulate over instructions until other code clears them.
bool Cpu::ExecFloat(unsigned sub, unsigned r1, unsigned r2, CpuEvent* event) {
  uint32_t& p = sr_[kPsw];
  const uint32_t a = r_[r2], b = r_[r1];
  // Ends the instruction with PC still at its start and reg2 unwritten, since the caller returns
  // at once and skips the PC step. True means handled, not free of exceptions.
  auto trap = [&](uint32_t flag, uint16_t code) {
    p |= flag;
    *event = Enter(code, 0xFFFFFF60, pc_);
    return true;
  };
  // Negative zero counts as zero, so it sets Z without S or CY. A negative result sets S and CY
  // together, and OV is cleared.
  auto result_flags = [&](uint32_t bits) {
    const bool zero = (bits & 0x7FFFFFFF) == 0;
    const bool neg = !zero && (bits >> 31);
    p = (p & ~(psw::kZ | psw::kS | psw::kOv | psw::kCy)) | (zero ? psw::kZ : 0) |
        (neg ? psw::kS | psw::kCy : 0);
  };

  switch (sub) {
    case kCvtws: {
      const int32_t i = static_cast<int32_t>(b);
      const float f = static_cast<float>(i);
      // Both values are exact as doubles, so a difference means rounding took place: 16777217
      // becomes 16777216.0 and sets the flag.
      if (static_cast<double>(f) != static_cast<double>(i)) p |= psw::kFpr;
      result_flags(AsBits(f));
      set_reg(r2, AsBits(f));
      break;
    }
    case kCvtsw: case kTrnc: {
      if (Reserved(b)) return trap(psw::kFro, exc::kFpReserved);
      const double f = AsFloat(b);
      const double d = sub == kTrnc ? std::trunc(f) : std::nearbyint(f);
      // The range is tested after rounding and before the cast, because converting an out-of-range
      // double to int32_t is undefined. -2147483648.0 is accepted and 2147483648.0 traps.
      if (!(d >= -2147483648.0 && d < 2147483648.0)) return trap(psw::kFiv, exc::kFpInvalid);
      if (d != f) p |= psw::kFpr;
      const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(d));
      // CY is left as it was, unlike in the other operations.
      p = (p & ~(psw::kZ | psw::kS | psw::kOv)) | (v == 0 ? psw::kZ : 0) |
          ((v >> 31) ? psw::kS : 0);
      set_reg(r2, v);
      break;
    }
    case kCmpf: {
      if (Reserved(a) || Reserved(b)) return trap(psw::kFro, exc::kFpReserved);
      const float x = AsFloat(a), y = AsFloat(b);
      p = (p & ~(psw::kZ | psw::kS | psw::kOv | psw::kCy)) | (x == y ? psw::kZ : 0) |
          (x < y ? psw::kS | psw::kCy : 0);
      break;
    }
    case kAddf: case kSubf: case kMulf: case kDivf: {
      if (Reserved(a) || Reserved(b)) return trap(psw::kFro, exc::kFpReserved);
      const float x = AsFloat(a), y = AsFloat(b);
      // Zero divided by zero must be told apart first, as it raises the invalid trap instead of
      // the zero-divide one. The comparison also matches a negative zero divisor.
      if (sub == kDivf && y == 0.0f) {
        if (x == 0.0f) return trap(psw::kFiv, exc::kFpInvalid);
        return trap(psw::kFzd, exc::kFpZeroDivide);
      }
      // A double has exponent range to spare for any result of two floats, so a value that
      // overflows a float is still available for wrapping.
      double exact;
      switch (sub) {
        case kAddf: exact = static_cast<double>(x) + y; break;
        case kSubf: exact = static_cast<double>(x) - y; break;
        case kMulf: exact = static_cast<double>(x) * y; break;
        default: exact = static_cast<double>(x) / y; break;
      }
      // Cleared after the double calculation so that its rounding is not counted. The volatile
      // operands make the float operation run on the host, whose flags are then read.
      std::feclearexcept(FE_ALL_EXCEPT);
      volatile float vx = x, vy = y;
      float res;
      switch (sub) {
        case kAddf: res = vx + vy; break;
        case kSubf: res = vx - vy; break;
        case kMulf: res = vx * vy; break;
        default: res = vx / vy; break;
      }
      const int raised = std::fetestexcept(FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW);
      if (raised & FE_INEXACT) p |= psw::kFpr;
      if (raised & FE_OVERFLOW) {
        // The result goes back with its exponent wrapped by 192, then the trap.
        const float wrapped = static_cast<float>(std::ldexp(exact, -192));
        // Unlike the other traps, this one writes reg2 and the condition flags before entering the
        // handler. For 2^100 * 2^100 the stored value is 2^200 / 2^192 = 256.
        p |= psw::kFov;
        result_flags(AsBits(wrapped));
        set_reg(r2, AsBits(wrapped));
        *event = Enter(exc::kFpOverflow, 0xFFFFFF60, pc_);
        return true;
      }
      // The test on exact keeps a true zero, such as 1 - 1, from being flagged as an underflow.
      if (exact != 0.0 && (std::fpclassify(res) == FP_SUBNORMAL || res == 0.0f)) {
        p |= psw::kFud;
        if (sub != kDivf) res = 0.0f;
      }
      result_flags(AsBits(res));
      set_reg(r2, AsBits(res));
      break;
    }
    default:
      return false;
  }
  pc_ += 4;
  return true;
}

}  // namespace board
