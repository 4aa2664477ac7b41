// Loads the site's pages in headless Chromium from zelvo-serve on the demo
// catalogue, and checks that each page decodes as GB2312 with its Chinese
// title and texts intact and that its own scripts run without an error.
// Missing plug-ins and site files are no errors; they are listed as notes.
// A screenshot of each page goes to the output folder.
//
//   node check_pages.mjs --bin BUILD/bin --source REPO --out BUILD/screenshots [--page NAME]...
//
// Chromium is $CHROMIUM or `chromium` on PATH; no browser is downloaded.
// Exits 0 when every checked page passes, 1 on a failure.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { chromium } from 'playwright-core';

const { values: options } = parseArgs({
  options: {
    bin: { type: 'string' },
    source: { type: 'string' },
    out: { type: 'string' },
    page: { type: 'string', multiple: true },
  },
});
for (const required of ['bin', 'source', 'out']) {
  if (!options[required]) {
    console.error(`check_pages: --${required} is required`);
    process.exit(2);
  }
  options[required] = path.resolve(options[required]);
}

// ---- The site under test ----

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error('no chromium on PATH and CHROMIUM is not set (scripts/setup installs it)');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function tomlString(text) {
  return JSON.stringify(text);
}

// One row of the demo catalogue, through the sqlite3 shell.
function query(database, sql) {
  const out = execFileSync('sqlite3', ['-batch', '-separator', '\t', database, sql], {
    encoding: 'utf8',
  });
  return out.split('\n').filter((line) => line !== '').map((line) => line.split('\t'));
}

async function startSite(work) {
  const database = path.join(work, 'demo.db');
  execFileSync(path.join(options.bin, 'zelvo-catalogue'), ['init', '--demo', database]);
  const port = await freePort();
  const base = `http://127.0.0.1:${port}/`;
  const config = path.join(work, 'site.toml');
  fs.writeFileSync(
    config,
    [
      '[catalogue]',
      'backend = "sqlite"',
      'sqlserver = ""',
      'sqluid = ""',
      'sqlpwd = ""',
      `sqldatabase = ${tomlString(database)}`,
      '[site]',
      `siteurl = ${tomlString(base)}`,
      `adscripturl = ${tomlString(base + 'js_ad/')}`,
      `softsiteurl = ${tomlString(base + 'soft/')}`,
      `root = ${tomlString(path.join(options.source, 'site'))}`,
      '[server]',
      `listen = "127.0.0.1:${port}"`,
      'threads = 2',
      '[component]',
      `logdir = ${tomlString(work)}`,
      '[pages."default.asp"]',
      'flashurl1 = "movie.asp?id=1"',
      'flashurl2 = "movie.asp?id=2"',
      'flashurl3 = "movie.asp?id=3"',
      '',
    ].join('\n'),
  );
  const server = spawn(path.join(options.bin, 'zelvo-serve'), ['--config', config], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`zelvo-serve did not start: ${stderr}`)), 20000);
    server.stderr.on('data', (chunk) => {
      stderr += chunk;
      if (stderr.includes('listening on')) {
        clearTimeout(timer);
        resolve();
      }
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`zelvo-serve exited with ${code}: ${stderr}`));
    });
  });
  server.removeAllListeners('exit');
  return { base, database, server, log: path.join(work, 'QuillonLog.Log') };
}

async function stopSite(site) {
  if (site.server.exitCode !== null) return;
  const exited = new Promise((resolve) => site.server.on('exit', resolve));
  site.server.kill('SIGTERM');
  await exited;
}

// ---- What the pages must show ----

// The header band every page but the player carries: its fixed texts, the
// categories of the catalogue and the visitor's date from the date script.
function headerTexts(site) {
  const categories = query(site.database, 'select type from type').map((row) => row[0]);
  return ['首 页', '全部电影', '今天更新', '本站共有', ...categories];
}
const kDateWritten = /\d{4}年\d{1,2}月\d{1,2}日 星期[日一二三四五六]/;
const kSidebarTexts = ['影片播放器（必装）', '影片解码器', '按影片名称', '按主要演员'];

