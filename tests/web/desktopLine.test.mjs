// The browser's anti-aliased lines beside the Linux build's (GL_LINE_SMOOTH on llvmpipe): the
// same chain at rest below (100, 50), compared across the lines where they cross the grey
// background and the black discs.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { waitFor } from './lib/browsers.mjs';
import { brightness } from './lib/chain.mjs';
import { scenario } from './lib/suite.mjs';

// A binary PPM as written by the end-to-end harness, as RGBA.
function readPpm(file) {
  const bytes = readFileSync(file);
  const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, `${file} is no PPM`);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    bytes.copy(data, i * 4, header[0].length + i * 3, header[0].length + i * 3 + 3);
    data[i * 4 + 3] = 255;
  }
  return { width, height, data };
}

// Brightness across the line, columns p - 3 .. p + 3, averaged over a few rows.
const profile = (image, p, rows) =>
  [-3, -2, -1, 0, 1, 2, 3].map((dx) => Math.round(rows.reduce((sum, y) => sum + brightness(image, p + dx, y), 0) / rows.length));

// Where the lines cross: the grey between the anchor and the lead disc, the lead disc, the
// trail disc below the lead's centre.
// Each with the brightness there without the line.
const crossings = [
  ['over the background', [53, 54, 55, 56, 57], 204],
  ['over the lead disc', [65, 70, 75], 0],
  ['over the trail disc', [85, 95, 105], 0],
];
// The line's light: how far the profile is from what is behind it.
const light = (values, behind) => values.reduce((sum, value) => sum + Math.abs(value - behind), 0);

scenario('lines look like the Linux build\'s', async (open, t) => {
  const desktop = readPpm(process.env.DESKTOP_FRAME);
  const page = await open();
  await page.waitUntilRunning();
  await page.move(100, 50);
  assert.equal(await page.settlesAt(100, 50), '');
  // At rest, not just near it: the same picture twice, as in the desktop's frame.
  let web = await page.grab();
  await waitFor(async () => {
    const previous = web;
    await page.waitFrames(3);
    web = await page.grab();
    return web.data.equals(previous.data);
  }, 'the chain to come to rest');
  for (const [where, rows, behind] of crossings) {
    const expected = profile(desktop, 100, rows);
    const seen = profile(web, 100, rows);
    t.diagnostic(`${where}: web ${seen}, desktop ${expected}`);
    const worst = Math.max(...seen.map((value, i) => Math.abs(value - expected[i])));
    // Each renderer spreads the line's coverage its own way: a pixel may differ by a fifth of
    // full scale, but the line's total light must agree more closely.
    assert.ok(worst <= 48, `${where}: web ${seen}, desktop ${expected}`);
    const [seenLight, expectedLight] = [light(seen, behind), light(expected, behind)];
    assert.ok(Math.abs(seenLight - expectedLight) <= 0.25 * expectedLight + 20,
      `${where}: web ${seen}, desktop ${expected}`);
  }
});
