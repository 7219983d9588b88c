/*
 * Converts text between UTF-8 and UTF-16 for any two-byte unit type. DecodeUtf8Character checks
 * one sequence at a time against a table of lead-byte rules. The two Convert functions walk the
 * input, decoding sequences or pairing surrogates, and hand each whole character to a
 * ConversionOutput. That output writes while the character fits and keeps counting what the full
 * text needs. The fixed-field wrappers use a single pass; the string wrappers run twice, once with
 * no output to measure and once into a string of exactly that size.
 */
#include "core/utf_conversion.h"

#include <cwchar>

#include "core/utf8_encode.h"

namespace plugfw {
namespace {

// A continuation byte has the form 10xxxxxx.
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Per lead byte: the sequence's length and the range of its second byte, which is where RFC 3629
// rules out over-long forms, surrogates and code points past U+10FFFF.
struct LeadRule {
  uint8_t firstLead, lastLead;
  int32_t length;
  uint8_t secondMin, secondMax;
  uint8_t payloadMask;
};

// Example: E0 admits only A0..BF as its second byte, so E0 80 80 (an over-long U+0000) is rejected
// at the second byte. ED stops at 9F, which keeps out the surrogates. F4 stops at 8F, which caps
// the code point at U+10FFFF.
constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF, 0x1F}, {0xE0, 0xE0, 3, 0xA0, 0xBF, 0x0F}, {0xE1, 0xEC, 3, 0x80, 0xBF, 0x0F},
    {0xED, 0xED, 3, 0x80, 0x9F, 0x0F}, {0xEE, 0xEF, 3, 0x80, 0xBF, 0x0F}, {0xF0, 0xF0, 4, 0x90, 0xBF, 0x07},
    {0xF1, 0xF3, 4, 0x80, 0xBF, 0x07}, {0xF4, 0xF4, 4, 0x80, 0x8F, 0x07},
};

// Null means the byte cannot start any sequence: a stray continuation byte, C0, C1, or F5 and
// above. The decoder reports such a byte as a one-byte ill-formed part.
const LeadRule* RuleFor(uint8_t lead) {
  for (const LeadRule& rule : kLeadRules) {
    if (lead >= rule.firstLead && lead <= rule.lastLead) return &rule;
  }
  return nullptr;
}

// The end of a terminated text is its terminator; of any other, its length, so nothing past it
// is read.
template <typename Unit>
bool AtEnd(const Unit* text, size_t at, size_t length) {
  return length == kToTerminator ? text[at] == Unit{0} : at >= length;
}

}  // namespace

Utf8Character DecodeUtf8Character(const char* text, size_t available) {
  Utf8Character character;
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  const LeadRule* rule = RuleFor(lead);
  // The default Utf8Character is a one-byte ill-formed U+FFFD, so the caller steps over just this
  // lead byte.
  if (rule == nullptr) return character;
  uint32_t value = lead & rule->payloadMask;
  for (int32_t i = 1; i < rule->length; ++i) {
    // A NUL fits neither test, so a terminated text is never read past its end either.
    const uint8_t byte = static_cast<size_t>(i) < available ? static_cast<uint8_t>(text[i]) : 0;
    const bool fits = i == 1 ? byte >= rule->secondMin && byte <= rule->secondMax : IsContinuation(byte);
    // The maximal ill-formed part ends before the first byte that does not fit. For example, E2 82
    // 41 gives length 2, and the caller then reads 41 as its own character.
    if (!fits) {
      character.length = i;
      return character;
    }
    // Each continuation byte adds six payload bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
    // 0xE9.
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, rule->length, true};
}

namespace {

// Where a conversion writes: whole characters while they fit with the terminator after them,
// then nothing more, though it goes on counting what the whole text needs.
template <typename Unit>
class ConversionOutput {
 public:
  // A null out forces capacity 0, so Put never writes and Finish writes no terminator; this is the
  // measuring mode.
  ConversionOutput(Unit* out, size_t capacity) : out_(out), capacity_(out != nullptr ? capacity : 0) {}

  void Put(const Unit* units, size_t count) {
    result_.needed += count;
    // The +1 keeps room for the terminator. Once a character fails to fit, full_ stays set, so a
    // shorter later character is never written after a gap. Example: capacity 4, two units
    // written, a surrogate pair: 2 + 2 + 1 = 5 > 4, so the pair is dropped whole.
    full_ = full_ || result_.written + count + 1 > capacity_;
    if (full_) return;
    for (size_t i = 0; i < count; ++i) out_[result_.written++] = units[i];
  }
  void MarkReplaced() { result_.replaced = true; }
  TextConversion Finish() {
    // Put only writes while written + 1 stays within capacity, so the slot at written is always
    // inside the buffer here.
    if (capacity_ > 0) out_[result_.written] = Unit{0};
    return result_;
  }

 private:
  Unit* out_;
  size_t capacity_;
  TextConversion result_;
  bool full_ = false;
};

}  // namespace

