/*
 * Converts interface texts between UTF-8 and the two supported code pages, and holds the code page
 * now in use. Code page 936 goes through iconv and the GBK rules here, while any other value takes
 * the 932 functions of code_page.h. The current page is an atomic that the conversions do not
 * consult: callers pass the page they want.
 */
#include "platform/resource_text.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>

#include "platform/code_page.h"
#include "platform/state_reset.h"

namespace sq5 {
namespace {

// The user interface's code page: the one value of the platform layer that
// the program changes as it runs.
std::atomic<int> g_uiCodePage{kCodePageJapanese};
// The reset action restores 932, the value the variable starts with.
const StateReset kCodePageReset("platform/code page", kStateOrderPlatform,
                                [] { g_uiCodePage.store(kCodePageJapanese); });

bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Converts with the C library's converter; an unconvertible or invalid
// sequence becomes `replacement` and one input byte is skipped.
bool IconvConvert(const char* to, const char* from, std::string_view in,
                  std::string_view replacement, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter the input is passed on unconverted, and false tells the caller so.
    out->assign(in);
    return false;
  }
  bool clean = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out->append(buffer, sizeof buffer - dstLeft);
    if (rc != static_cast<size_t>(-1)) break;
    // Only the buffer was full; iconv has advanced `src` and `srcLeft`, so the next pass goes on
    // from there.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: skip the offending sequence.
    clean = false;
    out->append(replacement);
    // Skipping the whole character gives one replacement for it: a four-byte character without a
    // GBK form becomes one '?', not four.
    if (from == std::string_view("UTF-8")) {
      // Skip one whole UTF-8 character.
      ++src;
      --srcLeft;
      while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
        ++src;
        --srcLeft;
      }
    } else {
      const size_t skip =
          (srcLeft >= 2 && IsGbkLeadByte(static_cast<unsigned char>(*src))) ? 2
                                                                           : 1;
      src += skip;
      srcLeft -= skip;
    }
  }
  iconv_close(cd);
  return clean;
}

}  // namespace

bool IsSupportedUiCodePage(int codePage) {
  return codePage == kCodePageJapanese || codePage == kCodePageChinese;
}

bool Utf8ToUiCodePage(int codePage, std::string_view in, std::string* out) {
  if (codePage == kCodePageChinese) {
    return IconvConvert("GBK", "UTF-8", in, "?", out);
  }
  return Utf8ToCp932(in, out);
}

bool UiCodePageToUtf8(int codePage, std::string_view in, std::string* out) {
  if (codePage == kCodePageChinese) {
    return IconvConvert("UTF-8", "GBK", in, "\xEF\xBF\xBD", out);
  }
  return Cp932ToUtf8(in, out);
}

std::string_view TruncateUiText(int codePage, std::string_view text,
                                size_t maxBytes) {
  if (codePage != kCodePageChinese) return TruncateCp932(text, maxBytes);
  if (text.size() <= maxBytes) return text;
  size_t end = 0;
  while (end < text.size()) {
    // Walks from the start because a GBK second byte can also lie in the lead-byte range, so the
    // bytes at the cut do not show where a character begins. With three two-byte characters and
    // maxBytes 5, `end` goes 2, 4 and stops before 6, leaving 4 bytes.
    const size_t step =
        IsGbkLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + step > maxBytes) break;
    end += step;
  }
  return text.substr(0, end);
}

int CurrentUiCodePage() { return g_uiCodePage.load(); }

void SetCurrentUiCodePage(int codePage) {
  g_uiCodePage.store(IsSupportedUiCodePage(codePage) ? codePage
                                                     : kCodePageJapanese);
}

}  // namespace sq5
