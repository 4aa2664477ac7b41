// Runs the inline scripts of a rendered look.asp in a stub browser and
// prints, one per line, what they did to the players.
//
//   node player_harness.js PAGE.html
//
// The page's own scripts are taken as they stand; the body's ActName
// attribute is handed to OnComplete() as the browser would. The stubs record
// every call on the RealPlayer embed ("real ..."), its control panel
// ("panel ..."), the Windows Media Player control ("wmp ...") and the P2P
// control ("bobo ..."), and every timer; timers run after the scripts, in
// order of their delay. The last line tells which player is visible.
"use strict";
const fs = require("fs");
const vm = require("vm");

const html = fs.readFileSync(process.argv[2], "utf8");
const events = [];
const record = (line) => events.push(line);

function styled(name) {
  let display = "";
  return {
    get display() { return display; },
    set display(v) { display = v; record(name + " display=" + v); },
  };
}

const realObj = {
  style: styled("real"),
  DoStop() { record("real DoStop"); },
  SetSource(url) { record("real SetSource " + url); },
  DoPlay() { record("real DoPlay"); },
  SetFullScreen() { record("real SetFullScreen"); },
};
const panel = { style: styled("panel") };
let wmpUrl = "";
const wmpObj = {
  style: styled("wmp"),
  controls: {
    stop() { record("wmp stop"); },
    play() { record("wmp play"); },
  },
  get url() { return wmpUrl; },
  set url(v) { wmpUrl = v; record("wmp url=" + v); },
};
const actName = (html.match(/<body[^>]*\bActName='([^']*)'/i) || [])[1];
const timers = [];
const sandbox = {
  document: {
    RealObj: realObj,
    WMPObj: wmpObj,
    embeds(i) { return [realObj, panel][i]; },
    BoBo: { GetActURL(url) { record("bobo GetActURL " + url); return "p2p:" + url; } },
    body: { ActName: actName },
  },
};
sandbox.window = {
  setTimeout(code, ms) { record("setTimeout " + ms); timers.push({ code, ms }); },
  open(url) { record("window.open " + url); },
};
const context = vm.createContext(sandbox);

const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/gi)]
  .filter((m) => !/\bsrc\s*=/i.test(m[1]))
  .map((m) => m[2]);
for (const code of scripts) vm.runInContext(code, context);

if (actName === undefined) {
  record("no ActName");
} else {
  vm.runInContext("OnComplete()", context);
}
timers.sort((a, b) => a.ms - b.ms);
for (const t of timers) {
  record("after " + t.ms);
  if (typeof t.code === "function") t.code(); else vm.runInContext(t.code, context);
}
const shown = [["real", realObj], ["wmp", wmpObj]]
  .filter(([, o]) => o.style.display === "inline")
  .map(([name]) => name);
record("shown " + (shown.join(",") || "none"));
process.stdout.write(events.join("\n") + "\n");
