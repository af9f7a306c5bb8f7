// What the page lives through without ending: its WebGL context taken away and given back, a
// stay in the back-forward cache, a hidden tab.
import assert from 'node:assert/strict';
import { waitFor } from './lib/browsers.mjs';
import { at, chainMismatch } from './lib/chain.mjs';
import { browserName, pages, scenario, served } from './lib/suite.mjs';

// Before the page's own scripts: the events it lives through, stamped with the page's clock
// and the frames drawn by then, listening on the window as they pass down to the canvas, so
// before the page hears of them. On each return it asks for the first frame drawn after it.
const watcher = `(() => {
  const seen = [];
  Object.defineProperty(window, '__springchainSeen', { value: seen });
  const probe = window.__springchainProbe;
  const note = (what) => seen.push({ what, at: performance.now(), frames: probe.clears.length });
  const back = (what) => (note(what), ++probe.grabsWanted);
  addEventListener('webglcontextlost', () => note('lost'), true);
  addEventListener('webglcontextrestored', () => back('restored'), true);
  addEventListener('pageshow', (event) => event.persisted && back('shown'), true);
  document.addEventListener('visibilitychange', () => (document.hidden ? note('hidden') : back('visible')), true);
})();`;

// The context comes back, but no shader compiles in it.
const shadersFailOnceRestored = `addEventListener('webglcontextrestored', () => {
  WebGLRenderingContext.prototype.getShaderParameter = () => false;
}, true);`;

// The last time the page saw `what`, once it has; a page being navigated is asked again.
const seen = (page, what) =>
  waitFor(
    () => page.probe((w) => window.__springchainSeen?.findLast((event) => event.what === w) ?? null, what).catch(() => null),
    async () => `the page to see "${what}" (seen: ${JSON.stringify(await page.probe(() => window.__springchainSeen).catch(() => '?'))})`,
  );

// Through WEBGL_lose_context, as a browser loses a context; its object is kept, since a lost
// context gives no extensions.
const lose = (page) =>
  page.probe(() => {
    window.__springchainLoser = window.__springchainProbe.context.getExtension('WEBGL_lose_context');
    window.__springchainLoser.loseContext();
  });
const restore = (page) => page.probe(() => window.__springchainLoser.restoreContext());

