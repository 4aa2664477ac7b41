// The focus slideshow: a Flash viewer (indeximg/pixviewer.swf) cycling the
// three fixed images admin/upimg/1.jpg..3.jpg, each linking to the page
// property flashurl1..3 as the hosting page script stored it (unescaped;
// empty when unset) and captioned "1、".."3、".
#include "pages/default.h"
#include "values/markup.h"

namespace zelvo {

void Class6::WriteFocusSlideshow() {
  Write(R"(<!--焦点图开始-->
<script type="text/javascript">
<!--
var focus_width=518
var focus_height=165
var text_height=0
var swf_height = focus_height+text_height
var pics='admin/upimg/1.jpg|admin/upimg/2.jpg|admin/upimg/3.jpg'
)"_crlf);
  Write("var \r\n");  // the declaration's name follows on the next line
  Write("links='");
  Write([&] { return var(v_flashurl1); });
  Write("|");
  Write([&] { return var(v_flashurl2); });
  Write("|");
  Write([&] { return var(v_flashurl3); });
  Write(R"('
var texts='1、|2、|3、'
document.write('<object classid="clsid:d27cdb6e-ae6d-11cf-96b8-444553540000" codebase="http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0" width="'+ focus_width +'" height="'+ swf_height +'">');
document.write('<param name="allowScriptAccess" value="sameDomain"><param name="movie" value="indeximg/pixviewer.swf"><param name="quality" value="high"><param name="bgcolor" value="#035E98">');
document.write('<param name="menu" value="false"><param name="wmode" value="opaque">');
document.write('<param name="FlashVars" value="pics='+pics+'&links='+links+'&texts='+texts+'&borderwidth='+focus_width+'&borderheight='+focus_height+'&textheight='+text_height+'">');
document.write('<embed src="indeximg/pixviewer.swf" wmode="opaque" FlashVars="pics='+pics+'&links='+links+'&texts='+texts+'&borderwidth='+focus_width+'&borderheight='+focus_height+'&textheight='+text_height+'" menu="false" bgcolor="#035E98" quality="high" width="'+ focus_width +'" height="'+ swf_height +'" allowScriptAccess="sameDomain" type="application/x-shockwav'+'e-flash" pluginspage="http://www.macromedia.com/go/getflashplayer" />');document.write('</object>');
//-->
</script>
<!--焦点图结束-->
)"_crlf);
}

}  // namespace zelvo
