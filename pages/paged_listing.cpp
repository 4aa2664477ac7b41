/*
 * Turns a page description into a complete paged listing, with the page variables as the only link
 * between its steps. The request sets category and page number, the sidebar is written, the
 * listing query is opened, and the position is settled before the page's own functions write pager
 * and movies. The order matters: the sidebar may use the same sql variable as the listing, and
 * showContent starts from wherever the recordset was left.
 */
#include "pages/paged_listing.h"

#include <string>
#include <vector>

#include "chrome/header_band.h"
#include "chrome/hot_list.h"
#include "chrome/sidebar.h"
#include "listing/page_number.h"
#include "platform/recordset_access.h"
#include "platform/request.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// All three statements leave out movies whose canlook is 3 and sort by descending articleid. The
// fixed order is what lets page 2 begin where page 1 ended, since every page is a new query.
constexpr std::string_view kVisibleMoviesQuery =
    "select * from learning where canlook<>3 order by articleid desc";
constexpr std::string_view kCategoryMoviesQuery =
    "select * from learning where typeid=? and canlook<>3 order by articleid desc";
constexpr std::string_view kRecommendedMoviesQuery =
    "select * from learning where canlook<>3 and best=1 order by articleid desc";

// Whether a coverage of the page's category narrows to it: not for the
// all-marker.
bool NarrowsToCategory(PageObject& page, Coverage coverage, const PagedListing& listing,
                       const Variant& category) {
  // The marker counts as no category whether ReadRequest filled it in or the request carried it,
  // as with typeid=所有最新电影 on newmovie.asp.
  return coverage == Coverage::kPageCategory &&
         !page.If([&] { return Equal(category, Variant(listing.all_marker)); });
}

void ReadRequest(PageObject& page, const PagedListing& listing, const PagedListingVariables& v) {
  page.Do([&] { v.maxperpage = 14; });
  page.Do([&] { v.CurrentPage = ReadPageNumber(page.request().Item("page")); });
  if (page.If([&] { return page.request().Item("typeid").is_empty(); })) {
    page.Do([&] { v.category = Variant(listing.all_marker); });
  } else {
    // Inner blanks go too, so "a b" is looked up as "ab".
    page.Do([&] { v.category = Replace(page.request().Item("typeid"), " ", ""); });
  }
}

void WriteFrameWithSidebar(PageObject& page, const PagedListing& listing,
                           const PagedListingVariables& v) {
  page.Write(R"(<table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width="100%" id="AutoNumber1">
  <tr>
    <td width="26%">
    <table class="top_tdbgall" cellSpacing="0" cellPadding="0" width="1000" align="center" border="0">
      <tr>
        <td vAlign="top" width="248">
)"_crlf);
  // Starts from the query over all categories, which takes no parameters; the query and its
  // parameter are then replaced together when the page narrows.
  HotList hot_list{.query = std::string(kAllCategoriesHotQuery),
                   .params = {},
                   .row_limit = listing.hot_list.row_limit,
                   .empty_text = listing.hot_list.empty_text,
                   .heading = listing.hot_list.heading};
  // This depends on the coverage alone, so it also holds for the all-marker. OpenListing later
  // overwrites sql with its own statement.
  if (listing.hot_list.coverage == Coverage::kPageCategory) hot_list.sql = &v.sql;
  if (NarrowsToCategory(page, listing.hot_list.coverage, listing, v.category)) {
    hot_list.query = std::string(kCategoryHotQuery);
    hot_list.params = {v.category};
  }
  WriteBoxedSidebar(page, v.rst, v.i, hot_list);
  page.Write(R"(        </td>
        <td width="772" valign="top">
        <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width="100%" id="AutoNumber2">
)"_crlf);
}

