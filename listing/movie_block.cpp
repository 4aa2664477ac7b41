#include "listing/movie_block.h"

#include <string>

#include "host/component_settings.h"
#include "listing/writer.h"
#include "platform/recordset_access.h"
#include "values/gbk.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// Each data row is one white cell whose text begins with an ideographic space.
void OpenDataRow(Writer& out, std::string_view cell_attributes = {}) {
  // The cell's tag is left open here so that the caller's attributes can follow; they must bring
  // their own leading space, as the title row's width does. Each call needs a CloseDataRow after
  // the cell's content.
  out.Text(R"(                  <tr>
                    <td bgcolor="#FFFFFF")"_crlf);
  out.Text(cell_attributes);
  out.Text(">　");
}

void CloseDataRow(Writer& out) { out.Text("</td>\r\n                  </tr>\r\n"); }

void WritePoster(Writer& out, const Variant& rs, MovieBlock variant) {
  out.Text(R"(                <td>
                <table border="0" align="center" cellpadding="4" cellspacing="1" bgcolor="#cccccc">
                  <tr>
                    <td align="center" valign="middle" bgcolor="#FFFFFF"><a href="movie.asp?id=)"_crlf);
  out.FieldValue(rs, "articleid");
  out.Text(R"(" target="_blank"><img src=")");
  out.Text(CurrentSettings().siteurl);
  const Variant domurl = Field(rs, "domurl");
  if (Equal(domurl, "").truth()) {
    out.Text("IMAGES/nopic.gif");
  } else {
    out.Value(domurl);
  }
  if (variant == MovieBlock::kCategory) {
    out.Text(R"(" alt=")");
    out.FieldValue(rs, "title");
    out.Text(R"(" width="108" height="132" border="0"></a></td>)");
  } else {
    out.Text(R"(" border="0" height="132" width="108"></a></td>)");
  }
  out.Text(R"(
                  </tr>
                </table>
                </td>
)"_crlf);
}

void WriteTitleRow(Writer& out, const Variant& rs, MovieBlock variant) {
  const bool by_category = variant == MovieBlock::kCategory;
  OpenDataRow(out, by_category ? "" : R"( width="100%")");
  out.Text(R"(<a href="movie.asp?id=)");
  out.FieldValue(rs, "articleid");
  out.Text(R"(" target="_self"><b><font color="#FF0000">)");
  out.Value(by_category ? Left(Field(rs, "title"), 12) : Field(rs, "title"));
  out.Text("</font></b></a>");
  if (!by_category) {
    out.Text("&nbsp;&nbsp;&nbsp;&nbsp; ");
    out.FieldValue(rs, "dateandtime");
  }
  CloseDataRow(out);
}

void WriteRegionRow(Writer& out, const Variant& rs) {
  OpenDataRow(out);
  out.Text("出产地区：");
  out.FieldValue(rs, "where");
  out.Text("地区");
  CloseDataRow(out);
}

void WriteData(Writer& out, const Variant& rs, const Variant& category, MovieBlock variant) {
  const bool by_category = variant == MovieBlock::kCategory;
  out.Text(R"(                <td width="100%" valign="top">
                <table width="100%" border="0" cellpadding="0" cellspacing="1" bgcolor="#cccccc" id="AutoNumber3" style="border-collapse: collapse">
)"_crlf);
  WriteTitleRow(out, rs, variant);

  OpenDataRow(out);
  out.Text("影片类型：</font>");
  out.Text(HtmlEncode(category.text()));
  CloseDataRow(out);

  OpenDataRow(out);
  out.Text("主要演员：");
  out.Value(ShortenedActors(Field(rs, "name")));
  CloseDataRow(out);

  OpenDataRow(out);
  if (by_category) {
    out.Text(R"(推荐级别：<img src="img/)");
    out.FieldValue(rs, "softlevel");
    out.Text(R"(STAR.GIF" border="0">)");
  } else {
    out.Text("影片级别：");
    out.Text(Equal(Field(rs, "canlook"), 1).truth() ? "普通电影" : "黄金电影");
  }
  CloseDataRow(out);

  OpenDataRow(out);
  out.Text(R"(观看次数：</font><font class="eng_S"><b>)");
  out.FieldValue(rs, "hits");
  out.Text("</b></font>");
  CloseDataRow(out);

  if (by_category) {
    WriteRegionRow(out, rs);
    OpenDataRow(out);
    out.Text("更新时间：");
    out.FieldValue(rs, "dateandtime");
    CloseDataRow(out);
  } else {
    OpenDataRow(out);
    out.Text("影片长度：");
    out.FieldValue(rs, "howlong");
    CloseDataRow(out);
    WriteRegionRow(out, rs);
  }
  out.Text(R"(                </table>
                </td>
)"_crlf);
}

}  // namespace

Variant ShortenedActors(const Variant& name) {
  // Null leaves here, before Len and Replace would work on it.
  if (name.is_null()) return Variant();
  Variant actors = name;
  // The cut comes before the marks are removed, so a leading mark uses up three of the eight
  // characters: followed by ABCDEFGH, it leaves ABCDE……
  if (Greater(Len(name), 8).truth()) actors = Concat(Left(name, 8), "……");
  return Replace(actors, "<p>", "");
}

void WriteMovieBlock(Writer& out, const Variant& rs, const Variant& category, MovieBlock variant) {
  out.Text(R"(        <td width="50%" valign="top">
        <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" width="100%" id="AutoNumber1">
          <tr>
            <td width="25%">
            <table border="0" cellspacing="1" style="border-collapse: collapse" width="100%" id="AutoNumber1" bordercolor="#D8D8D8">
              <tr>
                <td width="50%" colspan="2" height="10"></td>
              </tr>
              <tr>
)"_crlf);
  WritePoster(out, rs, variant);
  WriteData(out, rs, category, variant);
  out.Text(R"(              </tr>
              <tr>
                <td width="50%" colspan="2" height="10"></td>
              </tr>
            </table>
            </td>
          </tr>
          <tr>
            <td width="100%" background="indeximg/cg.gif" height="5"></td>
          </tr>
        </table>
        </td>
)"_crlf);
}

}  // namespace zelvo
