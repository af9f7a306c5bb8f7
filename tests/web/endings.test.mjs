// How the program ends: Escape, leaving the page, and the faults that keep it from starting.
import assert from 'node:assert/strict';
import { waitFor } from './lib/browsers.mjs';
import { withoutWebGL } from './lib/session.mjs';
import { pages, scenario, served, serverOf } from './lib/suite.mjs';

const exits = (page) => page.lines.filter((line) => line === '[probe] exit').length;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Each page says its own name when it ends.
for (const [page, name] of [[pages.chain, 'springchain'], [pages.probe, 'probeApp']]) {
  scenario(`Escape stops the frames and the input, keeps the last frame, and says so: ${name}`, async (open) => {
    const session = await open(page);
    await session.waitUntilRunning();
    await session.move(100, 60);
    assert.equal(await session.settlesAt(100, 60), '');
    await session.page.keyboard.press('Escape');
    await waitFor(async () => (await session.status()) === `${name} has ended.`, async () => `the ending, status "${await session.status()}"`);
    if (page === pages.probe) assert.equal(exits(session), 1);

    const frames = await session.frames();
    const linesAtEnd = session.lines.length;
    await session.move(20, 20);
    await session.press();
    await session.release();
    await session.page.keyboard.press('a');
    // Long enough for a dozen frames and the input above to have come through, had they run.
    await pause(300);
    assert.equal(await session.frames(), frames, 'frames drawn after the ending');
    assert.deepEqual(session.lines.slice(linesAtEnd), [], 'callbacks after the ending');
    const canvas = await session.canvas();
    assert.deepEqual([canvas.width, canvas.height], [200, 200], 'the canvas stays');

    // Leaving the page for good afterwards runs exit no second time.
    assert.equal((await session.leave({ reload: true })).lines, '');
  });
}

// A reload is never kept in the back-forward cache: the page is left for good. (A page that
// is kept pauses instead: interruptions.test.mjs.) A busy Chromium now and then reloads a page
// without telling it that it is being left, which no page can answer: that try is made again.
scenario('leaving the page for good runs exit once', async (open) => {
  for (let tries = 1; ; ++tries) {
    const page = await open(pages.probe);
    await page.waitUntilRunning();
    assert.equal(exits(page), 0);
    const left = await page.leave({ reload: true });
    if (!left.told && tries < 3) continue;
    assert.ok(left.told, 'the page was never told it was being left, in 3 tries');
    assert.equal(left.lines, '[probe] exit\n');
    break;
  }
});

// Each fault: how to cause it, and the start of the one line the page and the console give.
// The one-file page has no file to miss.
const faults = [
  ['no WebGL', { scripts: [withoutWebGL] }, null, 'springchain: no WebGL'],
  ...(served ? [['the program cannot be loaded', {}, '/springchain.wasm', 'springchain: could not load springchain.wasm']] : []),
];
for (const [name, options, missing, line] of faults) {
  scenario(`${name}: one line on the page and the console, and no exception`, async (open) => {
    const restore = missing ? serverOf().fail(missing) : () => {};
    try {
      const page = await open(pages.chain, { ...options, missing });
      await waitFor(async () => (await page.status()) !== '', 'a status line');
      // Whatever else the browser says about the failure comes first; give it a moment.
      await pause(200);
      const status = await page.status();
      assert.ok(status.startsWith(line), `status "${status}"`);
      assert.ok(!status.includes('\n'), `status "${status}"`);
      assert.equal(page.faults.length, 1, `console: ${JSON.stringify(page.faults)}`);
      assert.ok(page.faults[0].startsWith(line), page.faults[0]);
      assert.equal(await page.frames(), 0);
    } finally {
      restore();
    }
  }, { faults: null });
}
