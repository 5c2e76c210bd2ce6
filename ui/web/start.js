// The program runs just after the page's first frame (page.html starts it) and takes the window
// over, inert until then. Its wasm waits in the data block beside it as base64, text the browser
// neither parses nor compiles before. The browser's own base64 decoder, where it has one, spares a
// loop in script hot enough to bring in the optimising compiler (some MiB).
//
// Emscripten's names: Module, the program's settings; its own base64 decoder tryParseAsDataURI,
// and wasmBinaryFile, the wasm's data URI that assemble.py has cut down to its prefix.
/* global Module, tryParseAsDataURI, wasmBinaryFile */
Module['instantiateWasm'] = function (imports, receive) {
  const base64 = document.getElementById('wasm').textContent;
  const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(base64) : tryParseAsDataURI(wasmBinaryFile + base64);
  receive(new WebAssembly.Instance(new WebAssembly.Module(bytes), imports));
  return {};
};

// main returns and the program goes on with the page's events, so the exit that follows quits
// nothing: it need not throw to unwind, and a page's first throw costs some 2 ms before the window
// takes events.
Module['quit'] = function () {};