// A movie of the demo catalogue with an episode, visible.
function movieWithEpisode(site) {
  const [[articleid, episode, title]] = query(
    site.database,
    'select l.articleid, m.ID, l.title from learning l join movieurl m on m.nameid = l.articleid ' +
      'where l.canlook <> 3 order by l.articleid, m.ID limit 1',
  );
  return { articleid, episode, title };
}

// The address the home page's first link of that kind points to, as the
// browser resolves it (the link's Chinese text percent-encoded in GBK).
async function linkOnHomePage(context, site, prefix) {
  const home = await context.newPage();
  try {
    await home.goto(site.base + 'default.asp');
    return await home.$eval(`a[href^="${prefix}"]`, (a) => a.href);
  } finally {
    await home.close();
  }
}

// Chooses page 2 in the pager's jump menu, whose script goes there.
async function jumpWithPagerMenu(page) {
  const menu = await page.$('select[name="Menu_Tarvin2"]');
  if (!menu) return 'the pager menu is missing';
  const values = await menu.$$eval('option', (os) => os.map((o) => o.value));
  if (values.length < 2) return null;
  await Promise.all([page.waitForURL(/page=2/, { timeout: 10000 }), menu.selectOption(values[1])]);
  return null;
}

const kPages = {
  'default.asp': {
    open: (page, site) => page.goto(site.base + 'default.asp'),
    title: '',
    texts: (site) => [
      ...headerTexts(site),
      '影片播放器（必装）',
      '电影不能看？',
      '本站仅提供影视欣赏方面的信息和链接',
    ],
    date: true,
    extra: async (page) => {
      // The focus slideshow script wrote its player with the three links.
      const flashVars = await page
        .$eval('embed[src="indeximg/pixviewer.swf"]', (e) => e.getAttribute('FlashVars'))
        .catch(() => null);
      if (!flashVars) return 'the focus slideshow wrote no player';
      if (!flashVars.includes('links=movie.asp?id=1|movie.asp?id=2|movie.asp?id=3&texts=1、|2、|3、')) {
        return `the focus slideshow's FlashVars are wrong: ${flashVars}`;
      }
      return null;
    },
  },
  'allmovie.asp': {
    open: (page, site) => page.goto(site.base + 'allmovie.asp'),
    title: '',
    texts: (site) => [...headerTexts(site), '共有电影', movieWithEpisode(site).title],
    date: true,
  },
  'class.asp': {
    open: async (page, site, context) =>
      page.goto(await linkOnHomePage(context, site, 'class.asp?typeid=')),
    title: (site) => query(site.database, 'select type from type limit 1')[0][0],
    texts: (site) => [...headerTexts(site), ...kSidebarTexts],
    date: true,
    extra: jumpWithPagerMenu,
  },
  'tjmovie.asp': {
    open: (page, site) => page.goto(site.base + 'tjmovie.asp'),
    title: '所有推荐电影',
    texts: (site) => [...headerTexts(site), ...kSidebarTexts],
    date: true,
    extra: jumpWithPagerMenu,
  },
  'newmovie.asp': {
    open: (page, site) => page.goto(site.base + 'newmovie.asp'),
    title: '所有最新电影',
    texts: (site) => [...headerTexts(site), ...kSidebarTexts],
    date: true,
    extra: jumpWithPagerMenu,
  },
  'movie.asp': {
    open: (page, site) => page.goto(site.base + 'movie.asp?id=' + movieWithEpisode(site).articleid),
    title: (site) => movieWithEpisode(site).title,
    texts: (site) => [...headerTexts(site), ...kSidebarTexts, movieWithEpisode(site).title],
    date: true,
  },
  'look.asp': {
    open: (page, site) => {
      const m = movieWithEpisode(site);
      return page.goto(`${site.base}look.asp?id1=${m.articleid}&id2=${m.episode}`);
    },
    title: (site) => '正在播放:' + movieWithEpisode(site).title,
    texts: () => [],
    date: false,
  },
  'search.asp': {
    // Searched as a visitor does, through the home page's search box.
    open: async (page, site, context, forget) => {
      await page.goto(site.base + 'default.asp');
      forget();  // what the home page loaded is not this page's
      await page.fill('#key', movieWithEpisode(site).title);
      const [response] = await Promise.all([
        page.waitForNavigation({ url: /search\.asp/ }),
        page.click('input[name="imageField"]'),
      ]);
      return response;
    },
    title: (site) => '带有' + movieWithEpisode(site).title + '关键字的电影',
    texts: (site) => [...headerTexts(site), movieWithEpisode(site).title],
    date: true,
  },
};

