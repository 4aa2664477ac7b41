// Placeholder for the advertisement slot movie_1: an empty, framed box of
// the slot's size. Replace this file to show a real advertisement.
document.write('<div style="width:468px;height:60px;margin:0 auto;border:1px dashed #9fbcd6;' +
  'background:#f6fafd;color:#7b8c99;font-size:12px;line-height:60px;text-align:center">' +
  '\u5e7f\u544a\u4f4d</div>');
