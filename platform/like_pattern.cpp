#include "platform/like_pattern.h"

#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "values/utf8.h"

namespace zelvo {

struct LikePattern::Element {
  enum Kind { kAnyRun, kAnyOne, kCharacter, kClass } kind;
  char32_t character = 0;               // kCharacter, folded
  std::vector<CodePointRange> ranges;   // kClass, folded
  bool negated = false;                 // kClass

  bool Matches(char32_t c) const {
    switch (kind) {
      case kAnyOne: return true;
      case kCharacter: return c == character;
      case kClass: {
        bool inside = false;
        for (const CodePointRange& r : ranges) inside = inside || (c >= r.first && c <= r.last);
        return inside != negated;
      }
      case kAnyRun: break;
    }
    return false;
  }
};

namespace {

using Element = LikePattern::Element;

// Whether text may hold a character written in more bytes than it needs,
// which reads as the same character: its first byte is C0 or C1 (what
// b & FE leaves as C0), E0 or F0 (what b & EF leaves as E0). Each text of a
// search is looked at so, sixteen bytes at a time where the processor has
// the instructions.
bool HoldsLongForm(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
#ifdef __SSE2__
  const __m128i fe = _mm_set1_epi8(static_cast<char>(0xFE)), c0 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF)), e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, fe), c0),
                                       _mm_cmpeq_epi8(_mm_and_si128(bytes, ef), e0));
    if (_mm_movemask_epi8(first) != 0) return true;
  }
#endif
  for (; p < end; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if ((b & 0xFE) == 0xC0 || (b & 0xEF) == 0xE0) return true;
  }
  return false;
}

std::vector<char32_t> FoldedCodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) out.push_back(FoldLatinCase(NextCodePoint(text, i)));
  return out;
}

std::vector<Element> Parse(std::string_view pattern, std::optional<char32_t> escape) {
  const std::vector<char32_t> p = FoldedCodePoints(pattern);
  std::vector<Element> elements;
  for (size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    if (escape && c == FoldLatinCase(*escape) && i + 1 < p.size()) {
      elements.push_back({Element::kCharacter, p[++i], {}, false});
    } else if (c == U'%') {
      if (elements.empty() || elements.back().kind != Element::kAnyRun) {
        elements.push_back({Element::kAnyRun, 0, {}, false});
      }
    } else if (c == U'_') {
      elements.push_back({Element::kAnyOne, 0, {}, false});
    } else if (c == U'[') {
      size_t close = i + 1;
      if (close < p.size() && p[close] == U'^') ++close;
      while (close < p.size() && p[close] != U']') ++close;
      if (close == p.size()) {  // never closed: the bracket itself
        elements.push_back({Element::kCharacter, c, {}, false});
        continue;
      }
      Element set{Element::kClass, 0, {}, false};
      size_t j = i + 1;
      if (p[j] == U'^') {
        set.negated = true;
        ++j;
      }
      for (; j < close; ++j) {
        if (j + 2 < close && p[j + 1] == U'-') {
          set.ranges.push_back({p[j], p[j + 2]});
          j += 2;
        } else {
          set.ranges.push_back({p[j], p[j]});
        }
      }
      elements.push_back(std::move(set));
      i = close;
    } else {
      elements.push_back({Element::kCharacter, c, {}, false});
    }
  }
  return elements;
}

// Whether c is the small form of one of kFoldedCapitals.
bool IsFoldedSmall(char32_t c) {
  for (const CodePointRange& r : kFoldedCapitals) {
    if (c >= r.first + 0x20 && c <= r.last + 0x20) return true;
  }
  return false;
}

}  // namespace

char32_t FoldLatinCase(char32_t c) {
  for (const CodePointRange& r : kFoldedCapitals) {
    if (c >= r.first && c <= r.last) return c + 0x20;
  }
  return c;
}

LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape)
    : elements_(Parse(pattern, escape)), escape_(escape) {
  // In UTF-8 no character's bytes begin inside another's, so finding the
  // bytes is finding the characters. U+FFFD is left out: a stray byte of
  // the text reads as one.
  if (elements_.size() < 3 || elements_.front().kind != Element::kAnyRun ||
      elements_.back().kind != Element::kAnyRun) {
    return;
  }
  std::string held;
  for (size_t i = 1; i + 1 < elements_.size(); ++i) {
    const Element& e = elements_[i];
    if (e.kind != Element::kCharacter || IsFoldedSmall(e.character) || e.character == 0xFFFD) return;
    AppendUtf8(held, e.character);
  }
  held_ = std::move(held);
}

LikePattern::~LikePattern() = default;

bool LikePattern::Matches(std::string_view text) const {
  if (held_) {
    // glibc's memmem, unlike string_view::find, does not stop at every byte
    // that begins the characters: in Chinese text most bytes begin one.
    if (memmem(text.data(), text.size(), held_->data(), held_->size())) return true;
    if (!HoldsLongForm(text)) return false;
  }
  // Every element but "%" takes exactly one character, so on a mismatch it
  // is enough to let the last "%" take one character more. Positions are
  // byte offsets of the text's characters, read as they are reached.
  size_t e = 0, c = 0;
  std::optional<size_t> run_element, run_end;
  while (c < text.size()) {
    if (e < elements_.size() && elements_[e].kind == Element::kAnyRun) {
      run_element = e++;
      run_end = c;
      continue;
    }
    size_t next = c;
    const char32_t character = FoldLatinCase(NextCodePoint(text, next));
    if (e < elements_.size() && elements_[e].Matches(character)) {
      ++e;
      c = next;
    } else if (run_element) {
      e = *run_element + 1;
      NextCodePoint(text, *run_end);
      c = *run_end;
    } else {
      return false;
    }
  }
  while (e < elements_.size() && elements_[e].kind == Element::kAnyRun) ++e;
  return e == elements_.size();
}

bool LikeMatches(std::string_view text, std::string_view pattern,
                 std::optional<char32_t> escape) {
  return LikePattern(pattern, escape).Matches(text);
}

}  // namespace zelvo
