// The multibyte code page of the user-interface texts. The program keeps
// its texts as multibyte strings in the code page of the language bundle in
// use: 932 (Japanese Shift-JIS, also used for the plain-ASCII English texts)
// or 936 (Simplified Chinese GBK). The bundles themselves store UTF-8; the
// conversions here turn a bundle text into the program's form and a
// program text back into UTF-8 for the window layer.
#pragma once

#include <string>
#include <string_view>

namespace sq5 {

inline constexpr int kCodePageJapanese = 932;
inline constexpr int kCodePageChinese = 936;

// Whether the code page is one of the two above.
bool IsSupportedUiCodePage(int codePage);

// UTF-8 to the code page. Characters without a form in it become '?'; the
// result is false when that happened or the input was not valid UTF-8.
bool Utf8ToUiCodePage(int codePage, std::string_view in, std::string* out);

// The code page to UTF-8; bytes that form no character become U+FFFD and
// make the result false.
bool UiCodePageToUtf8(int codePage, std::string_view in, std::string* out);

// Cuts a text of the code page to at most `maxBytes` bytes without
// splitting a two-byte character.
std::string_view TruncateUiText(int codePage, std::string_view text,
                                size_t maxBytes);

// The code page of the language bundle now in use (932 until one is
// loaded), and its setter, called by the code that loads the bundle.
int CurrentUiCodePage();
void SetCurrentUiCodePage(int codePage);

}  // namespace sq5
