/*
 * Writes the head and both client scripts as fixed text, with the category inserted in three
 * places and three short lines chosen by the HeadScripts value. It ends just after the opening
 * body tag, so the caller continues with the body and has to close it.
 */
#include "pages/listing_head.h"

#include "values/gbk.h"
#include "values/markup.h"

namespace zelvo {

void WriteListingHead(PageObject& page, const Variant& category, HeadScripts scripts) {
  const bool category_page = scripts == HeadScripts::kCategoryPage;
  // Encoding keeps a quote or angle bracket in the category from ending the title or a content
  // attribute: a"b is written as a&quot;b.
  const auto encoded_category = [&] { return HtmlEncode(category.text()); };
  page.Write("\r\n<head>\r\n<title>");
  page.Write(encoded_category);
  page.Write(R"(</title>
<meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<meta name="keywords" content=")"_crlf);
  page.Write(encoded_category);
  page.Write(R"(">
<meta name="description" content=")"_crlf);
  page.Write(encoded_category);
  page.Write(R"(">
<link href="indeximg/DefaultSkin.css" type="text/css" rel="stylesheet">
<meta name="GENERATOR" content="Microsoft FrontPage 5.0">
<meta name="ProgId" content="FrontPage.Editor.Document">
</head>
<script language="JavaScript">
function Listbox1_Tarvin1(url){
window.location=url;
for(var i=0;i<document.Listbox1.elements.length;i++){
document.Listbox1.elements[i].selectedIndex=0;
}
}
)"_crlf);
  // Browsers treat a script line starting with --> as a comment, so both variants leave the
  // function above intact.
  page.Write(category_page ? "-->\r\n" : "//-->\r\n");
  page.Write(R"(</script>
<script language="JavaScript" type="text/JavaScript">
)"_crlf);
  page.Write(category_page ? "\r\n" : "<!--\r\n");
  page.Write(R"x(function MM_goToURL() { //v3.0
  var i, args=MM_goToURL.arguments; document.MM_returnValue = false;
  for (i=0; i<(args.length-1); i+=2) eval(args[i]+".location='"+args[i+1]+"'");
}
)x"_crlf);
  page.Write(category_page ? "//\r\n" : "//-->\r\n");
  page.Write(R"(</script>
<body topmargin="0" leftmargin="0">
 
)"_crlf);
}

}  // namespace zelvo
