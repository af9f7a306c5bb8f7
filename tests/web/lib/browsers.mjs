// The apt browsers, each with a fresh profile: Chromium headless on SwiftShader, Firefox on a
// private Xvfb (it has no WebGL headless). Nothing is downloaded.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const browserNames = ['chromium', 'firefox'];

const executables = {
  chromium: process.env.CHROMIUM ?? '/usr/bin/chromium',
  firefox: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
};

// Polls until check() gives something truthy, and returns it; throws what() on timeout.
export async function waitFor(check, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${typeof what === 'function' ? await what() : what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// A private X server on a display number it picks itself.
export async function startXvfb() {
  const directory = mkdtempSync(join(tmpdir(), 'springchain-xvfb-'));
  const displayFile = join(directory, 'display');
  const { openSync, closeSync } = await import('node:fs');
  const fd = openSync(displayFile, 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', fd],
  });
  closeSync(fd);
  let log = '';
  xvfb.stderr.on('data', (data) => (log += data));
  let failed = null;
  xvfb.once('error', (error) => (failed = error));
  xvfb.once('exit', (code) => (failed ??= new Error(`Xvfb exited with ${code}: ${log}`)));
  const number = await waitFor(() => {
    if (failed) throw failed;
    const text = readFileSync(displayFile, 'utf8');
    return text.endsWith('\n') && text.trim();
  }, 'Xvfb to report its display');
  return {
    display: `:${number}`,
    stop: async () => {
      if (xvfb.exitCode === null) {
        const exited = new Promise((resolve) => xvfb.once('exit', resolve));
        xvfb.kill();
        await exited;
      }
      rmSync(directory, { recursive: true, force: true });
    },
  };
}

// Starts one browser; close() ends it and whatever was started for it.
export async function launch(name) {
  const profile = mkdtempSync(join(tmpdir(), `springchain-${name}-`));
  const cleanups = [() => rmSync(profile, { recursive: true, force: true })];
  try {
    let browser;
    if (name === 'chromium') {
      const args = [
        '--headless',
        '--enable-unsafe-swiftshader',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-quic',
        `--user-data-dir=${profile}`,
      ];
      if (process.getuid?.() === 0) args.push('--no-sandbox');
      browser = await puppeteer.launch({
        executablePath: executables.chromium,
        headless: false, // given above, as the plain flag
        args,
        ignoreDefaultArgs: ['--headless=new', '--user-data-dir'],
        defaultViewport: null,
      });
    } else if (name === 'firefox') {
      const xvfb = await startXvfb();
      cleanups.unshift(xvfb.stop);
      browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: executables.firefox,
        headless: false,
        userDataDir: profile,
        env: { ...process.env, DISPLAY: xvfb.display, MOZ_CRASHREPORTER_DISABLE: '1' },
        defaultViewport: null,
        extraPrefsFirefox: {
          // Quiet: nothing may reach out or pop up during a test.
          'app.update.enabled': false,
          'browser.shell.checkDefaultBrowser': false,
          'datareporting.policy.dataSubmissionEnabled': false,
        },
      });
    } else {
      throw new Error(`no browser called ${name}`);
    }
    cleanups.unshift(() => browser.close());
    return {
      name,
      browser,
      close: async () => {
        for (const cleanup of cleanups) await cleanup();
      },
    };
  } catch (error) {
    for (const cleanup of cleanups) {
      try {
        await cleanup();
      } catch {
        // the first error is the one to report
      }
    }
    throw error;
  }
}
