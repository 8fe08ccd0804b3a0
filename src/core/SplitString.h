#pragma once

#include <QString>
#include <span>

namespace kq {

// Splits text at every occurrence of the delimiter into elements 1, 2, ... of fields
// (element 0 is not used). A piece of the text as long as the delimiter that occurs anywhere
// within the delimiter counts as a break, so with CR LF a break is found at its CR, and a lone
// CR or LF at the very end also breaks. Fields beyond the array are dropped; elements are
// overwritten, never cleared first.
void SplitString(const QString& text, const QString& delimiter, std::span<QString> fields);

}  // namespace kq