// ---- One page in the browser ----

async function checkPage(context, site, name) {
  const check = kPages[name];
  const page = await context.newPage();
  let errors = [];
  let missing = new Set();
  page.on('pageerror', (error) => errors.push(`script error: ${error.message}`));
  page.on('response', (r) => {
    if (r.status() >= 400) missing.add(`${r.status()} ${r.url()}`);
  });
  const forget = () => {
    errors = [];
    missing = new Set();
  };
  const result = () => ({ name, errors, notes: [...missing] });
  try {
    const response = await check.open(page, site, context, forget);
    // A page that writes only what its prologue does has lost its body.
    const body = (await response.body()).toString('latin1');
    if (body.replace('<html>', '').trim() === '') errors.push('the page has no body');

    await page.waitForLoadState('load');
    await page.waitForTimeout(300);  // handlers scheduled by the page's scripts
    const contentType = response.headers()['content-type'] ?? '';
    if (!/charset=gb2312/i.test(contentType)) errors.push(`content type is "${contentType}"`);
    const seen = await page.evaluate(() => ({
      charset: document.characterSet,
      title: document.title,
      text: document.body ? document.body.innerText : '',
      markup: document.documentElement.outerHTML,
    }));
    if (seen.charset !== 'GBK') errors.push(`decoded as ${seen.charset}, not GB2312 (GBK)`);
    if (seen.markup.includes('\uFFFD')) errors.push('the page holds undecodable bytes (U+FFFD)');
    const title = typeof check.title === 'function' ? check.title(site) : check.title;
    if (seen.title !== title) errors.push(`title is "${seen.title}", not "${title}"`);
    for (const text of check.texts(site)) {
      if (!seen.text.includes(text)) errors.push(`text missing: "${text}"`);
    }
    if (check.date && !kDateWritten.test(seen.text)) errors.push('the date script wrote no date');

    fs.mkdirSync(options.out, { recursive: true });
    await page.screenshot({ path: path.join(options.out, name.replace('.asp', '.png')), fullPage: true });

    if (check.extra) {
      const problem = await check.extra(page, site);
      if (problem) errors.push(problem);
      await page.waitForTimeout(300);
    }
  } catch (error) {
    errors.push(`failed: ${error.message}`);
  } finally {
    await page.close();
  }
  return result();
}

// ---- Main ----

const names = options.page ?? Object.keys(kPages);
for (const name of names) {
  if (!kPages[name]) {
    console.error(`check_pages: no check for page ${name}`);
    process.exit(2);
  }
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-browser-'));
let site;
let context;
let results = [];
try {
  site = await startSite(work);
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: findChromium(),
    headless: true,
    args,
  });
  for (const name of names) results.push(await checkPage(context, site, name));
} catch (error) {
  console.error(`check_pages: ${error.message}`);
  process.exitCode = 1;
} finally {
  if (context) await context.close();
  if (site) {
    await stopSite(site);
    if (fs.existsSync(site.log)) console.log(`error log:\n${fs.readFileSync(site.log, 'utf8')}`);
  }
  fs.rmSync(work, { recursive: true, force: true });
}

for (const r of results) {
  const verdict = r.errors.length ? 'FAILED' : 'ok';
  console.log(`${r.name}: ${verdict}`);
  for (const e of r.errors) console.log(`  error: ${e}`);
  for (const n of r.notes) console.log(`  note: ${n}`);
}
if (process.exitCode !== 1) {
  process.exitCode = results.some((r) => r.errors.length) ? 1 : 0;
}
