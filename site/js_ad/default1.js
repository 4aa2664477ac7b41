// Placeholder for the advertisement slot default1: an empty, framed box of
// the slot's size. Replace this file to show a real advertisement.
document.write('<div style="width:220px;height:190px;margin:0 auto;border:1px dashed #9fbcd6;' +
  'background:#f6fafd;color:#7b8c99;font-size:12px;line-height:190px;text-align:center">' +
  '\u5e7f\u544a\u4f4d</div>');
