// Remakes docs/phone.png: the page on a phone-sized touch screen (390x844) in headless
// Chromium, after a tap at (150, 40) and the chain at rest below it. Needs the browser build
// (build-web) and the Linux build's browser tests' folder, whose lib and node packages it uses:
//   cmake --build build-web && ctest --test-dir build -R web.npmCi && node scripts/screenshot-phone.mjs
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const lib = join(root, 'build/tests/web/lib');
const { launch } = await import(join(lib, 'browsers.mjs'));
const { serve } = await import(join(lib, 'server.mjs'));
const { Session } = await import(join(lib, 'session.mjs'));

const server = await serve(join(root, 'build-web'));
const launched = await launch('chromium');
try {
  const page = await Session.open(launched, server.url('springchain.html'), {
    screen: { width: 390, height: 844, hasTouch: true, isMobile: true },
  });
  await page.waitUntilRunning();
  await page.slide([150, 40]);
  const mismatch = await page.settlesAt(150, 40);
  if (mismatch) throw new Error(mismatch);
  const file = join(root, 'docs/phone.png');
  await page.page.screenshot({ path: file });
  console.log(`wrote ${file}`);
} finally {
  await launched.close();
  await server.close();
}
