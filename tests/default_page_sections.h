// The home page's blocks cut out of its rendered body, so that a test can
// look at one block alone.
#ifndef ZELVO_TESTS_DEFAULT_PAGE_SECTIONS_H_
#define ZELVO_TESTS_DEFAULT_PAGE_SECTIONS_H_

#include <regex>
#include <string>

namespace zelvo::testing {

// The text after the first `from` up to the next `to`; empty when either
// is missing.
inline std::string Between(const std::string& text, const std::string& from,
                           const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const size_t end = text.find(to, start + from.size());
  if (end == std::string::npos) return {};
  return text.substr(start + from.size(), end - start - from.size());
}

// The recommended strip, from its first row start to its last CRLF.
inline std::string RecommendedStrip(const std::string& body) {
  return Between(body, "id=\"AutoNumber1\">\r\n", "            </table>\r\n");
}

// The newest list's rows (or its empty text), inside the AutoNumber2 table.
inline std::string NewestList(const std::string& body) {
  return Between(body, "id=\"AutoNumber2\" style=\"border-collapse: collapse\" height=\"80\" "
                       "cellpadding=\"0\" width=\"207\" border=\"0\">",
                 "\r\n    </table>\r\n    </td>");
}

// The hot list's rows, inside the box's inner 217-wide table.
inline std::string HotListRows(const std::string& body) {
  return Between(body, "height=\"142\">\r\n                <table width=\"217\">",
                 "\r\n                </table>");
}

// The hot list box from its list to the end of the box.
inline std::string HotListFoot(const std::string& body) {
  return Between(body, "indeximg/tm_down.gif", "<td vAlign=\"top\" width=\"532\">");
}

// The category panorama, inside the cell that receives it.
inline std::string Panorama(const std::string& body) {
  return Between(body, "<td width=\"100%\" height=\"64\">", "\r\n                    </td>");
}

// The strip with each item replaced by "[id]", to show how items and row
// closings follow each other.
inline std::string StripSkeleton(const std::string& strip) {
  static const std::regex item(
      R"(\r\n<td align="center">\r\n<table [^>]*id="AutoNumber2">[\s\S]*?movie\.asp\?id=(\d+)[\s\S]*?</table>\r\n</td>)");
  return std::regex_replace(strip, item, "[$1]");
}

}  // namespace zelvo::testing

#endif  // ZELVO_TESTS_DEFAULT_PAGE_SECTIONS_H_
