/*
 * Streams one page of a listing in a single pass: the opening markup, a block per record from the
 * caller's current position, then the pager frame. The caller must open and position the recordset
 * first, since nothing here moves it back.
 */
#include "listing/listing_content.h"

#include <cstdint>

#include "listing/writer.h"
#include "platform/recordset_access.h"
#include "values/markup.h"

namespace zelvo {
namespace {

constexpr int64_t kMoviesPerPage = 14;

}  // namespace

Variant ShowContent(PageObject& page, Variant& rs, const Variant& category, MovieBlock variant) {
  return page.Handled("showContent", [&](Variant&) {
    Writer out(page.response());
    out.Text(R"(  <tr>
    <td width="100%"></td>
  </tr>
  <tr>
    <td width="100%">
    <table border="0" cellpadding="0" cellspacing="1" style="border-collapse: collapse" width="100%" id="AutoNumber1" bordercolor="#6D6D6D">
      <tr>
)"_crlf);
    int64_t movies = 0;
    int64_t column = 1;
    while (!AsRecordset(rs).Eof()) {
      ++movies;
      WriteMovieBlock(out, rs, category, variant);
      // Each even column ends a table row and starts another, so movies 1 and 2 share the first
      // row. After movie 14 the row just started stays empty and is closed by the markup below.
      if (column % 2 == 0) out.Text("      </tr>\r\n      <tr>\r\n");
      ++column;
      if (movies >= kMoviesPerPage) break;
      AsRecordset(rs).MoveNext();
    }
    AsRecordset(rs).Close();
    rs = Nothing();
    out.Text(R"(      </tr>
    </table>
    </td>
  </tr>
  <tr>
    <td width="100%" bordercolor="#00BF00">
    <table cellSpacing="0" cellPadding="0" width="95%" align="center" border="0">
      <tr>
        <td height="20"><p align="center">
        <table border="0" cellPadding="0" cellSpacing="0" width="100%" style="border-collapse: collapse" bordercolor="#111111">
          <tr><span lang="zh-cn">
            <td width="88%" height="18">)"_crlf);
  });
}

}  // namespace zelvo
