// Fills a text's "{}" marks with values, in order.
#pragma once
#include <initializer_list>
#include <string>

namespace tovan {

std::string fill_text(const char* pattern, std::initializer_list<std::string> values);

}  // namespace tovan
