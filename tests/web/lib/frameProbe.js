// Injected before the page's own scripts: watches the page's WebGL from outside the program.
// A drawn frame is one `clear`; the first frames' pixels, and any frame asked for, are read
// back at the end of the animation-frame callback that drew them, before they are shown.
(() => {
  const probe = {
    clears: [], // performance.now() of every clear
    animationFrames: 0, // animation-frame callbacks run
    firstFrames: [], // pixels of the first frames drawn
    keepFirst: 4,
    grabsWanted: 0,
    grabs: [],
    context: null, // the page's WebGL context, once it has one
  };
  Object.defineProperty(window, '__springchainProbe', { value: probe });

  const wrapped = new WeakSet();
  let context = null;
  let drew = false;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const gl = getContext.call(this, type, ...rest);
    if (gl && String(type).includes('webgl') && !wrapped.has(gl)) {
      wrapped.add(gl);
      probe.context = gl;
      const clear = gl.clear;
      gl.clear = function (mask) {
        probe.clears.push(performance.now());
        context = this;
        drew = true;
        return clear.call(this, mask);
      };
    }
    return gl;
  };


  const read = (gl) => {
    const width = gl.drawingBufferWidth;
    const height = gl.drawingBufferHeight;
    const pixels = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    // Top row first, as on the screen.
    const flipped = new Uint8Array(pixels.length);
    const row = width * 4;
    for (let y = 0; y < height; ++y) flipped.set(pixels.subarray((height - 1 - y) * row, (height - y) * row), y * row);
    let text = '';
    for (let i = 0; i < flipped.length; i += 0x8000) text += String.fromCharCode(...flipped.subarray(i, i + 0x8000));
    return { frame: probe.clears.length, width, height, rgba: btoa(text) };
  };

  // What the page logs while it is being left does not reach the test through the browser,
  // whose console of the page is gone by then: keep it for the next page of the same origin.
  const log = console.log;
  let leaving = false;
  // Firefox drops what a file:// page first writes to sessionStorage while it is being left,
  // unless the page has read it before. (A document with no storage, such as a new tab's
  // first, refuses.)
  try {
    void sessionStorage.length;
  } catch {
    // nothing to keep there
  }
  // Marked too, so that the next page can tell a page that was never told it was left (a busy
  // Chromium sometimes reloads one so) from one that was told and logged nothing.
  addEventListener('pagehide', () => {
    leaving = true;
    try {
      sessionStorage.setItem('springchain.left', '1');
    } catch {
      // nothing to keep there
    }
  }, true);
  // Back from the back-forward cache, it was not left after all.
  addEventListener('pageshow', () => (leaving = false), true);
  console.log = function (...args) {
    if (leaving) sessionStorage.setItem('springchain.leaving', (sessionStorage.getItem('springchain.leaving') ?? '') + `${args.join(' ')}\n`);
    return log.apply(this, args);
  };

  const requestAnimationFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return requestAnimationFrame.call(window, (time) => {
      ++probe.animationFrames;
      drew = false;
      try {
        return callback(time);
      } finally {
        if (drew && context) {
          if (probe.firstFrames.length < probe.keepFirst) probe.firstFrames.push(read(context));
          if (probe.grabsWanted > 0) {
            --probe.grabsWanted;
            probe.grabs.push(read(context));
          }
        }
      }
    });
  };
})();
