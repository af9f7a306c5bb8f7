// What every test file shares: one browser (BROWSER: chromium or firefox) and one server of
// the build folder (SPRINGCHAIN_WEB_DIR) for the whole file, and scenarios that fail on any
// page error or console error the program did not mean.
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { launch } from './browsers.mjs';
import { serve } from './server.mjs';
import { Session } from './session.mjs';

export const browserName = process.env.BROWSER ?? 'chromium';
const webDir = resolve(process.env.SPRINGCHAIN_WEB_DIR ?? '../../build-web');

export const pages = { chain: 'springchain.html', probe: 'tests/web/probeApp.html' };

let server;
let launched;
before(async () => {
  server = await serve(webDir);
  launched = await launch(browserName);
});
after(async () => {
  await launched?.close();
  await server?.close();
});

export const serverOf = () => server;

// A test that opens pages with open(page, options); faults: the console error lines the
// program should give (none unless said).
export function scenario(name, body, { faults = [] } = {}) {
  test(`${name} (${browserName})`, async (t) => {
    const sessions = [];
    const open = async (page = pages.chain, options = {}) => {
      const session = await Session.open(launched, server.url(page), options);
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
