// What every test file shares: one browser (BROWSER: chromium or firefox) and the pages of
// the build folder (SPRINGCHAIN_WEB_DIR) for the whole file, and scenarios that fail on any
// page error or console error the program did not mean. The pages are the served ones, from
// a server of the build folder, or with PAGE_FORM=file the one-file pages of version
// SPRINGCHAIN_VERSION, each copied alone into a folder and opened from a file:// URL, as
// someone who saved one would.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launch } from './browsers.mjs';
import { serve } from './server.mjs';
import { Session } from './session.mjs';

export const browserName = process.env.BROWSER ?? 'chromium';
export const served = (process.env.PAGE_FORM ?? 'served') === 'served';
export const webDir = resolve(process.env.SPRINGCHAIN_WEB_DIR ?? '../../build-web');
const version = process.env.SPRINGCHAIN_VERSION;

export const pages = served
  ? { chain: 'springchain.html', probe: 'tests/web/probeApp.html' }
  : { chain: `springchain-${version}.html`, probe: `probeApp-${version}.html` };

let server;
let folder;
let launched;
before(async () => {
  if (served) server = await serve(webDir);
  else {
    folder = mkdtempSync(join(tmpdir(), 'springchain-page-'));
    copyFileSync(join(webDir, pages.chain), join(folder, pages.chain));
    copyFileSync(join(webDir, 'tests/web', pages.probe), join(folder, pages.probe));
    writeFileSync(join(folder, 'blank.html'), '<!doctype html><title>blank</title>\n');
  }
  launched = await launch(browserName);
});
after(async () => {
  await launched?.close();
  await server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// Where a page of the build is; the page to leave a page for is blank.html.
const url = (page) => (served ? server.url(page) : pathToFileURL(join(folder, page)).href);

export const serverOf = () => server;

// A test that opens pages with open(page, options); faults: the console error lines the
// program should give (none unless said).
export function scenario(name, body, { faults = [] } = {}) {
  test(`${name} (${browserName})`, async (t) => {
    const sessions = [];
    const open = async (page = pages.chain, options = {}) => {
      const session = await Session.open(launched, url(page), { blank: url('blank.html'), ...options });
      sessions.push(session);
      return session;
    };
    try {
      await body(open, t);
      for (const session of sessions) {
        assert.deepEqual(session.errors, [], 'page errors or console errors');
        if (faults !== null) assert.deepEqual(session.faults, faults, 'fault lines on the console');
      }
    } finally {
      for (const session of sessions) await session.close().catch(() => {});
    }
  });
}