void OpenListing(PageObject& page, const PagedListing& listing, const PagedListingVariables& v) {
  std::vector<Variant> params;
  // Recommended listings are decided first and ignore the category. The parameter list stays empty
  // except for the one statement that has a placeholder.
  if (listing.listing == Coverage::kRecommended) {
    page.Do([&] { v.sql = Variant(kRecommendedMoviesQuery); });
  } else if (NarrowsToCategory(page, listing.listing, listing, v.category)) {
    page.Do([&] { v.sql = Variant(kCategoryMoviesQuery); });
    params = {v.category};
  } else {
    page.Do([&] { v.sql = Variant(kVisibleMoviesQuery); });
  }
  page.Do([&] { v.rs = page.server().CreateObject("adodb.recordset"); });
  page.Do([&] {
    // The keyset cursor gives PositionListing a real record count and lets it move and take a
    // bookmark.
    AsRecordset(v.rs).Open(v.sql.text(), page.Get(common::v_conn), kOpenKeyset, kLockReadOnly,
                           params);
  });
}

// Decides the current page and moves the listing to its first movie.
void PositionListing(PageObject& page, const PagedListingVariables& v) {
  // The number of movies before the current page, 28 for page 3. It is a callable because
  // CurrentPage may change between its uses.
  const auto start = [&] { return Multiply(Subtract(v.CurrentPage, 1), v.maxperpage); };
  // The listing must not be empty, which the caller has checked: with a total of 0, page 2 would
  // be turned into page 0.
  page.Do([&] { v.totalPut = AsRecordset(v.rs).RecordCount(); });
  if (page.If([&] { return Less(v.CurrentPage, 1); })) {
    page.Do([&] { v.CurrentPage = 1; });
  }
  if (page.If([&] { return Greater(start(), v.totalPut); })) {
    if (page.If([&] { return Equal(Mod(v.totalPut, v.maxperpage), 0); })) {
      page.Do([&] { v.CurrentPage = IntegerDivide(v.totalPut, v.maxperpage); });
    } else {
      page.Do([&] { v.CurrentPage = Add(IntegerDivide(v.totalPut, v.maxperpage), 1); });
    }
  }
  if (page.If([&] { return Equal(v.CurrentPage, 1); })) {
    // The listing starts at its first movie.
  } else if (page.If([&] { return Less(start(), v.totalPut); })) {
    // Move counts from the current record, so this relies on the recordset still being at its
    // first movie after opening.
    page.Do([&] { AsRecordset(v.rs).Move(start().whole()); });
    page.Do([&] { v.bookmark = AsRecordset(v.rs).Bookmark(); });
  } else {
    // Reached when the start equals the total: page 3 of 28 movies starts at 28, which is neither
    // greater nor less.
    page.Do([&] { v.CurrentPage = 1; });
  }
}

}  // namespace

void WritePagedListingBody(PageObject& page, const PagedListing& listing,
                           const PagedListingVariables& v, const PagedListingFunctions& f) {
  page.Write("\r\n<html>\r\n");
  // Has to come before the head, which is given the category.
  ReadRequest(page, listing, v);
  WriteListingHead(page, v.category, listing.scripts);
  WriteHeaderBand(page, v.rst, {f.todays, f.total});
  WriteFrameWithSidebar(page, listing, v);

  OpenListing(page, listing, v);
  // Both ends at once means that the recordset has no rows at all.
  if (page.If([&] { return AsRecordset(v.rs).Bof() && AsRecordset(v.rs).Eof(); })) {
    page.Write("<p align='center'> 该栏目没有任何电影</p>");
    page.EndPage();
    return;
  }
  PositionListing(page, v);

  const Variant filename(listing.filename);
  page.Do([&] { f.showpage(v.totalPut, v.maxperpage, filename); });
  // Nothing may move the recordset between PositionListing and this call.
  page.Do([&] { f.showContent(); });
  page.Do([&] { f.showpage1(v.totalPut, v.maxperpage, filename); });
  page.Write(R"(
            </td>
            </form>
          </span>
          </tr>
        </table>
        </td>
        <td width="4">　</td>
      </tr>
    </table>
    </td>
  </tr>
        </table>
        </td>
      </tr>
    </table>
    </td>
  </tr>
</table>
)"_crlf);
}

}  // namespace zelvo
