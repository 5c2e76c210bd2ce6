// The program starts at the page's first frame, once the page has been read and its fonts are on
// their way: its wasm, in the data block beside this script so that it costs nothing before that
// frame, is compiled and instantiated at once in that frame, so
// the frame the pupil first sees is the whole window, taking events. Where no frame comes (a tab
// opened in the background), it starts a moment later all the same. The browser's own base64
// decoder, where it has one, spares a loop in script hot enough to bring in the optimising
// compiler (some MiB).
Module['instantiateWasm'] = function (imports, receive) {
  let started = false;
  const start = function () {
    if (started) return;
    started = true;
    const base64 = document.getElementById('wasm').textContent;
    const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(base64) : tryParseAsDataURI(wasmBinaryFile + base64);
    receive(new WebAssembly.Instance(new WebAssembly.Module(bytes), imports));
  };
  requestAnimationFrame(start);
  setTimeout(start, 100);
  return {};
};

// main returns and the program goes on with the page's events, so the exit that follows quits
// nothing: it need not throw to unwind, and a page's first throw costs some 2 ms of its first
// frame.
Module['quit'] = function () {};
