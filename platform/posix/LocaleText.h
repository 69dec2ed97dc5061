#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text in the locale's 8-bit code page (nl_langinfo(CODESET)), through iconv.
namespace qm::posix::detail {

// UTF-8 text in the locale's code page, '?' for what it cannot encode, cut at
// a character boundary so that it fits maxBytes.
std::string EncodeForLocale(std::string_view utf8, std::size_t maxBytes);

}  // namespace qm::posix::detail
