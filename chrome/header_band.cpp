#include "chrome/header_band.h"

#include "host/component_settings.h"
#include "platform/recordset_access.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// The visitor's date, written by the browser.
constexpr std::string_view kDateScript = R"(<script language="JavaScript">
today=new Date();
function initArray(){
this.length=arguments.length;
for(var i=0;i<this.length;i++)
this[i+1]=arguments[i];
}
var d=new initArray(" 星期日"," 星期一"," 星期二"," 星期三"," 星期四"," 星期五"," 星期六");
document.write("<font color=#EEEEEE font-size:9pt;font-family: 宋体'> ",today.getFullYear(),"年",today.getMonth()+1,"月",today.getDate(),"日",d[today.getDay()+1],"</font>");
</script>)"_crlf;

void WriteCategoryBar(PageObject& page, Variant& rst) {
  page.Write(R"(  <tr>
    <td align="middle" bgColor="#4d515a" height="28"><a href="/"><font color="#FFFFFF">首 页</font></a>)"_crlf);
  page.Do([&] { rst = page.server().CreateObject("ADODB.Recordset"); });
  page.Do([&] {
    AsRecordset(rst).Open("select * from type", page.Get(common::v_conn), kOpenKeyset,
                          kLockReadOnly);
  });
  if (page.If([&] { return AsRecordset(rst).Eof(); })) {
    page.Write("没有栏目：");
  } else {
    while (page.While([&] { return !AsRecordset(rst).Eof(); })) {
      page.Write(R"(
<font color="#FFFFFF">|</font> <a href="class.asp?typeid=)"_crlf);
      page.WriteField(rst, "type");
      page.Write(R"("><font color="#FFFFFF">)");
      page.WriteField(rst, "type");
      page.Write("</font></a>");
      page.Do([&] { AsRecordset(rst).MoveNext(); });
    }
  }
  page.Do([&] { AsRecordset(rst).Close(); });
  page.Do([&] { rst = Nothing(); });
  page.Write(R"(
<font color="#FFFFFF">| <a href="allmovie.asp"><font color="#00CE00">全部电影</font></a></font></td>
  </tr>
)"_crlf);
}

void WriteDateAndCounterBar(PageObject& page, const HeaderCounters& counters) {
  page.Write(R"(  <tr>
  <tr>
    <td align="middle" background="indeximg/ad_ggbg.gif" height="26">
    <table width="100%" cellSpacing="0" cellPadding="0" border="0">
      <tr>
        <td width="23%">
        <table width="100%">
          <tr>
            <td width="*" background="indeximg/ad_jtsbg.gif"><img src="indeximg/ad_jts.gif" align="left" width="78" height="18">
)"_crlf);
  // In the script, initArray stores its arguments from index 1 while getDay counts from 0, hence
  // the +1: Sunday is day 0 and reads d[1].
  page.Write(kDateScript);
  page.Write(R"(</td>
            <td align="right" width="7" background="indeximg/ad_jtsbg.gif"><img src="indeximg/ad_jtsr.gif" width="7" height="18"></td>
          </tr>
        </table>
        </td>
        <td width="77%" align="middle">
        <table width="100%">
          <tr>
            <td width="997">&nbsp;&nbsp; <span lang="zh-cn">今天更新</span>：<font color="#FF0000">)"_crlf);
  // A count that comes back Empty writes nothing: the label stays and the number is missing.
  page.Write([&] { return counters.todays(); });
  page.Write(R"( </font>部</span> 本站共有：<font color="#ff0000">)");
  page.Write([&] { return counters.total(); });
  page.Write(R"(</font> 部电影/连续剧</td>
          </tr>
        </table>
        </td>
      </tr>
    </table>
    </td>
  </tr>
)"_crlf);
}

}  // namespace

void WriteHeaderBand(PageObject& page, Variant& rst, const HeaderCounters& counters) {
  page.Write(R"(<table class="top_tdbgall" style="WORD-BREAK: break-all" cellSpacing="0" cellPadding="0" width="1002" align="center" border="0">
  <tr>
    <td>
    <table width="100%" cellSpacing="0" cellPadding="0" border="0" background="indeximg/ad_dhbg1.gif">
      <tr>
        <td width="80%"></td>
        <td width="200"></td>
        <td width="100"><a href=""onClick="jscript:this.style.behavior='url(#default#homepage)';this.setHomePage(document.location.href);"><img src="indeximg/ad_swsy.gif" width="72" height="29" border="0"></a></td>
        <td width="100" align="right"><a class="Bottom" href="javascript:window.external.addFavorite(')"_crlf);
  page.Write([&] { return Variant(CurrentSettings().siteurl); });
  page.Write(R"(','免费电影');"><img src="indeximg/ad_jrsc.gif" width="70" height="29" border="0"></a></td>
      </tr>
    </table>
    </td>
  </tr>
)"_crlf);
  // Both bars write bare table rows, so they must run before the outer table is closed below.
  WriteCategoryBar(page, rst);
  WriteDateAndCounterBar(page, counters);
  page.Write(" </table>\r\n");
}

}  // namespace zelvo
