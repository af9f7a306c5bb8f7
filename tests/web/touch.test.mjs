// A finger on a phone-sized touch screen, through the browser's own touch emulation: the
// chain follows it as a mouse's pointer, which goes to the finger before it presses.
import assert from 'node:assert/strict';
import { waitFor } from './lib/browsers.mjs';
import { browserName, pages, scenario } from './lib/suite.mjs';

const phone = { screen: { width: 390, height: 844, hasTouch: true, isMobile: true } };
const until = (page, line) => waitFor(() => page.lines.includes(line), () => `"${line}" in ${JSON.stringify(page.lines)}`);

scenario('a tap prints its line and the chain comes to rest below the finger', async (open) => {
  const page = await open(pages.chain, phone);
  await page.waitUntilRunning();
  await page.slide([150, 40]);
  await until(page, '[i][mousePressed] x: 150 y: 40');
  assert.equal(await page.settlesAt(150, 40), '');
  assert.deepEqual(page.lines, ['[i][mousePressed] x: 150 y: 40']);
});

scenario('a slide leaves the chain below where the finger landed', async (open) => {
  const page = await open(pages.chain, phone);
  await page.waitUntilRunning();
  await page.slide([60, 150], [80, 130], [110, 100], [140, 70]);
  await until(page, '[i][mousePressed] x: 60 y: 150');
  assert.equal(await page.settlesAt(60, 150), '');
});

scenario('the page does not scroll under a slide on the canvas, as it does beside it', async (open) => {
  const page = await open(pages.chain, phone);
  await page.waitUntilRunning();
  // Room to scroll.
  await page.page.evaluate(() => (document.body.style.minHeight = '5000px'));
  await page.slide([100, 180], [100, 120], [100, 60], [100, 10]);
  await until(page, '[i][mousePressed] x: 100 y: 180');
  await page.waitFrames(5);
  assert.equal(await page.page.evaluate(() => scrollY), 0);
  // The same slide below the canvas scrolls: Chromium's emulated finger pans a page as a real
  // one does. Firefox's, through WebDriver BiDi, pans no page anywhere, so there the check above
  // shows only that the canvas's own handling does not scroll it.
  if (browserName === 'chromium') {
    await page.slide([100, 580], [100, 520], [100, 460], [100, 410]);
    await waitFor(async () => (await page.page.evaluate(() => scrollY)) > 0, 'the page to scroll beside the canvas');
  }
});