template <typename Unit>
TextConversion ConvertUtf8ToUtf16(const char* text, size_t length, Unit* out, size_t capacity,
                                  IllFormedUtf8 rule) {
  ConversionOutput<Unit> output(out, capacity);
  const bool terminated = length == kToTerminator;
  for (size_t at = 0; text != nullptr && !AtEnd(text, at, length);) {
    // Terminated text lets the decoder read the whole sequence, since a NUL fails its tests.
    // Counted text bounds it by the bytes that remain.
    const Utf8Character character = DecodeUtf8Character(text + at, terminated ? kToTerminator : length - at);
    if (!character.wellFormed) output.MarkReplaced();
    // Each byte of the ill-formed part becomes the unit of its own value; for example, a lone E9
    // becomes U+00E9 rather than U+FFFD.
    if (!character.wellFormed && rule == IllFormedUtf8::kKeepBytes) {
      for (int32_t i = 0; i < character.length; ++i) {
        const Unit unit = static_cast<Unit>(static_cast<uint8_t>(text[at++]));
        output.Put(&unit, 1);
      }
      continue;
    }
    at += static_cast<size_t>(character.length);
    // Example: U+1F600 gives offset 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D and the low
    // unit is 0xDC00 + 0x200 = 0xDE00.
    if (character.codePoint > 0xFFFF) {
      const uint32_t offset = character.codePoint - 0x10000;
      const Unit pair[] = {static_cast<Unit>(0xD800 + (offset >> 10)),
                           static_cast<Unit>(0xDC00 + (offset & 0x3FF))};
      output.Put(pair, 2);
    } else {
      const Unit unit = static_cast<Unit>(character.codePoint);
      output.Put(&unit, 1);
    }
  }
  return output.Finish();
}

template <typename Unit>
TextConversion ConvertUtf16ToUtf8(const Unit* text, size_t length, char* out, size_t capacity) {
  ConversionOutput<char> output(out, capacity);
  const bool terminated = length == kToTerminator;
  for (size_t at = 0; text != nullptr && !AtEnd(text, at, length);) {
    // Going through uint16_t makes a signed wchar_t give the same code unit value.
    uint32_t codePoint = static_cast<uint16_t>(text[at++]);
    // A low unit is only looked at while it lies inside the length. For terminated text, the NUL
    // is not a low surrogate, so the pairing check stops there.
    if (IsHighSurrogate(codePoint) && (terminated || at < length) &&
        IsLowSurrogate(static_cast<uint16_t>(text[at]))) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<uint16_t>(text[at++]) - 0xDC00);
    } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
      // A lone surrogate of either kind becomes U+FFFD, which encodes to three bytes.
      codePoint = kReplacementCharacter;
      output.MarkReplaced();
    }
    char bytes[4];
    output.Put(bytes, static_cast<size_t>(EncodeUtf8CodePoint(codePoint, bytes)));
  }
  return output.Finish();
}

template <typename Unit>
int32_t Utf8ToUtf16(const char* text, Unit* out, int32_t capacity) {
  // With no room even for a terminator, out is left untouched.
  if (capacity < 1) return 0;
  return static_cast<int32_t>(
      ConvertUtf8ToUtf16(text, kToTerminator, out, static_cast<size_t>(capacity)).written);
}

template <typename Unit>
int32_t Utf16ToUtf8(const Unit* text, char* out, int32_t capacity) {
  if (capacity < 1) return 0;
  return static_cast<int32_t>(
      ConvertUtf16ToUtf8(text, kToTerminator, out, static_cast<size_t>(capacity)).written);
}

template <typename Unit>
std::basic_string<Unit> Utf16String(const char* text, size_t length, bool* replaced) {
  // needed excludes the terminator, so the second pass gets needed + 1. Its terminator then lands
  // on the string's own closing null, and every character fits.
  const TextConversion measured = ConvertUtf8ToUtf16<Unit>(text, length, nullptr, 0);
  if (replaced != nullptr) *replaced = measured.replaced;
  std::basic_string<Unit> wide(measured.needed, Unit{0});
  if (measured.needed > 0) ConvertUtf8ToUtf16(text, length, &wide[0], measured.needed + 1);
  return wide;
}

template <typename Unit>
std::string Utf8String(const Unit* text, size_t length, bool* replaced) {
  const TextConversion measured = ConvertUtf16ToUtf8<Unit>(text, length, nullptr, 0);
  if (replaced != nullptr) *replaced = measured.replaced;
  std::string utf8(measured.needed, '\0');
  if (measured.needed > 0) ConvertUtf16ToUtf8(text, length, &utf8[0], measured.needed + 1);
  return utf8;
}

// Lists each template once per unit type so the explicit instantiations below stay in step with
// one another.
#define PLUGFW_UTF_CONVERSIONS_FOR(Unit)                                                               \
  template TextConversion ConvertUtf8ToUtf16<Unit>(const char*, size_t, Unit*, size_t, IllFormedUtf8); \
  template TextConversion ConvertUtf16ToUtf8<Unit>(const Unit*, size_t, char*, size_t);                \
  template int32_t Utf8ToUtf16<Unit>(const char*, Unit*, int32_t);                                     \
  template int32_t Utf16ToUtf8<Unit>(const Unit*, char*, int32_t);                                     \
  template std::basic_string<Unit> Utf16String<Unit>(const char*, size_t, bool*);                      \
  template std::string Utf8String<Unit>(const Unit*, size_t, bool*);

// char16_t is always instantiated; wchar_t only where it is at most 16 bits wide, so the surrogate
// arithmetic above holds for it.
PLUGFW_UTF_CONVERSIONS_FOR(char16_t)
#if WCHAR_MAX <= 0xFFFF
PLUGFW_UTF_CONVERSIONS_FOR(wchar_t)
#endif
#undef PLUGFW_UTF_CONVERSIONS_FOR

}  // namespace plugfw
