// Text at the boundary to Windows: the program keeps UTF-8 inside and converts
// to the wide or code-page form only where a Windows call takes it.
#pragma once
#include <string>

namespace tovan {

// Each returns 0, or -1 when the text has no exact counterpart (invalid UTF-8,
// or characters the code page cannot hold); `out` is then left empty.
[[nodiscard]] int wide_from_utf8(const std::string& utf8, std::wstring& out);
[[nodiscard]] int utf8_from_wide(const std::wstring& wide, std::string& out);
// The same where text without a counterpart may simply come out empty.
std::wstring wide_from_utf8(const std::string& utf8);
std::string utf8_from_wide(const std::wstring& wide);
// `code_page` may be CP_ACP (0), the system code page.
[[nodiscard]] int code_page_from_utf8(unsigned code_page, const std::string& utf8, std::string& out);

// Code-page text as UTF-8; byte sequences that are no character of the code
// page come out as the code page's replacement character.
std::string utf8_from_code_page(unsigned code_page, const std::string& text);

}  // namespace tovan
