#include "pages/look.h"

#include "chrome/ad_slots.h"
#include "host/component_settings.h"
#include "host/request_integer.h"
#include "platform/recordset_access.h"
#include "values/markup.h"

namespace zelvo {
namespace {

// Hands the episode address to the P2P control and plays the address it
// gives back: in RealPlayer when the stored address names a Real file with a
// query after its first character, in Windows Media Player otherwise.
constexpr std::string_view kPlayerScript = R"js(<script>
<!--
// Starts playback once the P2P control has had time to initialise.
function autoPlay( url, timeOutMSEL )
{
	var callText = "turnOn('" + url + "')";
	window.setTimeout( callText, timeOutMSEL );
}

function turnOn(url)
{
	var realObj = document.RealObj;
	var realEmb = document.embeds(1);
	var wmpObj = document.WMPObj;
	var actURL = document.BoBo.GetActURL( url );
	if ( url.indexOf( ".rmvb?" ) > 0 || url.indexOf( ".rm?" ) > 0 )
	{
		// RealPlayer
		wmpObj.controls.stop();
		realObj.DoStop();
		wmpObj.style.display = "none";
		realObj.style.display = "inline";
		realEmb.style.display = "inline";
		realObj.SetSource( actURL );
		realObj.DoPlay();
	}
	else
	{
		// Windows Media Player, restarted once the stream has begun
		wmpObj.controls.stop();
		realObj.DoStop();
		realObj.style.display = "none";
		realEmb.style.display = "none";
		wmpObj.style.display = "inline";
		wmpObj.url = actURL;
		wmpObj.controls.play();
		window.setTimeout( "playAct()", 1500 );
	}
}

function playAct()
{
	var wmpObj = document.WMPObj;
	wmpObj.controls.stop();
	wmpObj.controls.play();
}

function download( url )
{
	var actURL = document.BoBo.GetActURL( url );
	window.open( actURL, "", "height=100;width=200;resizable=no" );
}
//-->
</script>
)js"_crlf;

}  // namespace

void Class4::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");

  // An id that is not an integer runs no statement, so it matches no row.
  Do([&] { var(v_id) = request().Item("id1"); });
  Do([&] { var(v_id2) = request().Item("id2"); });
  Do([&] { var(v_rst) = server().CreateObject("ADODB.Recordset"); });
  Do([&] { var(v_Sqlt) = "Select * From Movieurl where ID=" + IntegerDigits(var(v_id2)); });
  Do([&] {
    AsRecordset(var(v_rst)).Open(var(v_Sqlt).text(), var(common::v_conn), kOpenKeyset,
                                 kLockReadOnly);
  });
  Do([&] { var(v_rsy) = server().CreateObject("ADODB.Recordset"); });
  Do([&] { var(v_sql) = "select title from learning where articleid=" + IntegerDigits(var(v_id)); });
  Do([&] {
    AsRecordset(var(v_rsy)).Open(var(v_sql).text(), var(common::v_conn), kOpenKeyset,
                                 kLockReadOnly);
  });
  Do([&] { var(v_title) = Field(var(v_rsy), "title"); });

  const auto siteurl = [&] { Write([&] { return Variant(CurrentSettings().siteurl); }); };

  Write(R"(
<SCRIPT language=JavaScript>
function fullplay()
{
	if (document.all.player.value=="rp")
	{
		document.quenbyplayer.SetFullScreen();
	}
	else
	{
		mediaPlayer.fullScreen=1;
	}
}
</SCRIPT>
<title>正在播放:)"_crlf);
  Write([&] { return var(v_title); });
  Write(R"(</title>
<script>
<!--
function OnComplete()
{
	turnOn( document.body.ActName );
}
//-->
</script>
<body link=#333333 bgColor=#d8d7d3 leftMargin=1 topMargin=10 scroll=yes ActName=')"_crlf);
  WriteField(var(v_rst), "url");
  Write(R"('>
<CENTER>
<table width="100%" height="100%" border="0" cellpadding="0" cellspacing="0">
  <tr>
    <td align="center" valign="middle">
    <TABLE width="600" border=1 borderColor=#02a0c5>
      <TBODY>
      <TR>
        <TD vAlign=top bgColor=#ededed>
)"_crlf);
  Write(kPlayerScript);
  Write(R"(<embed name=RealObj src="test.rpm" width=600 height=350 console=one controls=ImageWindow maintainaspect=true>
<object id=WMPObj classid="CLSID:6BF52A52-394A-11d3-B153-00C04F79FAA6" height=385 width=600 viewastext="" CODEBASE="http://activex.microsoft.com/activex/controls/mplayer/en/nsmp2inf.cab#Version=5,1,52,701" STANDBY="Loading Microsoft Windows Media Player components..." TYPE="application/x-oleobject" style="display:none">
	<param name="URL" value="">
	<param name="animationatStart" value="true">
	<param name="stretchToFit" value="1">
	<param name="autoStart" value="true">
	<param name="showControls" value="true">
	<param name="volume" value="70">
	<param name="EnableFullScreenControls" value="0">
</object>
<Object id="BoBo" width=600 height=21 classid='clsid:A8C3B40D-5384-44AD-ACC4-504B4D8A85F5' codebase=')"_crlf);
  siteurl();
  Write(R"(BoBo_ActiveX_V2.ocx'>
	<PARAM NAME="BGColor1" VALUE="#000000">
</Object>
<table width="560" height="27" border="0" cellpadding="0" cellspacing="0" bgcolor="#ededed">
  <tr>
    <td width="60"><EMBED SRC="test.rpm" WIDTH=540 HEIGHT=27 CONSOLE=one CONTROLS=ControlPanel MAINTAINASPECT=true style="display:inline"></td>
    <td width="540" valign="top"><img src="images/qp.gif" width="60" height="27" border="0" align="top" onClick="document.RealObj.SetFullScreen();" alt="按“Esc”键退出全屏"></td>
  </tr>
</table>
        </TD>
      </TR>
      <TR>
        <TD height=25 align="center" valign="middle"><font size="2"><font color="#3E3E3E">需拖动影片请在提示的地方拖动，第一次观看会自动加载控件，如果加载失败请手动</font><a href=")"_crlf);
  siteurl();
  Write(R"(BoBo_ActiveX_V2.exe"><font color="#0000FF">下载</font></a><font color="#393C39">安装。</font></font></TD>
      </TR>
      </TBODY>
    </TABLE>
)"_crlf);
  WriteAdSlots(*this, {R"(<table width="100%" border="0" align="center">)", "look_", 0});
  Write(R"(    </td>
  </tr>
</table>
</CENTER></BODY>
)"_crlf);
}

}  // namespace zelvo
