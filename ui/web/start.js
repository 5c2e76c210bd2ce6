// The program starts just after the page's first frame: that frame draws the window from its
// markup alone, as soon as the same page without a script would, and the program takes the window
// over (inert until then) in a task of its own a few milliseconds later. Its wasm, in the data
// block beside this script, costs nothing before that. Where no frame comes (a tab opened in the
// background), it starts a moment later all the same. The browser's own base64 decoder, where it
// has one, spares a loop in script hot enough to bring in the optimising compiler (some MiB).
Module['instantiateWasm'] = function (imports, receive) {
  let started = false;
  const start = function () {
    if (started) return;
    started = true;
    const base64 = document.getElementById('wasm').textContent;
    const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(base64) : tryParseAsDataURI(wasmBinaryFile + base64);
    receive(new WebAssembly.Instance(new WebAssembly.Module(bytes), imports));
  };
  // A task posted from the frame runs once that frame's work is done.
  requestAnimationFrame(function () {
    const channel = new MessageChannel();
    channel.port1.onmessage = start;
    channel.port2.postMessage(0);
  });
  setTimeout(start, 100);
  return {};
};

// main returns and the program goes on with the page's events, so the exit that follows quits
// nothing: it need not throw to unwind, and a page's first throw costs some 2 ms before the window
// takes events.
Module['quit'] = function () {};
