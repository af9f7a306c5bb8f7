// The browser build's figures, in Chromium headless and Firefox on Xvfb: frames drawn in 10 s
// with the pointer moving, their intervals, the time from navigation to the first frame, the
// bytes served, and the frames of the first two seconds back from a hidden tab. Frames are counted outside the program, as `clear` calls of its WebGL
// context, stamped with the page's clock (performance.now(), which starts at navigation).
//   node bench/webBench.mjs BUILD_WEB_DIR [chromium] [firefox]
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { launch } from '../tests/web/lib/browsers.mjs';
import { serve } from '../tests/web/lib/server.mjs';

const [webDir = 'build-web', ...names] = process.argv.slice(2);
const browsers = names.length ? names : ['chromium', 'firefox'];
const frameProbe = readFileSync(new URL('../tests/web/lib/frameProbe.js', import.meta.url), 'utf8');
const window_ = 10000; // ms counted
const warmUp = 1000; // ms after the first frame before counting starts

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

async function measure(name) {
  const server = await serve(resolve(webDir));
  const launched = await launch(name);
  try {
    const page = await launched.browser.newPage();
    await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(frameProbe);
    await page.goto(server.url('springchain.html'));
    const probe = () => page.evaluate(() => ({ clears: window.__springchainProbe.clears, animationFrames: window.__springchainProbe.animationFrames }));
    const started = Date.now();
    while (!(await probe()).clears.length && Date.now() - started < 20000) await new Promise((r) => setTimeout(r, 20));
    const firstFrame = (await probe()).clears[0];
    const bytes = [...server.served.values()].reduce((sum, n) => sum + n, 0);

    // The pointer circles over the canvas for the whole count.
    const box = await page.$eval('#canvas', (canvas) => { const b = canvas.getBoundingClientRect(); return { x: b.left, y: b.top }; });
    const until = Date.now() + warmUp + window_ + 500;
    for (let i = 0; Date.now() < until; ++i) {
      const angle = i / 20;
      await page.mouse.move(box.x + 100 + 60 * Math.cos(angle), box.y + 80 + 50 * Math.sin(angle));
      await new Promise((r) => setTimeout(r, 8));
    }
    const { clears } = await probe();
    const from = firstFrame + warmUp;
    const counted = clears.filter((t) => t >= from && t < from + window_);
    const intervals = counted.slice(1).map((t, i) => t - counted[i]).sort((a, b) => a - b);
    const rafs = await page.evaluate(() => window.__springchainProbe.animationFrames);
    const near = (ms) => intervals.filter((d) => Math.abs(d - ms) < 4).length;

    // Hidden for 2 s behind another tab, where animation frames stop: the frames of the first
    // and the second second after it shows again (50 each, with no catch-up burst).
    await page.evaluate(() => document.addEventListener('visibilitychange', () => document.hidden || (window.__shownAt = performance.now())));
    const other = await launched.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    await new Promise((r) => setTimeout(r, 2000));
    await page.bringToFront();
    await other.close();
    await page.waitForFunction(() => window.__shownAt !== undefined && performance.now() > window.__shownAt + 2100);
    const back = await page.evaluate(() => {
      const t = window.__shownAt;
      const clears = window.__springchainProbe.clears;
      return [0, 1].map((s) => clears.filter((c) => c >= t + 1000 * s && c < t + 1000 * (s + 1)).length);
    });
    return {
      name: `${name} ${(await launched.browser.version()).replace(/^.*\//, '')}`,
      frames: counted.length,
      rafRate: (rafs / (clears.at(-1) / 1000)).toFixed(0),
      median: percentile(intervals, 50),
      p99: percentile(intervals, 99),
      max: intervals.at(-1),
      at16: near(1000 / 60),
      at33: near(2000 / 60),
      other: intervals.length - near(1000 / 60) - near(2000 / 60),
      firstFrame,
      back,
      bytes,
      files: [...server.served.entries()].map(([path, n]) => `${path.replace(/^\//, '')} ${n}`).join(', '),
    };
  } finally {
    await launched.close();
    await server.close();
  }
}

const rows = [];
for (const name of browsers) rows.push(await measure(name));
const ms = (value) => value.toFixed(1);
const table = [
  ['browser', 'frames in 10 s', 'rAF/s', 'interval median / p99 / max ms', '~16.7 / ~33.3 / other', 'first frame ms', 'bytes served'],
  ...rows.map((r) => [r.name, String(r.frames), r.rafRate, `${ms(r.median)} / ${ms(r.p99)} / ${ms(r.max)}`, `${r.at16} / ${r.at33} / ${r.other}`, ms(r.firstFrame), `${r.bytes} (${(r.bytes / 1024).toFixed(1)} KiB)`]),
];
const widths = table[0].map((_, c) => Math.max(...table.map((row) => row[c].length)));
console.log('Browser build, pointer moving, 10 s counted after 1 s (targets: 500 +-1 frames, first frame < 1000 ms, page < 262144 bytes)');
for (const row of table) console.log(row.map((cell, c) => cell.padEnd(widths[c])).join('  '));
for (const r of rows) console.log(`${r.name}: ${r.files}`);
for (const r of rows) console.log(`${r.name}: back from a hidden tab, ${r.back[0]} frames in the first second and ${r.back[1]} in the second (target 50 +-1 each)`);