const animationFrames = async (page, count) => {
  const start = await page.probe(() => window.__springchainProbe.animationFrames);
  await waitFor(async () => (await page.probe(() => window.__springchainProbe.animationFrames)) >= start + count, `${count} animation frames`);
};
// Where two pictures differ by more than rounding.
const differences = (one, two) => {
  const found = [];
  for (let i = 0; i < one.data.length; i += 4)
    if ([0, 1, 2].some((c) => Math.abs(one.data[i + c] - two.data[i + c]) > 8)) found.push(`(${(i / 4) % one.width}, ${Math.floor(i / 4 / one.width)})`);
  return found.slice(0, 5);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

scenario('a lost context: the chain follows the pointer undrawn, and the first frame back shows it where it is', async (open) => {
  const page = await open(pages.chain, { scripts: [watcher] });
  await page.waitUntilRunning();
  await page.move(30, 115);
  assert.equal(await page.settlesAt(30, 115), '');
  // Settled to within a pixel; some 60 frames more come to rest within a thousandth.
  await page.waitFrames(60);
  const atRest = await page.grab();
  await page.move(100, 60);
  assert.equal(await page.settlesAt(100, 60), '');

  await lose(page);
  const lost = await seen(page, 'lost');
  // Input still arrives, and the chain has time to come to rest below it (some 75 frames).
  await page.move(30, 115);
  await page.press();
  await page.release();
  await waitFor(() => page.lines.includes('[i][mousePressed] x: 30 y: 115'), 'the press line while the context is lost');
  await animationFrames(page, 90);
  assert.equal(await page.frames(), lost.frames, 'frames drawn while the context was lost');
  assert.equal(await page.status(), '');

  await restore(page);
  const back = await page.grabbed();
  assert.equal(back.frame, lost.frames + 1, 'the frame grabbed is the first since');
  assert.deepEqual(at(back, 199, 199), [204, 204, 204], 'grey, not a black first frame');
  assert.equal(chainMismatch(back, 30, 115), '', 'the chain where it came to rest while undrawn');
  // Drawn as before the loss, blending and all. Two rests reached from different swings agree
  // to a few thousandths of a pixel, and some rim pixels have their centres closer than that to
  // a disc's edge (the trail's at (22, 193) and (37, 193)): those may go either way. A lost
  // blending state changes the lines' pixels.
  const onRim = (point) => {
    const [x, y] = point.match(/\d+/g).map(Number);
    return [145, 175].some((cy) => Math.abs(Math.hypot(x + 0.5 - 30, y + 0.5 - cy) - 20) < 0.5);
  };
  assert.deepEqual(differences(back, atRest).filter((point) => !onRim(point)), [], 'pixels unlike those at rest there before');
  await page.waitFrames(10);
});

// How a context may fail to come back, and the line the page then gives.
const neverBack = [
  ['that the browser does not give back', [], false, 'springchain: WebGL context lost: the browser has not given it back'],
  ['that comes back unable to draw', [shadersFailOnceRestored], true, 'springchain: WebGL context lost: the browser gave it back, but it cannot draw'],
];
for (const [name, scripts, restored, line] of neverBack) {
  scenario(`a lost context ${name}: one line on the page and the console`, async (open) => {
    const page = await open(pages.chain, { scripts: [watcher, ...scripts] });
    await page.waitUntilRunning();
    await lose(page);
    const lost = await seen(page, 'lost');
    if (restored) await restore(page);
    await waitFor(async () => (await page.status()) !== '', 'a status line', 30000);
    assert.equal(await page.status(), line);
    assert.deepEqual(page.faults, [line]);
    assert.equal(await page.frames(), lost.frames, 'frames drawn');

    if (!restored) {
      // Given back late after all: the line goes, and the frames come again.
      await restore(page);
      await waitFor(async () => (await page.status()) === '', 'the status line to empty');
      await page.waitFrames(10);
    }
  }, { faults: [line] });
}

// Ways of taking the page off the screen and bringing it back, each giving the page's event
// of its return. Chromium keeps no file:// page in its back-forward cache (its reason:
// response-scheme-not-http-or-https): leaving one is
// leaving for good (endings.test.mjs).
const cached = served || browserName !== 'chromium';
const aways = [
  ...(cached ? [[
    'a stay in the back-forward cache',
    'shown',
    async (page) => {
      assert.equal((await page.leave()).lines, '', 'lines logged on leaving');
      await pause(1000);
      return () => page.probe(() => setTimeout(() => history.back()));
    },
  ]] : []),
  [
    'a hidden tab',
    'visible',
    async (page) => {
      const other = await page.page.browser().newPage();
      await other.bringToFront();
      await seen(page, 'hidden');
      await pause(1000);
      return async () => {
        await page.page.bringToFront();
        await other.close();
      };
    },
  ],
];
for (const [name, returned, away] of aways) {
  scenario(`after ${name} the chain carries on from where it was, with no burst of frames`, async (open) => {
    const page = await open(pages.probe, { scripts: [watcher] });
    await page.waitUntilRunning();
    await page.move(100, 60);
    assert.equal(await page.settlesAt(100, 60), '');
    const framesBefore = await page.frames();

    await (await away(page))();
    const back = await seen(page, returned);
    const first = await page.grabbed();
    assert.ok(first.frame > framesBefore, `frame ${first.frame} after ${framesBefore}: the page started again`);
    assert.equal(chainMismatch(first, 100, 60), '', 'the first frame back');

    // The pacer starts afresh: a second back holds no more frames than a second at 50 per
    // second, whatever catching up there was to do.
    await waitFor(() => page.probe((t) => performance.now() > t + 1100, back.at), 'a second back');
    const inFirstSecond = await page.probe((t) => window.__springchainProbe.clears.filter((c) => c >= t && c < t + 1000).length, back.at);
    assert.ok(inFirstSecond <= 51, `${inFirstSecond} frames in the first second back`);
    assert.equal(await page.status(), '');
    assert.ok(!page.lines.includes('[probe] exit'), 'the exit ran');
  });
}
