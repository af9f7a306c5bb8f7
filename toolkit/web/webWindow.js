// The canvas's part of the browser's window that Emscripten's HTML5 API does not cover:
// pointer events with capture, fingers apart from the mouse, the wheel, the context menu, the
// canvas's size and pixel ratio, and the page going away. Each event is handed to the C++ side as plain numbers.
mergeInto(LibraryManager.library, {
  $webWindow: {canvas: null, removers: []},

  webWindowOpen__deps: ['$webWindow'],
  webWindowOpen: function() {
    var canvas = document.getElementById('canvas');
    if (!canvas) return 0;
    webWindow.canvas = canvas;
    // Touches are the app's, not the page's to pan or zoom with.
    canvas.style.touchAction = 'none';

    function listen(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      webWindow.removers.push(function() { target.removeEventListener(type, handler, options); });
    }
    // Whole canvas pixels, the window's units; outside the canvas too, while captured.
    function at(event) {
      var box = canvas.getBoundingClientRect();
      return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
    }
    function send(kind, event, button) {
      var p = at(event);
      _webWindowPointer(kind, p[0], p[1], button);
    }
    var MOVED = 0, DRAGGED = 1, PRESSED = 2, RELEASED = 3;
    // A finger goes to the toolkit's touch rule, which moves the pointer to it before it
    // presses; a pen and a mouse are the mouse.
    var TOUCH_DOWN = 0, TOUCH_MOVED = 1, TOUCH_UP = 2, TOUCH_CANCELLED = 3;
    function touch(kind, event) {
      var p = at(event);
      _webWindowTouch(kind, event.pointerId, p[0], p[1]);
    }
    var isTouch = function(event) { return event.pointerType === 'touch'; };
    // PointerEvent.buttons' bit for each PointerEvent.button.
    var bits = [1, 4, 2, 8, 16];
    var held = -1; // the button a pen holds, for a cancelled contact

    listen(canvas, 'pointerdown', function(event) {
      // One pointer is the mouse, and one finger the touch rule's: a second finger is not a
      // second button.
      if (!event.isPrimary) return;
      event.preventDefault();
      canvas.focus();
      // A release outside the canvas still comes here.
      canvas.setPointerCapture(event.pointerId);
      if (isTouch(event)) return touch(TOUCH_DOWN, event);
      held = event.button;
      send(PRESSED, event, event.button);
    });
    listen(canvas, 'pointermove', function(event) {
      if (!event.isPrimary) return;
      if (isTouch(event)) return touch(TOUCH_MOVED, event);
      // A second button going down or up while one is held comes as a move.
      if (event.button >= 0)
        send(event.buttons & bits[event.button] ? PRESSED : RELEASED, event, event.button);
      // Only the left, right and middle buttons make a drag: X's pointer state has no bit for
      // the others.
      else
        send(event.buttons & 7 ? DRAGGED : MOVED, event, -1);
    });
    listen(canvas, 'pointerup', function(event) {
      if (!event.isPrimary) return;
      event.preventDefault();
      if (isTouch(event)) {
        // The lift may come where no move was reported.
        touch(TOUCH_MOVED, event);
        return touch(TOUCH_UP, event);
      }
      held = -1;
      send(RELEASED, event, event.button);
    });
    listen(canvas, 'pointercancel', function(event) {
      if (!event.isPrimary) return;
      if (isTouch(event)) return touch(TOUCH_CANCELLED, event);
      if (held < 0) return;
      send(RELEASED, event, held);
      held = -1;
    });
    listen(canvas, 'wheel', function(event) {
      event.preventDefault(); // the page does not scroll under the canvas
      // Firefox gives lines only to those that ask for the mode before the deltas.
      var mode = event.deltaMode;
      var p = at(event);
      _webWindowWheel(p[0], p[1], event.deltaX, event.deltaY, mode);
    }, {passive: false});
    // The right button opens no menu, the back and forward buttons leave no page: all
    // buttons are the app's over the canvas.
    listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    listen(canvas, 'mouseup', function(event) { event.preventDefault(); });

    function report() {
      _webWindowResized(canvas.clientWidth, canvas.clientHeight, window.devicePixelRatio || 1);
    }
    var observer = new ResizeObserver(report);
    observer.observe(canvas);
    webWindow.removers.push(function() { observer.disconnect(); });
    // A new pixel ratio (zoom, another screen) leaves the size in CSS pixels as it was.
    var ratio = null;
    function watchRatio() {
      ratio = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      ratio.addEventListener('change', onRatio);
    }
    function onRatio() {
      ratio.removeEventListener('change', onRatio);
      report();
      watchRatio();
    }
    watchRatio();
    webWindow.removers.push(function() { ratio.removeEventListener('change', onRatio); });

    canvas.focus();
    return 1;
  },

  webWindowClose__deps: ['$webWindow'],
  webWindowClose: function() {
    webWindow.removers.forEach(function(remove) { remove(); });
    webWindow.removers = [];
  },

  webWindowPixelRatio: function() {
    return window.devicePixelRatio || 1;
  },

  webWindowProgramName: function(name, size) {
    stringToUTF8(thisProgram.replace(/^.*\//, ''), name, size);
  },

  // The page decides where it says so.
  webWindowShowStatus: function(text) {
    if (Module['showStatus']) Module['showStatus'](UTF8ToString(text));
  },

  // A page the browser keeps in its back-forward cache (persisted) may be shown again: it
  // pauses, and ends only when left for good. No unload listener: it would keep the page
  // out of that cache.
  webWindowCatchPageHide: function() {
    window.addEventListener('pagehide', function(event) {
      if (event.persisted) _webWindowPagePaused();
      else _webWindowPageHidden();
    });
    window.addEventListener('pageshow', function(event) {
      if (event.persisted) _webWindowPageResumed();
    });
  },
});
