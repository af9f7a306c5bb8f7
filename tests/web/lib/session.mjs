// One page of the build in one browser, watched from outside: its console, its errors, its
// frames (through frameProbe.js) and its pixels; driven by real input through the browser.
import { readFileSync, writeFileSync } from 'node:fs';
import { PNG } from 'pngjs';
import { chainMismatch, downscale } from './chain.mjs';
import { waitFor } from './browsers.mjs';

const frameProbe = readFileSync(new URL('./frameProbe.js', import.meta.url), 'utf8');

// Makes every WebGL context request fail, as on a browser or machine without WebGL.
export const withoutWebGL = `(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return String(type).includes('webgl') ? null : getContext.call(this, type, ...rest);
  };
})();`;

export class Session {
  // scripts: more to run before the page's own, after the frame probe; missing: a path the
  // server has been told to fail, whose failure the browser reports; blank: a page of the same
  // origin to leave for; pointer: where the mouse rests, in CSS pixels of the viewport, before
  // the page loads; screen: the viewport's size and kind, a desktop's window unless said.
  static async open(launched, url, { dpr = 1, scripts = [], missing = null, blank, pointer = null, screen = {} } = {}) {
    const session = new Session(launched, await launched.browser.newPage(), missing);
    session.blank = blank;
    await session.page.setViewport({ width: 640, height: 480, ...screen, deviceScaleFactor: dpr });
    if (pointer) {
      await session.page.goto(blank);
      await session.page.mouse.move(pointer.x, pointer.y);
    }
    for (const script of [frameProbe, ...scripts]) await session.page.evaluateOnNewDocument(script);
    await session.page.goto(url);
    return session;
  }

  constructor(launched, page, missing) {
    this.browserName = launched.name;
    this.page = page;
    this.lines = []; // console.log lines
    this.errors = []; // page errors, and console errors that are not the program's own fault line
    this.faults = []; // console.error lines of the program's own
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'log') this.lines.push(text);
      else if (message.type() === 'error') {
        // A browser asks for an icon the page does not have, or reports a file made to fail:
        // no fault of the program's.
        const source = message.location()?.url ?? '';
        if (/favicon\.ico$/.test(source) || (missing && source.endsWith(missing))) return;
        (text.startsWith('springchain: ') ? this.faults : this.errors).push(text);
      }
    });
    page.on('pageerror', (error) => this.errors.push(`page error: ${error.message ?? error}`));
  }

  probe(read, ...args) {
    return this.page.evaluate(read, ...args);
  }
  frames() {
    return this.probe(() => window.__springchainProbe.clears.length);
  }
  async waitFrames(count) {
    const start = await this.frames();
    await waitFor(async () => (await this.frames()) >= start + count, `${count} frames`);
  }
  status() {
    return this.page.$eval('#status', (status) => status.textContent);
  }
  output() {
    return this.page.$eval('#output', (output) => output.textContent);
  }

  // The canvas's CSS box and backing store.
  canvas() {
    return this.page.$eval('#canvas', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return { left: box.left, top: box.top, cssWidth: box.width, cssHeight: box.height, width: canvas.width, height: canvas.height };
    });
  }

  // The pixels of the next frame drawn, top row first, and its number (frame).
  async grab() {
    await this.probe(() => ++window.__springchainProbe.grabsWanted);
    return this.grabbed();
  }
  // The frame read on a request already made, by the page's own scripts too.
  async grabbed() {
    const frame = await waitFor(
      () => this.probe(() => window.__springchainProbe.grabs.shift() ?? null),
      'a frame to be drawn',
    );
    return decode(frame);
  }
  async firstFrames(count) {
    const frames = await waitFor(
      () => this.probe((n) => (window.__springchainProbe.firstFrames.length >= n ? window.__springchainProbe.firstFrames : null), count),
      `the first ${count} frames`,
    );
    return frames.slice(0, count).map(decode);
  }

  // Waits until the program draws frames and takes input: the first grey frame.
  async waitUntilRunning() {
    await waitFor(async () => {
      const frames = await this.probe(() => window.__springchainProbe.firstFrames.length);
      return frames >= 2;
    }, () => `two frames (faults: ${this.faults.join(' | ')}; errors: ${this.errors.join(' | ')})`);
  }

  // Input in canvas (CSS) pixels.
  async move(x, y) {
    const { left, top } = await this.canvas();
    await this.page.mouse.move(left + x, top + y);
  }
  async press(button = 'left') {
    await this.page.mouse.down({ button });
  }
  async release(button = 'left') {
    await this.page.mouse.up({ button });
  }
  // A finger that lands at the first point, moves through the others and lifts.
  async slide(...points) {
    const { left, top } = await this.canvas();
    const [[x, y], ...rest] = points;
    await this.page.touchscreen.touchStart(left + x, top + y);
    for (const [mx, my] of rest) await this.page.touchscreen.touchMove(left + mx, top + my);
    await this.page.touchscreen.touchEnd();
  }

  // Polls the frames until the chain hangs at rest below (p, q); '' if it does, else what
  // the last frame showed. The picture is judged in CSS pixels.
  // factor: device pixels per CSS pixel of the backing store.
  async settlesAt(p, q, factor = 1) {
    let mismatch = '';
    try {
      await waitFor(async () => {
        const frame = await this.grab();
        const image = factor === 1 ? frame : downscale(frame, factor);
        mismatch = chainMismatch(image, p, q);
        this.lastImage = image;
        return !mismatch;
      }, 'the chain to settle');
      return '';
    } catch {
      const file = `${this.browserName}-chain-at-${p}-${q}.png`;
      save(this.lastImage, file);
      return `no chain at rest below (${p}, ${q}): ${mismatch} (frame saved as ${file})`;
    }
  }

  // Goes to another page of the origin, or reloads this one. Gives whether this one was told it
  // was being left (told) and the lines it logged meanwhile (lines). A reload never keeps the
  // page in the back-forward cache. What the old page stored may reach the new one a little
  // later, on a busy machine.
  async leave({ reload = false } = {}) {
    if (reload) await this.page.reload();
    else await this.page.goto(this.blank);
    const read = () => this.page.evaluate(() => ({
      told: sessionStorage.getItem('springchain.left') !== null,
      lines: sessionStorage.getItem('springchain.leaving') ?? '',
    }));
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const deadline = Date.now() + 1000;
    let left = await read();
    while (!left.told && Date.now() < deadline) {
      await pause(25);
      left = await read();
    }
    // Whatever the page logged comes after its mark.
    if (left.told) {
      await pause(100);
      left = await read();
    }
    return left;
  }

  async close() {
    await this.page.close();
  }
}

function decode({ frame, width, height, rgba }) {
  return { frame, width, height, data: Buffer.from(rgba, 'base64') };
}

// A picture written next to the tests, to be looked at after a failure.
export function save(image, file) {
  const png = new PNG({ width: image.width, height: image.height });
  image.data.copy(png.data);
  writeFileSync(file, PNG.sync.write(png));
}
