// Pointer and keys as a user gives them, through the browser's own input.
import assert from 'node:assert/strict';
import { waitFor } from './lib/browsers.mjs';
import { chainMismatch } from './lib/chain.mjs';
import { pages, scenario } from './lib/suite.mjs';

// The probe page's callback lines of buttons and keys.
const callbacks = (page) => page.lines.filter((line) => /^\[probe\] (mouse(Pressed|Released|Dragged)|key)/.test(line));
const until = (page, line) => waitFor(() => page.lines.includes(line), () => `"${line}" in ${JSON.stringify(page.lines)}`);

scenario('a press prints its position once, on the console and the page, and a release nothing', async (open) => {
  const page = await open();
  await page.waitUntilRunning();
  assert.equal(await page.page.$eval('#output', (output) => output.hidden || getComputedStyle(output).display === 'none'), true,
    'the output shows before any press');
  await page.move(120, 45);
  await page.press('left');
  await page.release('left');
  // A second press, with another button: once its line is out, the first release has been
  // handled too, so anything it printed would show before it.
  await page.move(10, 190);
  await page.press('right');
  await page.release('right');
  await until(page, '[i][mousePressed] x: 10 y: 190');
  assert.deepEqual(page.lines, ['[i][mousePressed] x: 120 y: 45', '[i][mousePressed] x: 10 y: 190']);
  assert.equal((await page.output()).trim(), '[i][mousePressed] x: 120 y: 45\n[i][mousePressed] x: 10 y: 190');
});

scenario('a drag leaves the chain where it was until the pointer moves free', async (open) => {
  const page = await open();
  await page.waitUntilRunning();
  await page.move(100, 50);
  assert.equal(await page.settlesAt(100, 50), '');
  await page.press();
  for (let step = 1; step <= 10; ++step) await page.move(100 - 6 * step, 50 + 7 * step);
  // Enough frames for the chain to have swung well away, had the drag moved its target.
  await page.waitFrames(25);
  assert.equal(chainMismatch(await page.grab(), 100, 50), '');
  await page.release();
  await page.move(60, 100);
  assert.equal(await page.settlesAt(60, 100), '');
});

scenario('buttons are 0, 1 and 2, each a press, a release and the release with no arguments; no context menu', async (open) => {
  const page = await open(pages.probe, {
    scripts: [`addEventListener('contextmenu', (event) => (window.contextMenus ??= []).push(event.defaultPrevented));`],
  });
  await page.waitUntilRunning();
  const buttons = [['left', 0, 40, 30], ['middle', 1, 150, 120], ['right', 2, 199, 0]];
  for (const [name, , x, y] of buttons) {
    await page.move(x, y);
    await page.press(name);
    await page.release(name);
  }
  await until(page, '[probe] mouseReleased 199 0 2');
  await waitFor(() => callbacks(page).length >= 9, 'the last release with no arguments');
  assert.deepEqual(callbacks(page), buttons.flatMap(([, button, x, y]) => [
    `[probe] mousePressed ${x} ${y} ${button}`, `[probe] mouseReleased ${x} ${y} ${button}`, '[probe] mouseReleased',
  ]));
  assert.deepEqual(page.lines.filter((line) => line.startsWith('[i]')), buttons.map(([, , x, y]) => `[i][mousePressed] x: ${x} y: ${y}`));
  const menus = await page.probe(() => window.contextMenus ?? []);
  assert.ok(menus.every((prevented) => prevented), `context menus let through: ${JSON.stringify(menus)}`);
});

scenario('a held button keeps the pointer: the drag and the release outside the canvas arrive', async (open) => {
  const page = await open(pages.probe);
  await page.waitUntilRunning();
  await page.move(100, 100);
  await page.press();
  await page.move(150, 150);
  await page.move(300, 260);
  await page.release();
  await waitFor(() => callbacks(page).includes('[probe] mouseReleased'), 'the release');
  const seen = callbacks(page);
  assert.equal(seen[0], '[probe] mousePressed 100 100 0');
  assert.ok(seen.includes('[probe] mouseDragged 150 150 0'), JSON.stringify(seen));
  assert.match(seen.at(-2), /^\[probe\] mouseReleased -?\d+ -?\d+ 0$/);
});

