// Text a remote source sends about a movie, made fit for the catalogue. The
// pages write catalogue values into their markup as stored, so what comes
// from outside is reduced to plain text first: tags dropped (scripts and
// styles with their content), character references decoded, control
// characters gone, and the result cut to a length. A name then loses the
// characters that would end an attribute or open a tag; a description keeps
// its line breaks as <br> with its text escaped.
#ifndef ZELVO_TOOLS_CATALOGUE_COLLECT_TEXT_H_
#define ZELVO_TOOLS_CATALOGUE_COLLECT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo {

// One line of plain text of at most max_chars characters (code points),
// without < > and ".
std::string PlainLine(std::string_view html, size_t max_chars);

// A description as markup that holds nothing but its escaped text and <br>
// between its lines, of at most max_chars characters of text.
std::string DescriptionMarkup(std::string_view html, size_t max_chars);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COLLECT_TEXT_H_
