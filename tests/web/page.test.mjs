// The canvas and its pictures: size and backing store, the first frames, the chain at rest.
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { at, discsMismatch, downscale, isGrey, startPositions } from './lib/chain.mjs';
import { pages, scenario, served, serverOf, webDir } from './lib/suite.mjs';

// Small enough to mail or keep anywhere.
if (!served)
  test('the one-file page is at most 200 KiB', () => {
    const size = statSync(join(webDir, pages.chain)).size;
    assert.ok(size <= 200 * 1024, `${size} bytes`);
  });

for (const dpr of [1, 2]) {
  scenario(`a 200x200 canvas whose backing store is ${200 * dpr}x${200 * dpr} at device scale ${dpr}`, async (open) => {
    const page = await open(undefined, { dpr });
    await page.waitUntilRunning();
    const canvas = await page.canvas();
    assert.deepEqual(
      [canvas.cssWidth, canvas.cssHeight, canvas.width, canvas.height],
      [200, 200, 200 * dpr, 200 * dpr],
    );
    const frame = await page.grab();
    assert.deepEqual([frame.width, frame.height], [200 * dpr, 200 * dpr]);
    assert.equal(await page.settlesAt(0, 0, dpr), '', 'before the pointer moves');
  });
}

scenario('the first frame is black, then grey, the chain rising from its start one step a frame', async (open) => {
  const page = await open();
  const frames = await page.firstFrames(4);
  const model = startPositions(4);

  // Black behind the chain, whose discs are black too: only the line at x = 0 is light.
  const first = frames[0];
  const light = [];
  for (let y = 0; y < 200; ++y)
    for (let x = 2; x < 200; ++x) if (!isGrey(at(first, x, y), 0, 0)) light.push(`(${x}, ${y})`);
  assert.equal(light.length, 0, `the first frame is light away from the line, at ${light.slice(0, 5)}`);

  frames.slice(1).forEach((frame, i) => {
    assert.deepEqual(at(frame, 199, 199), [204, 204, 204], `frame ${i + 2} background`);
    const { lead, trail } = model[i + 1];
    assert.equal(discsMismatch(frame, lead, trail), '', `frame ${i + 2}, lead at y ${lead.y}, trail at y ${trail.y}`);
  });
});

scenario('the chain settles below the resting pointer, wherever it rests', async (open) => {
  const page = await open();
  await page.waitUntilRunning();
  for (const [p, q] of [[100, 60], [30, 115], [165, 15]]) {
    await page.move(p, q);
    assert.equal(await page.settlesAt(p, q), '');
  }
});

scenario('at device scale 2 the picture is the same, scaled', async (open) => {
  const pictures = [];
  for (const dpr of [1, 2]) {
    const page = await open(undefined, { dpr });
    await page.waitUntilRunning();
    await page.move(100, 60);
    assert.equal(await page.settlesAt(100, 60, dpr), '', `device scale ${dpr}`);
    const frame = await page.grab();
    pictures.push(dpr === 1 ? frame : downscale(frame, 2));
  }
  // Edges fall differently at two scales: compare the mean difference, not pixel by pixel.
  const [one, two] = pictures;
  let sum = 0;
  for (let i = 0; i < one.data.length; i += 4)
    for (let c = 0; c < 3; ++c) sum += Math.abs(one.data[i + c] - two.data[i + c]);
  const mean = sum / (one.data.length / 4) / 3;
  assert.ok(mean < 4, `mean difference ${mean.toFixed(2)} per channel`);
});

scenario('its icon is the project\'s drawing, inline: the browser asks for no other', async (open) => {
  const page = await open();
  await page.waitUntilRunning();
  if (served) {
    const name = pages.chain.replace(/\.html$/, '');
    assert.deepEqual([...serverOf().requested].sort(), [`/${name}.html`, `/${name}.js`, `/${name}.wasm`]);
  }
  // The drawing at its own size, by its colours: the grey square, a black disc, and nothing
  // outside the square's rounded corner.
  const icon = await page.probe(async () => {
    const image = new Image();
    image.src = document.querySelector('link[rel="icon"]').href;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixel = (x, y) => [...context.getImageData(x, y, 1, 1).data];
    return { url: image.src.slice(0, 19), size: [image.naturalWidth, image.naturalHeight], square: pixel(40, 220), disc: pixel(140, 115), corner: pixel(9, 9) };
  });
  assert.deepEqual(icon, {
    url: 'data:image/svg+xml,', size: [256, 256], square: [204, 204, 204, 255], disc: [0, 0, 0, 255], corner: [0, 0, 0, 0],
  });
});