scenario('the wheel is buttons 3 and 4, a press and a release per notch, and does not scroll the page', async (open) => {
  const page = await open(pages.probe);
  await page.waitUntilRunning();
  // Room to scroll, had the wheel been let through.
  await page.page.evaluate(() => (document.body.style.minHeight = '5000px'));
  await page.move(80, 90);
  await page.page.mouse.wheel({ deltaY: -100 });
  await until(page, '[probe] mouseReleased 80 90 3');
  await page.page.mouse.wheel({ deltaY: 100 });
  await until(page, '[probe] mouseReleased 80 90 4');
  await waitFor(() => callbacks(page).length >= 6, 'the releases with no arguments');
  assert.deepEqual(callbacks(page), [3, 4].flatMap((button) => [
    `[probe] mousePressed 80 90 ${button}`, `[probe] mouseReleased 80 90 ${button}`, '[probe] mouseReleased',
  ]));
  assert.equal(await page.page.evaluate(() => scrollY), 0);
});

scenario('keys get the codes Linux gives them', async (open) => {
  const page = await open(pages.probe);
  await page.waitUntilRunning();
  const keys = [['a', 97], ['Shift+A', 65], ['ArrowLeft', 256 + 100], ['F1', 256 + 1], ['Enter', 13]];
  for (const [name] of keys) {
    const [modifier, key] = name.includes('+') ? name.split('+') : [null, name];
    if (modifier) await page.page.keyboard.down(modifier);
    await page.page.keyboard.press(key);
    if (modifier) await page.page.keyboard.up(modifier);
  }
  await until(page, '[probe] keyReleased 13');
  const seen = callbacks(page);
  for (const [name, code] of keys) {
    assert.ok(seen.includes(`[probe] keyPressed ${code}`), `${name}: ${JSON.stringify(seen)}`);
    assert.ok(seen.includes(`[probe] keyReleased ${code}`), `${name} released: ${JSON.stringify(seen)}`);
  }
});

scenario('a finger is a held left button: the press at touch-down, a drag as it moves, the release as it lifts', async (open) => {
  const page = await open(pages.probe);
  await page.waitUntilRunning();
  const { left, top } = await page.canvas();
  await page.page.touchscreen.touchStart(left + 60, top + 70);
  await page.page.touchscreen.touchMove(left + 80, top + 90);
  await page.page.touchscreen.touchEnd();
  await waitFor(() => callbacks(page).includes('[probe] mouseReleased'), () => `the release in ${JSON.stringify(callbacks(page))}`);
  const seen = callbacks(page);
  assert.equal(seen[0], '[probe] mousePressed 60 70 0');
  assert.ok(seen.includes('[probe] mouseDragged 80 90 0'), JSON.stringify(seen));
  assert.deepEqual(seen.slice(-2), ['[probe] mouseReleased 80 90 0', '[probe] mouseReleased']);
  assert.ok(page.lines.includes('[i][mousePressed] x: 60 y: 70'));
});

// Chromium and Firefox send a move to where the mouse already rests once the page is laid out,
// before the program runs: the chain hangs from the corner until the mouse moves, as on X.
scenario('a page that opens under a still mouse leaves the chain at rest until the mouse moves', async (open) => {
  const page = await open(pages.chain, { pointer: { x: 100, y: 60 } });
  await page.waitUntilRunning();
  const { left, top, cssWidth, cssHeight } = await page.canvas();
  assert.ok(left <= 100 && 100 < left + cssWidth && top <= 60 && 60 < top + cssHeight,
    `the mouse is not over the canvas at (${left}, ${top}), ${cssWidth}x${cssHeight}`);
  assert.equal(await page.settlesAt(0, 0), '');
  await page.move(130, 80);
  assert.equal(await page.settlesAt(130, 80), '');
});
