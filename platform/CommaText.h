// Comma text: the program's one-line list form.
// Writing: an item holding a character of code 32 or less, a comma or a double quote is put
// in double quotes with inner quotes doubled; an empty item is written as nothing; a list of
// one empty item is written as "".
// Reading: leading blanks and control characters are skipped; a quoted item runs to its
// closing quote ("" inside stands for one quote); any other item runs to the next comma,
// blank or control character; then blanks, and one comma with the blanks after it, are
// skipped. An unquoted blank therefore separates items like a comma, and an empty item at
// the very end of the text is not read.
#pragma once

#include <string>
#include <vector>

namespace commatext {

std::vector<std::string> split(const std::string& text);
std::string join(const std::vector<std::string>& items);
// Item index (from 0), "" when the text has fewer items.
std::string item(const std::string& text, int index);
// Quotes one item as join() would.
std::string quote(const std::string& item);

}  // namespace commatext
